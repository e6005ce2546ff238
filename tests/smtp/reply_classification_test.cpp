/*
 * Pins how cVerifier reads SMTP replies. Response_StatusLookup turns an enhanced status code such
 * as "5.1.1" into a VerifyAnswer: a numeric result plus a catalogue text. kStatusCases lists every
 * code it knows. Response_Handle classifies a whole reply line: a 4xx reply code is read as a
 * status code; otherwise the phrase table kPhraseCases is searched row by row, and then status
 * codes written in the text are tried. There are separate fall-backs for finding nothing and for
 * finding an unknown code. replyCode and isBlacklistingReply cover smaller helpers, while lookup
 * and classify only shorten the calls.
 */
#include "smtp_test_support.h"

#include "smtp/verifier.h"
#include "texts/catalogue.h"

#include <set>

namespace {

using Code = qint64;

// ---- The status table -----------------------------------------------------------

struct StatusCase {
    // code is the dotted status code as text, result the numeric result expected from the lookup,
    // and text the English catalogue text expected with it.
    const char *code;
    Code result;
    const char *text;
};

// Every enhanced status code with its result and English text.
const StatusCase kStatusCases[] = {
    {"4.0.0", 213, "Unknown address"},
    {"4.1.0", 213, "Bad address"},
    {"4.1.1", 213, "Bad destination mailbox address"},
    {"4.1.2", 213, "Bad destination system address"},
    {"4.1.3", 213, "Bad destination mailbox address syntax"},
    {"4.1.4", 501, "Destination mailbox address ambiguous"},
    {"4.1.5", 500, "Destination mailbox address valid"},
    {"4.1.6", 213, "Mailbox has moved"},
    {"4.1.7", 213, "Bad sender's mailbox address syntax"},
    {"4.1.8", 213, "Bad sender's system address"},
    {"4.2.0", 2037, "Undefined mailbox status"},
    {"4.2.1", 213, "Mailbox disabled, not accepting messages"},
    {"4.2.2", 500, "Mailbox is full"},
    {"4.2.3", 500, "Message length exceeds administrative limit"},
    {"4.2.4", 500, "Mailing list expansion problem"},
    {"4.3.0", 501, "Undefined mail system status"},
    {"4.3.1", 501, "Mail system full"},
    {"4.3.2", 501, "System not accepting network messages"},
    {"4.3.3", 501, "System not capable of selected features"},
    {"4.3.4", 501, "Message too big for system"},
    {"4.4.0", 501, "Undefined network or routing status"},
    {"4.4.1", 501, "No answer from host"},
    {"4.4.2", 501, "Bad connection"},
    {"4.4.3", 501, "Routing server failure"},
    {"4.4.4", 501, "Unable to route"},
    {"4.4.5", 501, "Network congestion"},
    {"4.4.6", 501, "Routing loop detected"},
    {"4.4.7", 501, "Delivery time expired"},
    {"4.5.0", 501, "Undefined protocol status"},
    {"4.5.1", 501, "Invalid command"},
    {"4.5.2", 501, "Syntax error"},
    {"4.5.3", 501, "Too many recipients"},
    {"4.5.4", 501, "Invalid command arguments"},
    {"4.5.5", 501, "Wrong protocol version"},
    {"4.6.0", 501, "Undefined media error"},
    {"4.6.1", 501, "Media not supported"},
    {"4.6.2", 501, "Conversion required and prohibited"},
    {"4.6.3", 501, "Conversion required but not supported"},
    {"4.6.4", 501, "Conversion with loss performed"},
    {"4.6.5", 501, "Conversion failed"},
    {"4.7.0", 501, "Undefined security status"},
    {"4.7.1", 213, "Delivery not authorized, message refused"},
    {"4.7.2", 501, "Mailing list expansion prohibited"},
    {"4.7.3", 501, "Security conversion required but not possible"},
    {"4.7.4", 501, "Security features not supported"},
    {"4.7.5", 501, "Cryptographic failure"},
    {"4.7.6", 501, "Cryptographic algorithm not supported"},
    {"4.7.7", 501, "Message integrity failure"},
    {"5.0.0", 213, "Unknown address"},
    {"5.1.0", 213, "Bad address"},
    {"5.1.1", 213, "Bad destination mailbox address"},
    {"5.1.2", 213, "Bad destination system address"},
    {"5.1.3", 213, "Bad destination mailbox address syntax"},
    {"5.1.4", 213, "Destination mailbox address ambiguous"},
    {"5.1.5", 213, "Destination mailbox address valid"},
    {"5.1.6", 213, "Mailbox has moved"},
    {"5.1.7", 213, "Bad sender's mailbox address syntax"},
    {"5.1.8", 213, "Bad sender's system address"},
    {"5.2.0", 2037, "Undefined mailbox status"},
    {"5.2.1", 213, "Mailbox disabled, not accepting messages"},
    {"5.2.2", 500, "Mailbox is full"},
    {"5.2.3", 501, "Message length exceeds administrative limit"},
    {"5.2.4", 501, "Mailing list expansion problem"},
    {"5.3.0", 501, "Undefined mail system status"},
    {"5.3.1", 501, "Mail system full"},
    {"5.3.2", 501, "System not accepting network messages"},
    {"5.3.3", 501, "System not capable of selected features"},
    {"5.3.4", 501, "Message too big for system"},
    {"5.3.5", 501, "System config error"},
    {"5.4.0", 501, "Undefined network or routing status"},
    {"5.4.1", 501, "No answer from host"},
    {"5.4.2", 501, "Bad connection"},
    {"5.4.3", 501, "Routing server failure"},
    {"5.4.4", 501, "Unable to route"},
    {"5.4.5", 501, "Network congestion"},
    {"5.4.6", 501, "Routing loop detected"},
    {"5.4.7", 501, "Delivery time expired"},
    {"5.5.0", 501, "Undefined protocol status"},
    {"5.5.1", 501, "Invalid command"},
    {"5.5.2", 501, "Syntax error"},
    {"5.5.3", 501, "Too many recipients"},
    {"5.5.4", 501, "Invalid command arguments"},
    {"5.5.5", 501, "Wrong protocol version"},
    {"5.6.0", 501, "Undefined media error"},
    {"5.6.1", 501, "Media not supported"},
    {"5.6.2", 501, "Conversion required and prohibited"},
    {"5.6.3", 501, "Conversion required but not supported"},
    {"5.6.4", 501, "Conversion with loss performed"},
    {"5.6.5", 501, "Conversion failed"},
    {"5.7.0", 501, "Undefined security status"},
    {"5.7.1", 501, "Delivery not authorized, message refused"},
    {"5.7.2", 501, "Mailing list expansion prohibited"},
    {"5.7.3", 501, "Security conversion required but not possible"},
    {"5.7.4", 501, "Security features not supported"},
    {"5.7.5", 501, "Cryptographic failure"},
    {"5.7.6", 501, "Cryptographic algorithm not supported"},
    {"5.7.7", 501, "Message integrity failure"},
};

// Looks up every row and collects the distinct codes. The 97 distinct entries are the 48 codes of
// class 4 plus the 49 of class 5, since 5.3.5 has no class-4 twin, so a duplicated row makes the
// count fall short. The same subject can differ between classes: 4.7.1 gives 213 while 5.7.1 gives
// 501, and 4.1.5 gives 500 while 5.1.5 gives 213.
TEST(StatusLookup, EveryCodeGivesItsResultAndText)
{
    std::set<QString> seen;
    for (const StatusCase &c : kStatusCases) {
        const VerifyAnswer answer = cVerifier::Response_StatusLookup(QString::fromLatin1(c.code));
        EXPECT_EQ(answer.code, c.result) << c.code;
        EXPECT_EQ(answer.text, QString::fromUtf8(c.text)) << c.code;
        seen.insert(QString::fromLatin1(c.code));
    }
    EXPECT_EQ(seen.size(), 97u);
}

TEST(StatusLookup, AnythingElseFallsBackToLooksValidUndefinedError)
{
    // Only an exact code from the table counts. 4.3.5 and 5.7.8 lie past the last row of their
    // group, 2.1.5 and 4.8.0 name a class or subject the table lacks, and blanks around the code,
    // two or four fields, or no dots at all miss too.
    for (const char *code : {"4.3.5", "2.1.5", "5.7.8", "4.8.0", "", "5.1.1 ", " 5.1.1", "5.1", "511", "5.1.1.1"}) {
        const VerifyAnswer answer = cVerifier::Response_StatusLookup(QString::fromLatin1(code));
        EXPECT_EQ(answer.code, 501) << code;
        EXPECT_EQ(answer.text, QStringLiteral("Undefined Error")) << code;
    }
}

TEST(StatusLookup, UsesTheInterfaceLanguagesText)
{
    // The catalogue key ends in the code's digits without dots. The translation replaces the
    // English text while the result 213 stays. Translations are cleared right after the lookup and
    // before the check, so later tests read English again.
    catalogue::installTranslation(QStringLiteral("FR"),
                                  {{QStringLiteral("kErrors_ESMTP_Short.kError_ESMTP_Short_511"),
                                    QStringLiteral("Adresse de destination incorrecte")}},
                                  true);
    const VerifyAnswer answer = cVerifier::Response_StatusLookup(QStringLiteral("5.1.1"));
    catalogue::clearTranslations();
    EXPECT_EQ(answer, (VerifyAnswer{213, QStringLiteral("Adresse de destination incorrecte")}));
}

// ---- Reply classification -----------------------------------------------------------

VerifyAnswer lookup(const char *code)
{
    // Gives the expected answer for a status code, so the classification tests compare against the
    // status table instead of repeating its numbers.
    return cVerifier::Response_StatusLookup(QString::fromLatin1(code));
}

VerifyAnswer classify(const QString &line)
{
    // Takes the whole reply line, reply code included.
    return cVerifier::Response_Handle(line);
}

// row is the number reported on a failure, and phrase is the text searched for. secondPhrase is a
// further text that must also appear, or null when one phrase suffices. code is the status code
// whose lookup the reply should give.
struct PhraseCase {
    int row;
    const char *phrase;
    const char *secondPhrase;
    const char *code;
};

// The reply phrases in their order, with the code each gives.
const PhraseCase kPhraseCases[] = {
    {1, "No such user", nullptr, "5.0.0"},
    {2, "no_such_user", nullptr, "5.0.0"},
    {3, "No such recipient", nullptr, "5.0.0"},
    {4, "No such address", nullptr, "5.0.0"},
    {5, "No such mailbox", nullptr, "5.0.0"},
    {6, "User unknown", nullptr, "5.0.0"},
    {7, "Address unknown", nullptr, "5.0.0"},
    {8, "Addressee unknown", nullptr, "5.0.0"},
    {9, "Recipient unknown", nullptr, "5.0.0"},
    {10, "unknown user", nullptr, "5.0.0"},
    {11, "unknown address", nullptr, "5.0.0"},
    {12, "unknown recipient", nullptr, "5.0.0"},
    {13, "user not found", nullptr, "5.0.0"},
    {14, "address not found", nullptr, "5.0.0"},
    {15, "addressee not found", nullptr, "5.0.0"},
    {16, "recipient not found", nullptr, "5.0.0"},
    {17, "User not known", nullptr, "5.0.0"},
    {18, "Address not known", nullptr, "5.0.0"},
    {19, "Addressee not known", nullptr, "5.0.0"},
    {20, "Recipient not known", nullptr, "5.0.0"},
    {21, "not our customer", nullptr, "5.0.0"},
    {22, "user", "not known", "5.0.0"},
    {23, "user", "not OK", "5.0.0"},
    {24, "This user doesn't have ", nullptr, "5.0.0"},
    {25, "no mailbox here by that name", nullptr, "5.0.0"},
    {26, "no mailbox here by this name", nullptr, "5.0.0"},
    {27, "No user by that name", nullptr, "5.0.0"},
    {28, "No such mail drop defined", nullptr, "5.0.0"},
    {29, "Address not local", nullptr, "5.0.0"},
    {30, "Never heard of", nullptr, "5.0.0"},
    {31, "Mailbox not found", nullptr, "5.0.0"},
    {32, "no mailbox by that name", nullptr, "5.0.0"},
    {33, "mailbox", "does not exist", "5.0.0"},
    {34, "address", "does not exist", "5.0.0"},
    {35, "recipient", "does not exist", "5.0.0"},
    {36, "Invalid recipient", nullptr, "5.1.0"},
    {37, "invalid mailbox", nullptr, "5.1.0"},
    {38, "invalid address", nullptr, "5.1.0"},
    {39, "Invalid final delivery userid", nullptr, "5.1.0"},
    {40, "Address not valid", nullptr, "5.1.0"},
    {41, "User not valid", nullptr, "5.1.0"},
    {42, "Address invalid", nullptr, "5.1.0"},
    {43, "is not a valid user", nullptr, "5.1.0"},
    {44, "not a valid mailbox", nullptr, "5.1.0"},
    {45, "unknown or illegal alias", nullptr, "5.1.0"},
    {46, "unknown local part", nullptr, "5.1.0"},
    {47, "unknown local-part", nullptr, "5.1.0"},
    {48, "The recipient cannot be verified", nullptr, "5.1.0"},
    {49, "Recipient Verify Failed", nullptr, "5.1.0"},
    {50, "mailbox unavailable", nullptr, "5.1.0"},
    {51, "bad address", nullptr, "5.1.0"},
    {52, "malformed address", nullptr, "5.1.0"},
    {53, "Mailbox disabled", nullptr, "5.2.1"},
    {54, "This account has been disabled", nullptr, "5.2.1"},
    {55, "Account Deactivated", nullptr, "5.2.1"},
    {56, "Account not activated", nullptr, "5.2.1"},
    {57, "Account inactive", nullptr, "5.2.1"},
    {58, "inactive user", nullptr, "5.2.1"},
    {59, "mailbox", "is restricted", "5.2.1"},
    {60, "This address no longer accepts mail", nullptr, "5.2.1"},
    {61, "no users here by that name", nullptr, "5.2.1"},
    {62, "does not accept email", nullptr, "5.2.1"},
    {63, "obsolete email address", nullptr, "5.2.1"},
    {64, "extended inactivity", nullptr, "5.2.1"},
    {65, "recipient storage full", nullptr, "5.2.2"},
    {66, "account is full", nullptr, "5.2.2"},
    {67, "quota exceeded", nullptr, "5.2.2"},
    {68, "quota violation", nullptr, "5.2.2"},
    {69, "mailbox full", nullptr, "5.2.2"},
    {70, "mailbox is full", nullptr, "5.2.2"},
    {71, "has exceeded their storage allocation", nullptr, "5.2.2"},
    {72, "overquota", nullptr, "5.2.2"},
    {73, "over quota", nullptr, "5.2.2"},
    {74, "mailbox exceeds allowed size", nullptr, "5.2.2"},
    {75, "SMTP service disabled", nullptr, "5.3.2"},
    {76, "I don't accept mail for", nullptr, "5.3.2"},
    {77, "in the queue too long", nullptr, "5.4.1"},
    {78, "Unrouteable address", nullptr, "5.4.4"},
    {79, "unrouteable mail domain", nullptr, "5.4.4"},
    {80, "lookup failed", nullptr, "5.4.4"},
    {81, "retry timeout exceeded", nullptr, "5.4.7"},
    {82, " refused", nullptr, "5.5.0"},
    {83, "too much spam", nullptr, "5.5.0"},
    {84, "Content filter will not allow this message", nullptr, "5.5.0"},
    {85, "Blocked for spam", nullptr, "5.5.0"},
    {86, "Blocked by", nullptr, "5.5.0"},
    {87, "User does not exist to you", nullptr, "5.5.0"},
    {88, "Tagged as spam", nullptr, "5.5.0"},
    {89, "message scored", nullptr, "5.5.0"},
    {90, "Too many recipients received this hour", nullptr, "5.5.0"},
    {91, "only accepts mail from known senders", nullptr, "5.5.0"},
    {92, "blacklisted", nullptr, "5.5.0"},
    {93, "prohibition", nullptr, "5.5.0"},
    {94, "prohibited", nullptr, "5.5.0"},
    {95, "listed", nullptr, "5.5.0"},
    {96, "SORBS", nullptr, "5.5.0"},
    {97, "DUL list", nullptr, "5.5.0"},
    {98, "Trend Micro RBL", nullptr, "5.5.0"},
    {99, "spamhaus", nullptr, "5.5.0"},
    {100, "Spam", nullptr, "5.5.0"},
    {101, "rejected", nullptr, "5.5.0"},
    {102, "restricted", nullptr, "5.5.0"},
    {103, "denied", nullptr, "5.5.0"},
    {104, "User ambiguous", nullptr, "5.5.0"},
    {105, "Relaying not permitted", nullptr, "5.7.1"},
    {106, "relay not permitted", nullptr, "5.7.1"},
    {107, "Relay not authorized", nullptr, "5.7.1"},
    {108, "relay attempt failed", nullptr, "5.7.1"},
    {109, "not a gateway", nullptr, "5.7.1"},
    {110, "Bad reverse DNS", nullptr, "5.7.1"},
    {111, "Cannot verify remote domain", nullptr, "5.7.1"},
    {112, "recipient cannot be verified", nullptr, "5.7.1"},
    {113, "undeliverable", nullptr, "5.4.4"},
    {114, "delivery failed", nullptr, "5.4.4"},
};

TEST(ResponseHandle, EveryPhraseRowGivesItsCode)
{
    // The count check catches a row lost or added to the table.
    ASSERT_EQ(std::size(kPhraseCases), 114u);
    for (const PhraseCase &c : kPhraseCases) {
        // Two phrases count in either order; the reply code 550 has no say.
        const QString line = QStringLiteral("550 ")
            + (c.secondPhrase ? QString::fromLatin1(c.secondPhrase) + QStringLiteral(" / ") : QString())
            + QString::fromLatin1(c.phrase);
        // For row 22 the line reads "550 not known / user", with the second phrase first. It must
        // give lookup("5.0.0"), which is {213, "Unknown address"}, just as a single-phrase row
        // does.
        EXPECT_EQ(classify(line), lookup(c.code)) << "row " << c.row << ": " << line.toStdString();
    }
}

TEST(ResponseHandle, PhrasesIgnoreCaseButNotBlanks)
{
    // Upper-case text still matches row 6, "User unknown", which gives 5.0.0.
    EXPECT_EQ(classify(QStringLiteral("550 USER UNKNOWN HERE")), lookup("5.0.0"));
    // " refused" needs its blank: glued to the code it is not the phrase.
    EXPECT_EQ(classify(QStringLiteral("550-refused")), (VerifyAnswer{501, QStringLiteral("Undefined result")}));
    // Only "user" of row 22 is there: on to the codes in the text.
    EXPECT_EQ(classify(QStringLiteral("550 user 5.1.1 gone")), lookup("5.1.1"));
}

TEST(ResponseHandle, TheEarliestRowWinsWhereverThePhrasesStand)
{
    // Row 6, "User unknown", comes before row 69, "mailbox full", in the table, so 5.0.0 wins even
    // though its phrase stands later in the line.
    EXPECT_EQ(classify(QStringLiteral("550 mailbox full, User unknown")), lookup("5.0.0"));
    // Only row 103, "denied", matches here. "relaying" alone is not row 105's "Relaying not
    // permitted", so the answer is 5.5.0 rather than 5.7.1.
    EXPECT_EQ(classify(QStringLiteral("550 relaying denied")), lookup("5.5.0"));
    // Row 22 finds both "not known" and "user" although they stand in the opposite order to the
    // table.
    EXPECT_EQ(classify(QStringLiteral("550 not known to this user")), lookup("5.0.0"));
    // A phrase beats a code written in the text.
    EXPECT_EQ(classify(QStringLiteral("550 5.2.2 User unknown")), lookup("5.0.0"));
}

TEST(ResponseHandle, CodesInTheTextByPatternOrderThenPosition)
{
    // Pattern 1 (a code between white space) beats pattern 2 even when later.
    EXPECT_EQ(classify(QStringLiteral("550 (#5.1.1) then 5.7.1 here")), lookup("5.7.1"));
    // With no code standing between white space, the bracketed "(#5.1.2)" form is read.
    EXPECT_EQ(classify(QStringLiteral("550 see (#5.1.2) here")), lookup("5.1.2"));
    // A code after a bare hash is read as well.
    EXPECT_EQ(classify(QStringLiteral("550 see #5.1.3 here")), lookup("5.1.3"));
    // Within one pattern the earlier code in the line wins, so 5.1.6 beats the later 5.7.1.
    EXPECT_EQ(classify(QStringLiteral("550 first 5.1.6 then 5.7.1")), lookup("5.1.6"));
    // The end of the line bounds a code like a blank does, and so does the start, so a line
    // holding only a code is read too.
    EXPECT_EQ(classify(QStringLiteral("550 ends with 5.1.1")), lookup("5.1.1"));
    EXPECT_EQ(classify(QStringLiteral("5.1.1")), lookup("5.1.1"));
    // Tabs count as white space around a code.
    EXPECT_EQ(classify(QStringLiteral("550\t5.2.0\tTab separated")), lookup("5.2.0"));
}

TEST(ResponseHandle, FallBacks)
{
    // There are two fall-backs, both with result 501. "Undefined result" comes when nothing in the
    // line classifies. "Undefined Error" comes from the lookup when a code was found but is not in
    // the table.
    const VerifyAnswer undefinedResult{501, QStringLiteral("Undefined result")};
    EXPECT_EQ(classify(QString()), undefinedResult);
    // 5.7.26 has a two-digit last field and is not taken as a code here, and "unauthenticated"
    // matches no phrase row.
    EXPECT_EQ(classify(QStringLiteral("550 5.7.26 unauthenticated")), undefinedResult);
    // A colon glued to the code keeps it from being bounded by white space, so it is not read.
    EXPECT_EQ(classify(QStringLiteral("550 5.1.1: gone")), undefinedResult);
    // A bare 250 has no blank after it, so replyCode gives 0 and nothing else in the line can
    // classify.
    EXPECT_EQ(classify(QStringLiteral("250")), undefinedResult);
    // A code the lookup lacks comes back as the lookup's own fall-back.
    EXPECT_EQ(classify(QStringLiteral("550 2.1.5 fine")), (VerifyAnswer{501, QStringLiteral("Undefined Error")}));
}

TEST(ResponseHandle, AFourHundredReplyCodeIsReadAsTheCode)
{
    // Neither the written code nor the phrase counts.
    EXPECT_EQ(classify(QStringLiteral("450 4.2.1 mailbox full")), lookup("4.5.0"));
    // 452 becomes 4.5.2, whose row gives 501, even though the text says nothing of a code.
    EXPECT_EQ(classify(QStringLiteral("452 too many")), lookup("4.5.2"));
    // With no reply code in front, a class-4 code as the first word is read from the text.
    EXPECT_EQ(classify(QStringLiteral("4.2.2 first word")), lookup("4.2.2"));
    // Other hundreds and continuation lines never give a code from their digits.
    EXPECT_EQ(classify(QStringLiteral("550 nothing known")), (VerifyAnswer{501, QStringLiteral("Undefined result")}));
    // The dash after 450 marks a continuation line, so 450 is not a reply code, and 4.2.2 glued to
    // it by the dash is not bounded by white space either.
    EXPECT_EQ(classify(QStringLiteral("450-4.2.2 wait")), (VerifyAnswer{501, QStringLiteral("Undefined result")}));
}

// A transient reply never says that a mailbox is bad: the address is unable
// to test instead.
TEST(ResponseHandle, TransientRepliesAreNeverBad)
{
    // The expected text is that of the 4.3.2 row written in the line, while the result becomes
    // 5000.
    EXPECT_EQ(classify(QStringLiteral("421 4.3.2 Service shutting down")),
              (VerifyAnswer{5000, QStringLiteral("System not accepting network messages")}));
    const VerifyAnswer unableToTest{5000, QStringLiteral("Impossible to verify this e-mail address.")};
    // Each of these reply codes maps to a row with result 213 (4.0.0, 4.1.0, 4.1.3, 4.1.6, 4.1.8,
    // 4.7.1) or, for 420, to 4.2.0 with result 2037. Every one comes back as the same
    // unable-to-test answer instead.
    for (const char *line : {"400 try later", "410 later", "413 later", "416 later", "418 later", "471 later",
                             "420 mailbox status unknown"})
        EXPECT_EQ(classify(QString::fromLatin1(line)), unableToTest) << line;
    // Transient replies that never said bad keep their answer.
    EXPECT_EQ(classify(QStringLiteral("451 4.7.1 greylisted")), lookup("4.5.1"));
    // 422 reads as 4.2.2, whose result 500 is kept.
    EXPECT_EQ(classify(QStringLiteral("422 mailbox full")), lookup("4.2.2"));
}

// replyCode returns the number only for exactly three digits at the very start followed by a
// blank. A dash, no blank, a fourth digit, a leading blank, a sign, or an empty string all give 0.
TEST(ReplyCode, ThreeDigitsBeforeTheFirstBlank)
{
    EXPECT_EQ(cVerifier::replyCode(QStringLiteral("250 OK")), 250);
    EXPECT_EQ(cVerifier::replyCode(QStringLiteral("250-more")), 0);
    EXPECT_EQ(cVerifier::replyCode(QStringLiteral("250")), 0);
    EXPECT_EQ(cVerifier::replyCode(QStringLiteral("2500 x")), 0);
    EXPECT_EQ(cVerifier::replyCode(QStringLiteral(" 250 x")), 0);
    EXPECT_EQ(cVerifier::replyCode(QStringLiteral("+25 x")), 0);
    EXPECT_EQ(cVerifier::replyCode(QString()), 0);
}

TEST(Blacklisting, FourWordsAnyCaseAnywhere)
{
    // The match ignores case and needs no word boundary, so a listed word inside a longer word, as
    // in the last line, still counts.
    for (const char *line : {"554 Blocked using zen.spamhaus.org", "553 REJECTED: no such user", "554 SpamCop listed",
                             "554 you are BLACKLISTED", "554 spamhausish"})
        EXPECT_TRUE(cVerifier::isBlacklistingReply(QString::fromLatin1(line))) << line;
    // A refusal that contains none of the listed words stays false even though it rejects the
    // mailbox.
    EXPECT_FALSE(cVerifier::isBlacklistingReply(QStringLiteral("553 mailbox name not allowed")));
}

} // namespace
