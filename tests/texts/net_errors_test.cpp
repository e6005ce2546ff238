/*
 * Checks Library::OTError, which turns a signed error number into a fixed message and gives the
 * empty text for any number it does not know. A table of known numbers is compared text for text,
 * numbers near the known ones must give nothing, and a count over a wide range fixes the size of
 * the table.
 */
#include "texts/net_errors.h"

#include <gtest/gtest.h>

namespace {

TEST(NetErrorsTest, KnownNumbersGiveTheirTexts)
{
    struct Row {
        qint64 code;
        const char *text;
    };
    // "(?" "?)" is split so that the test's own text cannot turn into a trigraph.
    const Row rows[] = {
        {100, "Open Transport is not installed."},
        {101, "Error opening connection."},
        {102, "Connection dropped."},
        {103, "Address invalid."},
        {104, "Connection dropped."},
        {-3211, "Open Transport is out of memory."},
        {-3201, "Open Transport cannot be found."},
        {-3216, "Open Transport duplicate found."},
        {-3150, "Invalid address."},
        {-3157, "A system error occured."},
        {-3171, "Bind to an in-use addr with qlen > 0."},
        {-3175, "kOTResQlenErr"},
        {-3177, "kOTQFullErr"},
        {-3179, "Synchronus call at interrupt time."},
        {-3180, "Command cancelled."},
        {-3200, "Permission denied."},
        {-3205, "You do not have internet access."},
        {-3212, "Permission denied (!!)."},
        {-3231, "Broken pipe.  Try again."},
        {-3234, "Call would block, so was aborted (?" "?)."},
        {-3236, "kEALREADyErr (?" "?)."},
        {-3248, "Can't assign requested address (?" "?)."},
        {-3260, "Connection refused (!!)."},
        {-3264, "No route to host."},
        {-3279, "kOTClientNotInitedt (?" "?)."},
        {-3285, "kOTPortLostConnectionErr (?" "?)."},
    };
    for (const Row &row : rows)
        EXPECT_EQ(Library::OTError(row.code), QString::fromLatin1(row.text)) << "code " << row.code;
}

TEST(NetErrorsTest, UnknownNumbersGiveTheEmptyText)
{
    // These are numbers just outside the known ones, plus 100 + 2^32, whose low 32 bits equal 100.
    // That last one shows the lookup uses the whole 64-bit value.
    for (const qint64 code : {qint64(0), qint64(105), qint64(99), qint64(-3181), qint64(-3149), qint64(-3286),
                              qint64(-3206), qint64(100) + (qint64(1) << 32)})
        EXPECT_TRUE(Library::OTError(code).isEmpty()) << "code " << code;
}

TEST(NetErrorsTest, TheTableHoldsNinetySevenCodes)
{
    int known = 0;
    // Every number from -4000 to 1000 is tried, and exactly 97 of them may have a text; the rows
    // above list only some of these.
    for (qint64 code = -4000; code <= 1000; ++code)
        known += Library::OTError(code).isEmpty() ? 0 : 1;
    EXPECT_EQ(known, 97);
}

} // namespace
