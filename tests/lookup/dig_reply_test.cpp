/*
 * Checks the static DigReply helpers against the captured samples: reading the status word,
 * cutting out the answer section, turning MX lines into "preference:host" entries, keeping the
 * lines of a short address query, and reading leading numbers. Most tests are tables of cases run
 * in a loop. Variants come from kTwoMx through withAnswers or by switching its line ends to CR LF.
 */
#include "qstring_printer.h"

#include "lookup/dig_reply.h"

#include "dig_output_samples.h"

#include <gtest/gtest.h>

namespace {

using digsample::withAnswers;

// The label is matched regardless of letter case, as the "STATUS: SERVFAIL" case shows. A reply
// without a status line, like the unreachable-server sample, or an empty reply gives an empty
// status.
TEST(DigReply, StatusIsTheWordAfterTheStatusLabel)
{
    const std::pair<QString, QString> cases[] = {
        {digsample::kTwoMx, QStringLiteral("NOERROR")},
        {digsample::kNxDomain, QStringLiteral("NXDOMAIN")},
        {QString(digsample::kTwoMx).replace(QStringLiteral("status: NOERROR"), QStringLiteral("STATUS: SERVFAIL")),
         QStringLiteral("SERVFAIL")},
        {digsample::kNoServer, QString()},
        {QString(), QString()},
    };
    for (const auto &[reply, status] : cases)
        EXPECT_EQ(DigReply::status(reply), status);
}

TEST(DigReply, AnswerBlockEndsAtTheNextCommentAndUsesCarriageReturns)
{
    // The block starts at the section header's own line end and runs through the blank line before
    // ";; Query time". So it opens with one CR, closes with two, and every line end in it is a
    // lone CR.
    EXPECT_EQ(DigReply::answerBlock(digsample::kTwoMx),
              QStringLiteral("\ra.test.\t\t\t0\tIN\tMX\t5 mx2.a.test.\ra.test.\t\t\t0\tIN\tMX\t10 mx1.a.test.\r\r"));
    // CR LF input must give the identical block, so a CR LF pair counts as one line end, not two.
    EXPECT_EQ(DigReply::answerBlock(QString(digsample::kTwoMx).replace(u'\n', QStringLiteral("\r\n"))),
              DigReply::answerBlock(digsample::kTwoMx));
    EXPECT_TRUE(DigReply::hasAnswerSection(digsample::kTwoMx));
    // NXDOMAIN has no section header at all, and its block is empty rather than the rest of the
    // reply.
    EXPECT_FALSE(DigReply::hasAnswerSection(digsample::kNxDomain));
    EXPECT_TRUE(DigReply::answerBlock(digsample::kNxDomain).isEmpty());
}

// Entries keep the reply's own order, 5 before 10 and b.test before a.test at equal preference,
// with the exchanger's trailing dot removed.
TEST(DigReply, ExchangerLinesTakeTheDomainsMxRecordsOnly)
{
    struct Case {
        const char *what;
        QString reply;
        QString domain;
        QStringList lines;
    };
    // The owner is compared without its trailing dot and letter case, and records owned by a
    // CNAME's target do not count for the alias. A preference of "010" reads as 10 and a
    // non-number as 0. A record is dropped if it is not MX, if its host lacks the trailing dot or
    // is the root ".", or if the host holds characters such as "(", ",", "[" or a leading "-".
    const Case cases[] = {
        {"two records", digsample::kTwoMx, QStringLiteral("a.test"),
         {QStringLiteral("5:mx2.a.test"), QStringLiteral("10:mx1.a.test")}},
        {"domain with a trailing dot", digsample::kTwoMx, QStringLiteral("a.test."),
         {QStringLiteral("5:mx2.a.test"), QStringLiteral("10:mx1.a.test")}},
        {"letter case of the owner", digsample::kTwoMx, QStringLiteral("A.Test"),
         {QStringLiteral("5:mx2.a.test"), QStringLiteral("10:mx1.a.test")}},
        {"CR LF line ends", QString(digsample::kTwoMx).replace(u'\n', QStringLiteral("\r\n")),
         QStringLiteral("a.test"), {QStringLiteral("5:mx2.a.test"), QStringLiteral("10:mx1.a.test")}},
        {"records of a CNAME's target are not the domain's", digsample::kCname, QStringLiteral("alias.test"), {}},
        {"same preference twice",
         withAnswers(QStringLiteral("a.test.\t0\tIN\tMX\t10 b.test.\na.test.\t0\tIN\tMX\t10 a.test.\n")),
         QStringLiteral("a.test"), {QStringLiteral("10:b.test"), QStringLiteral("10:a.test")}},
        {"an exchanger that is an address", withAnswers(QStringLiteral("a.test.\t0\tIN\tMX\t10 127.0.0.10.\n")),
         QStringLiteral("a.test"), {QStringLiteral("10:127.0.0.10")}},
        {"preference with leading zeros, and no number",
         withAnswers(QStringLiteral("a.test.\t0\tIN\tMX\t010 x.test.\na.test.\t0\tIN\tMX\tpref y.test.\n")),
         QStringLiteral("a.test"), {QStringLiteral("10:x.test"), QStringLiteral("0:y.test")}},
        {"host without trailing dot, not an MX record, root host",
         withAnswers(QStringLiteral("a.test.\t0\tIN\tMX\t10 x.test\n"
                                    "a.test.\t0\tIN\tTXT\t\"10 y.test.\"\n"
                                    "a.test.\t0\tIN\tMX\t0 .\n"
                                    "a.test.\t0\tIN\tMX\t20 z.test.\n")),
         QStringLiteral("a.test"), {QStringLiteral("20:z.test")}},
        {"hosts that are no host names",
         withAnswers(QStringLiteral("a.test.\t0\tIN\tMX\t1 a\\(b.test.\n"
                                    "a.test.\t0\tIN\tMX\t2 a,b.test.\n"
                                    "a.test.\t0\tIN\tMX\t3 -x.test.\n"
                                    "a.test.\t0\tIN\tMX\t4 a[1].test.\n"
                                    "a.test.\t0\tIN\tMX\t5 ok.test.\n")),
         QStringLiteral("a.test"), {QStringLiteral("5:ok.test")}},
        {"no answer section", digsample::kNxDomain, QStringLiteral("nx.test"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DigReply::exchangerLines(c.reply, c.domain), c.lines);
    }
}

TEST(DigReply, AddressLinesKeepAddressesAndHostNamesOnly)
{
    // Addresses and host names are kept in order without their trailing dot. Comment lines
    // starting with ";;" and blank lines give nothing.
    const std::pair<QString, QStringList> cases[] = {
        {QStringLiteral("127.0.0.7\n"), {QStringLiteral("127.0.0.7")}},
        {QStringLiteral("127.0.0.7\r\n"), {QStringLiteral("127.0.0.7")}},
        {QStringLiteral("a.test.\n127.0.0.8\n"), {QStringLiteral("a.test"), QStringLiteral("127.0.0.8")}},
        {QStringLiteral(";; connection timed out; no servers could be reached\n"), {}},
        {QStringLiteral("\n\n"), {}},
        {QString(), {}},
    };
    for (const auto &[output, hosts] : cases)
        EXPECT_EQ(DigReply::addressLines(output), hosts) << output.toStdString();
}

// The value comes from the leading digits, with an optional minus sign, and stops at the first
// other character. So "12ab" gives 12, and text with no leading digit, or an empty string, gives
// 0.
TEST(DigReply, NumbersAreReadFromTheStart)
{
    EXPECT_EQ(DigReply::numberValue(u"010"), 10);
    EXPECT_EQ(DigReply::numberValue(u"65535"), 65535);
    EXPECT_EQ(DigReply::numberValue(u"12ab"), 12);
    EXPECT_EQ(DigReply::numberValue(u"ab"), 0);
    EXPECT_EQ(DigReply::numberValue(u""), 0);
    EXPECT_EQ(DigReply::numberValue(u"-5"), -5);
}

} // namespace
