/*
 * Response_Handle turns one reply line from a mail server into a VerifyAnswer, trying three
 * sources in order. First comes a class-4 number or written code at the start of the line, then
 * the phrase table, then an enhanced code written elsewhere in the text. Any code found goes
 * through Response_StatusLookup, the only reader of the status table, and a missing or unknown
 * code ends as kLooksValid. A plain 4xx reply number is passed through transientReplyAnswer, so it
 * never marks an address bad. replyCode and isBlacklistingReply test a line without using either
 * table.
 */
#include "smtp/verifier.h"

#include "app/core/failures.h"
#include "texts/catalogue.h"

#include <QRegularExpression>

#include <iterator>

// The classification of a mail server's reply line: an enhanced mail system
// status code (class.subject.detail, one digit each) is worked out from the
// line and looked up in the status table, which gives the result code and
// the short text.

namespace {

using TextFunction = QString (*)(const QString &);

// One row of the status table: the code as text ("4.1.5"), its result code, and the function that
// gives its short text. That function is always called with an empty QString.
struct StatusEntry {
    const char *code;
    qint64 result;
    TextFunction text;
};

// Stringizing and pasting build both the code text and the text function's name from the three
// digits. STATUS(4, 1, 5, kValid) gives "4.1.5", VerifyResultCode::kValid and
// &kErrors_ESMTP_Short::kError_ESMTP_Short_415.
#define STATUS(c, s, d, result)                                                                          \
    {                                                                                                    \
        #c "." #s "." #d, VerifyResultCode::result, &kErrors_ESMTP_Short::kError_ESMTP_Short_##c##s##d \
    }

// Every enhanced status code of classes 4 and 5 with its result: all class 4
// codes first, then class 5. There is no 4.3.5.
constexpr StatusEntry kStatusTable[] = {
    STATUS(4, 0, 0, kBad),
    STATUS(4, 1, 0, kBad),
    STATUS(4, 1, 1, kBad),
    STATUS(4, 1, 2, kBad),
    STATUS(4, 1, 3, kBad),
    STATUS(4, 1, 4, kLooksValid),
    STATUS(4, 1, 5, kValid),
    STATUS(4, 1, 6, kBad),
    STATUS(4, 1, 7, kBad),
    STATUS(4, 1, 8, kBad),
    STATUS(4, 2, 0, kLooksBad),
    STATUS(4, 2, 1, kBad),
    STATUS(4, 2, 2, kValid),
    STATUS(4, 2, 3, kValid),
    STATUS(4, 2, 4, kValid),
    STATUS(4, 3, 0, kLooksValid),
    STATUS(4, 3, 1, kLooksValid),
    STATUS(4, 3, 2, kLooksValid),
    STATUS(4, 3, 3, kLooksValid),
    STATUS(4, 3, 4, kLooksValid),
    STATUS(4, 4, 0, kLooksValid),
    STATUS(4, 4, 1, kLooksValid),
    STATUS(4, 4, 2, kLooksValid),
    STATUS(4, 4, 3, kLooksValid),
    STATUS(4, 4, 4, kLooksValid),
    STATUS(4, 4, 5, kLooksValid),
    STATUS(4, 4, 6, kLooksValid),
    STATUS(4, 4, 7, kLooksValid),
    STATUS(4, 5, 0, kLooksValid),
    STATUS(4, 5, 1, kLooksValid),
    STATUS(4, 5, 2, kLooksValid),
    STATUS(4, 5, 3, kLooksValid),
    STATUS(4, 5, 4, kLooksValid),
    STATUS(4, 5, 5, kLooksValid),
    STATUS(4, 6, 0, kLooksValid),
    STATUS(4, 6, 1, kLooksValid),
    STATUS(4, 6, 2, kLooksValid),
    STATUS(4, 6, 3, kLooksValid),
    STATUS(4, 6, 4, kLooksValid),
    STATUS(4, 6, 5, kLooksValid),
    STATUS(4, 7, 0, kLooksValid),
    STATUS(4, 7, 1, kBad),
    STATUS(4, 7, 2, kLooksValid),
    STATUS(4, 7, 3, kLooksValid),
    STATUS(4, 7, 4, kLooksValid),
    STATUS(4, 7, 5, kLooksValid),
    STATUS(4, 7, 6, kLooksValid),
    STATUS(4, 7, 7, kLooksValid),
    STATUS(5, 0, 0, kBad),
    STATUS(5, 1, 0, kBad),
    STATUS(5, 1, 1, kBad),
    STATUS(5, 1, 2, kBad),
    STATUS(5, 1, 3, kBad),
    STATUS(5, 1, 4, kBad),
    STATUS(5, 1, 5, kBad),
    STATUS(5, 1, 6, kBad),
    STATUS(5, 1, 7, kBad),
    STATUS(5, 1, 8, kBad),
    STATUS(5, 2, 0, kLooksBad),
    STATUS(5, 2, 1, kBad),
    STATUS(5, 2, 2, kValid),
    STATUS(5, 2, 3, kLooksValid),
    STATUS(5, 2, 4, kLooksValid),
    STATUS(5, 3, 0, kLooksValid),
    STATUS(5, 3, 1, kLooksValid),
    STATUS(5, 3, 2, kLooksValid),
    STATUS(5, 3, 3, kLooksValid),
    STATUS(5, 3, 4, kLooksValid),
    STATUS(5, 3, 5, kLooksValid),
    STATUS(5, 4, 0, kLooksValid),
    STATUS(5, 4, 1, kLooksValid),
    STATUS(5, 4, 2, kLooksValid),
    STATUS(5, 4, 3, kLooksValid),
    STATUS(5, 4, 4, kLooksValid),
    STATUS(5, 4, 5, kLooksValid),
    STATUS(5, 4, 6, kLooksValid),
    STATUS(5, 4, 7, kLooksValid),
    STATUS(5, 5, 0, kLooksValid),
    STATUS(5, 5, 1, kLooksValid),
    STATUS(5, 5, 2, kLooksValid),
    STATUS(5, 5, 3, kLooksValid),
    STATUS(5, 5, 4, kLooksValid),
    STATUS(5, 5, 5, kLooksValid),
    STATUS(5, 6, 0, kLooksValid),
    STATUS(5, 6, 1, kLooksValid),
    STATUS(5, 6, 2, kLooksValid),
    STATUS(5, 6, 3, kLooksValid),
    STATUS(5, 6, 4, kLooksValid),
    STATUS(5, 6, 5, kLooksValid),
    STATUS(5, 7, 0, kLooksValid),
    STATUS(5, 7, 1, kLooksValid),
    STATUS(5, 7, 2, kLooksValid),
    STATUS(5, 7, 3, kLooksValid),
    STATUS(5, 7, 4, kLooksValid),
    STATUS(5, 7, 5, kLooksValid),
    STATUS(5, 7, 6, kLooksValid),
    STATUS(5, 7, 7, kLooksValid),
};

#undef STATUS

// Class 4 has 48 rows and class 5 has 49. Adding or removing a row fails to compile until this
// count is changed too.
static_assert(std::size(kStatusTable) == 97);

// The known reply phrases, in the order tried: the first row whose phrase
// (or both phrases) the line contains decides the code.
struct PhraseRow {
    const char *phrase;
    const char *secondPhrase; // nullptr: one phrase
    // The code text is looked up in kStatusTable, so it must be written exactly as a row there
    // writes it.
    const char *code;
};

// Order decides the outcome, because matching stops at the first row that fits. The broad single
// words near the end (" refused", "listed", "Spam", "rejected", "denied") only get a line that no
// more specific row above has claimed. For example, "550 mailbox full" reaches "mailbox full"
// (5.2.2) before any of them.
constexpr PhraseRow kPhraseTable[] = {
    {"No such user", nullptr, "5.0.0"},
    {"no_such_user", nullptr, "5.0.0"},
    {"No such recipient", nullptr, "5.0.0"},
    {"No such address", nullptr, "5.0.0"},
    {"No such mailbox", nullptr, "5.0.0"},
    {"User unknown", nullptr, "5.0.0"},
    {"Address unknown", nullptr, "5.0.0"},
    {"Addressee unknown", nullptr, "5.0.0"},
    {"Recipient unknown", nullptr, "5.0.0"},
    {"unknown user", nullptr, "5.0.0"},
    {"unknown address", nullptr, "5.0.0"},
    {"unknown recipient", nullptr, "5.0.0"},
    {"user not found", nullptr, "5.0.0"},
    {"address not found", nullptr, "5.0.0"},
    {"addressee not found", nullptr, "5.0.0"},
    {"recipient not found", nullptr, "5.0.0"},
    {"User not known", nullptr, "5.0.0"},
    {"Address not known", nullptr, "5.0.0"},
    {"Addressee not known", nullptr, "5.0.0"},
    {"Recipient not known", nullptr, "5.0.0"},
    {"not our customer", nullptr, "5.0.0"},
    {"user", "not known", "5.0.0"},
    {"user", "not OK", "5.0.0"},
    {"This user doesn't have ", nullptr, "5.0.0"},
    {"no mailbox here by that name", nullptr, "5.0.0"},
    {"no mailbox here by this name", nullptr, "5.0.0"},
    {"No user by that name", nullptr, "5.0.0"},
    {"No such mail drop defined", nullptr, "5.0.0"},
    {"Address not local", nullptr, "5.0.0"},
    {"Never heard of", nullptr, "5.0.0"},
    {"Mailbox not found", nullptr, "5.0.0"},
    {"no mailbox by that name", nullptr, "5.0.0"},
    {"mailbox", "does not exist", "5.0.0"},
    {"address", "does not exist", "5.0.0"},
    {"recipient", "does not exist", "5.0.0"},
    {"Invalid recipient", nullptr, "5.1.0"},
    {"invalid mailbox", nullptr, "5.1.0"},
    {"invalid address", nullptr, "5.1.0"},
    {"Invalid final delivery userid", nullptr, "5.1.0"},
    {"Address not valid", nullptr, "5.1.0"},
    {"User not valid", nullptr, "5.1.0"},
    {"Address invalid", nullptr, "5.1.0"},
    {"is not a valid user", nullptr, "5.1.0"},
    {"not a valid mailbox", nullptr, "5.1.0"},
    {"unknown or illegal alias", nullptr, "5.1.0"},
    {"unknown local part", nullptr, "5.1.0"},
    {"unknown local-part", nullptr, "5.1.0"},
    {"The recipient cannot be verified", nullptr, "5.1.0"},
    {"Recipient Verify Failed", nullptr, "5.1.0"},
    {"mailbox unavailable", nullptr, "5.1.0"},
    {"bad address", nullptr, "5.1.0"},
    {"malformed address", nullptr, "5.1.0"},
    {"Mailbox disabled", nullptr, "5.2.1"},
    {"This account has been disabled", nullptr, "5.2.1"},
    {"Account Deactivated", nullptr, "5.2.1"},
    {"Account not activated", nullptr, "5.2.1"},
    {"Account inactive", nullptr, "5.2.1"},
    {"inactive user", nullptr, "5.2.1"},
    {"mailbox", "is restricted", "5.2.1"},
    {"This address no longer accepts mail", nullptr, "5.2.1"},
    {"no users here by that name", nullptr, "5.2.1"},
    {"does not accept email", nullptr, "5.2.1"},
    {"obsolete email address", nullptr, "5.2.1"},
    {"extended inactivity", nullptr, "5.2.1"},
    {"recipient storage full", nullptr, "5.2.2"},
    {"account is full", nullptr, "5.2.2"},
    {"quota exceeded", nullptr, "5.2.2"},
    {"quota violation", nullptr, "5.2.2"},
    {"mailbox full", nullptr, "5.2.2"},
    {"mailbox is full", nullptr, "5.2.2"},
    {"has exceeded their storage allocation", nullptr, "5.2.2"},
    {"overquota", nullptr, "5.2.2"},
    {"over quota", nullptr, "5.2.2"},
    {"mailbox exceeds allowed size", nullptr, "5.2.2"},
    {"SMTP service disabled", nullptr, "5.3.2"},
    {"I don't accept mail for", nullptr, "5.3.2"},
    {"in the queue too long", nullptr, "5.4.1"},
    {"Unrouteable address", nullptr, "5.4.4"},
    {"unrouteable mail domain", nullptr, "5.4.4"},
    {"lookup failed", nullptr, "5.4.4"},
    {"retry timeout exceeded", nullptr, "5.4.7"},
    {" refused", nullptr, "5.5.0"},
    {"too much spam", nullptr, "5.5.0"},
    {"Content filter will not allow this message", nullptr, "5.5.0"},
    {"Blocked for spam", nullptr, "5.5.0"},
    {"Blocked by", nullptr, "5.5.0"},
    {"User does not exist to you", nullptr, "5.5.0"},
    {"Tagged as spam", nullptr, "5.5.0"},
    {"message scored", nullptr, "5.5.0"},
    {"Too many recipients received this hour", nullptr, "5.5.0"},
    {"only accepts mail from known senders", nullptr, "5.5.0"},
    {"blacklisted", nullptr, "5.5.0"},
    {"prohibition", nullptr, "5.5.0"},
    {"prohibited", nullptr, "5.5.0"},
    {"listed", nullptr, "5.5.0"},
    {"SORBS", nullptr, "5.5.0"},
    {"DUL list", nullptr, "5.5.0"},
    {"Trend Micro RBL", nullptr, "5.5.0"},
    {"spamhaus", nullptr, "5.5.0"},
    {"Spam", nullptr, "5.5.0"},
    {"rejected", nullptr, "5.5.0"},
    {"restricted", nullptr, "5.5.0"},
    {"denied", nullptr, "5.5.0"},
    {"User ambiguous", nullptr, "5.5.0"},
    {"Relaying not permitted", nullptr, "5.7.1"},
    {"relay not permitted", nullptr, "5.7.1"},
    {"Relay not authorized", nullptr, "5.7.1"},
    {"relay attempt failed", nullptr, "5.7.1"},
    {"not a gateway", nullptr, "5.7.1"},
    {"Bad reverse DNS", nullptr, "5.7.1"},
    {"Cannot verify remote domain", nullptr, "5.7.1"},
    {"recipient cannot be verified", nullptr, "5.7.1"},
    {"undeliverable", nullptr, "5.4.4"},
    {"delivery failed", nullptr, "5.4.4"},
};

// Guards the row count in the same way as the status table's assert.
static_assert(std::size(kPhraseTable) == 114);

bool containsText(const QString &line, const char *phrase)
{
    // The match ignores case and may fall anywhere in the line: "USER UNKNOWN here" matches "User
    // unknown".
    return line.contains(QLatin1String(phrase), Qt::CaseInsensitive);
}

bool isAsciiDigit(QChar ch)
{
    // Only '0' to '9' count; digits of other scripts do not.
    return ch >= u'0' && ch <= u'9';
}

// Step 1: the first word of the line, without its dots, as a code of class 4.
// Answers the code text ("4.5.2"), or an empty text when the word is not a
// three-digit number from 400 to 499. plainReplyCode tells whether the word
// was a basic reply code (no dots) rather than a written enhanced code.
QString codeFromFirstWord(const QString &line, bool &plainReplyCode)
{
    const qsizetype blank = line.indexOf(u' ');
    const QString word = blank < 0 ? line : line.left(blank);
    // Trimming after the split removes a trailing CR or tab. For a line "421\r" with no blank, the
    // word is "421\r" and the digits are "421".
    const QString digits = QString(word).remove(u'.').trimmed();
    plainReplyCode = !word.contains(u'.');
    // Continuation lines fail here. "450-Too busy" has the first word "450-Too", which is not
    // three characters.
    if (digits.size() != 3 || !isAsciiDigit(digits[0]) || !isAsciiDigit(digits[1]) || !isAsciiDigit(digits[2]))
        return QString();
    // Class-5 first words ("550", "5.1.1") give an empty text, so such lines go on to the phrase
    // table.
    if (digits[0] != u'4')
        return QString();
    return QString(digits[0]) + u'.' + digits[1] + u'.' + digits[2];
}

// A basic 4xx reply is a transient failure: it says nothing final about the
// mailbox, so it never makes an address bad or looking bad. A 421 (service
// closing) is the server not accepting messages; any other becomes "unable
// to test" when its digits read as a code that would say bad.
VerifyAnswer transientReplyAnswer(const QString &codeText)
{
    // A plain "421" becomes kUnableToTest and borrows the short text of the 4.3.2 entry.
    if (codeText == QLatin1String("4.2.1"))
        return {VerifyResultCode::kUnableToTest, kErrors_ESMTP_Short::kError_ESMTP_Short_432()};
    VerifyAnswer answer = cVerifier::Response_StatusLookup(codeText);
    // Worked through the table: "410" reads as 4.1.0 (kBad) and "420" as 4.2.0 (kLooksBad), and
    // both become kUnableToTest. "450" reads as 4.5.0 and stays kLooksValid, and "415" reads as
    // 4.1.5 and stays kValid.
    if (answer.code == VerifyResultCode::kBad || answer.code == VerifyResultCode::kLooksBad)
        answer = {VerifyResultCode::kUnableToTest, kErrors::kError_ImpossibleToVerifyAddress()};
    return answer;
}

// Step 2: the code of the first phrase row that the line matches.
QString codeFromPhrases(const QString &line)
{
    for (const PhraseRow &row : kPhraseTable) {
        // A second phrase is tested only when the row has one. Both may appear anywhere and in
        // either order, so "user jo is not known" matches the "user" and "not known" row.
        if (containsText(line, row.phrase) && (!row.secondPhrase || containsText(line, row.secondPhrase)))
            return QString::fromLatin1(row.code);
    }
    return QString();
}

// Step 3: an enhanced code written in the text, by the first pattern that
// matches (each with white space on both sides), its leftmost match.
QString codeFromText(const QString &line)
{
    // The patterns are built once, on the first call. Earlier patterns win over later ones, not
    // the earliest position in the line.
    static const QRegularExpression kPatterns[] = {
        QRegularExpression(QStringLiteral(R"(\s(\d\.\d\.\d)\s)")),
        QRegularExpression(QStringLiteral(R"(\s\(#(\d\.\d\.\d)\)\s)")),
        QRegularExpression(QStringLiteral(R"(\s#(\d\.\d\.\d)\s)")),
    };
    // Padding with blanks lets a code at the very start or end of the line meet the \s on both
    // sides. For "550 5.1.1 Bad", the first pattern captures "5.1.1".
    const QString subject = u' ' + line + u' ';
    for (const QRegularExpression &pattern : kPatterns) {
        const QRegularExpressionMatch match = pattern.match(subject);
        if (match.hasMatch())
            return match.captured(1);
    }
    return QString();
}

} // namespace

