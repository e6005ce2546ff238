// The delay proxy's listening addresses: consecutive places give distinct
// loopback addresses with every octet in range, across the blocks' edges,
// and a run picked anywhere fits in the space.

#include "exchanger_addresses.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

TEST(ExchangerAddresses, ConsecutivePlacesAreDistinctLoopbackAddresses)
{
    QSet<QString> seen;
    // The start, a third octet's edge (1,000 is 4 x 250), a second
    // octet's edge and the very end.
    for (const qint64 first : {qint64(0), qint64(1000), qint64(250 * 250 - 10), bench::kExchangerAddresses - 300}) {
        for (qint64 n = first; n < first + 300; ++n) {
            const QString address = bench::exchangerAddress(n);
            const QStringList octets = address.split(u'.');
            ASSERT_EQ(octets.size(), 4) << qPrintable(address);
            EXPECT_EQ(octets[0], QStringLiteral("127"));
            EXPECT_GE(octets[1].toInt(), 200);
            EXPECT_LE(octets[1].toInt(), 209);
            for (int i = 2; i < 4; ++i) {
                EXPECT_GE(octets[i].toInt(), 1) << qPrintable(address);
                EXPECT_LE(octets[i].toInt(), 250) << qPrintable(address);
            }
            seen.insert(address);
        }
    }
    EXPECT_EQ(seen.size(), 4 * 300);
}

TEST(ExchangerAddresses, ARunPickedAnywhereFits)
{
    QRandomGenerator random(7);
    for (const qint64 count : {qint64(1), qint64(97), qint64(1000), bench::kExchangerAddresses}) {
        for (int i = 0; i < 1000; ++i) {
            const qint64 first = bench::pickExchangerPlaces(count, random);
            EXPECT_GE(first, 0);
            EXPECT_LE(first + count, bench::kExchangerAddresses) << count;
        }
    }
}

} // namespace
