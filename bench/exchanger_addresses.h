#pragma once

// Where verify_bench's delay proxy listens: one loopback address per test
// domain's exchanger, a run of consecutive addresses in 127.200.1.1 -
// 127.209.250.250 (625,000 addresses, no part of the blocks the tests and
// the other benchmarks use). Each benchmark process starts its run at a
// random place, so that two benchmarks running at once rarely share an
// address; where they do, the proxy cannot listen and the benchmark tries
// another place.

#include <QRandomGenerator>
#include <QString>
#include <QtGlobal>

namespace bench {

inline constexpr qint64 kExchangerAddresses = qint64(10) * 250 * 250;

// The address of the n-th exchanger place (0 <= n < kExchangerAddresses):
// each octet after the first stays within 1-250 (second: 200-209).
inline QString exchangerAddress(qint64 n)
{
    return QStringLiteral("127.%1.%2.%3").arg(200 + n / (250 * 250)).arg(1 + (n / 250) % 250).arg(1 + n % 250);
}

// The first place of a run of count addresses (count <= kExchangerAddresses).
inline qint64 pickExchangerPlaces(qint64 count, QRandomGenerator &random)
{
    const qint64 places = kExchangerAddresses - qBound<qint64>(1, count, kExchangerAddresses) + 1;
    return qint64(random.bounded(quint64(places)));
}

} // namespace bench