VerifyAnswer cVerifier::Response_StatusLookup(const QString &code)
{
    // A linear search over the 97 rows compares the whole text, so "5.1.1 " with a trailing blank
    // finds nothing.
    for (const StatusEntry &entry : kStatusTable) {
        if (code == QLatin1String(entry.code))
            return {entry.result, entry.text(QString())};
    }
    // Any code without a row, such as "4.3.5", "2.0.0" or "4.9.9", gets kLooksValid with the
    // generic failure reason.
    return {VerifyResultCode::kLooksValid, Multilingua::kFailureReasonOther()};
}

VerifyAnswer cVerifier::Response_Handle(const QString &line)
{
    // The final argument, VerifyAnswer{} (code 0, empty text), is what catchAndLog is handed for a
    // caught failure of the Common kinds.
    return catchAndLog(
        QStringLiteral("[cVerifier] Response_Handle (method)"), CatchKinds::Common,
        [&]() -> VerifyAnswer {
            bool plainReplyCode = false;
            const QString replyCodeText = codeFromFirstWord(line, plainReplyCode);
            if (!replyCodeText.isEmpty())
                return plainReplyCode ? transientReplyAnswer(replyCodeText) : Response_StatusLookup(replyCodeText);
            QString code = codeFromPhrases(line);
            // The phrase table comes before a written code. "550 5.1.1 User unknown" is decided by
            // "User unknown" (5.0.0), not by 5.1.1.
            if (code.isEmpty())
                code = codeFromText(line);
            if (!code.isEmpty())
                return Response_StatusLookup(code);
            // Nothing recognised anywhere in the line still answers kLooksValid, but with the
            // undefined-result text.
            return {VerifyResultCode::kLooksValid, kErrors::kError_UndefinedResult()};
        },
        VerifyAnswer{});
}

int cVerifier::replyCode(const QString &line)
{
    // The first blank must sit right after three characters. "250-SIZE" (a continuation line) and
    // a bare "250" both give 0.
    if (line.indexOf(u' ') != 3)
        return 0;
    if (!isAsciiDigit(line[0]) || !isAsciiDigit(line[1]) || !isAsciiDigit(line[2]))
        return 0;
    // Example: "550 No such user" gives 550.
    return line.left(3).toInt();
}

bool cVerifier::isBlacklistingReply(const QString &line)
{
    // The words are matched ignoring case and anywhere in the line, so "spam" also matches
    // "Spamhaus" or "antispam".
    static constexpr const char *kWords[] = {"rejected", "spam", "blocked", "blacklisted"};
    for (const char *word : kWords) {
        if (containsText(line, word))
            return true;
    }
    return false;
}
