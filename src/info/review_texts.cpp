/*
 * Turns the review form's data into display texts and request bytes, with no widgets involved. A
 * rating reply is split at semicolons into an average and a count, and the star and count labels
 * are built from that summary. A submission becomes a multipart body of fixed parts. firstTooLong
 * and tooLongMessage check the fields against the server's limits and name the first that fails.
 */
#include "info/review_texts.h"

#include "model/queue_model.h"
#include "texts/catalogue.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <iterator>
#include <limits>

namespace reviewform {

namespace {

const QString kGrey = QStringLiteral("<font color=\"#717980\" face=\"Arial, Helvetica, Verdana\" size=\"11\">");
const QString kBlue = QStringLiteral("<font color=\"#003DB8\" face=\"Arial, Helvetica, Verdana\" size=\"11\">");
const QString kRed = QStringLiteral("<font color=\"#C83400\" face=\"Arial, Helvetica, Verdana\" size=\"11\">");
const QString kEnd = QStringLiteral("</font>");

// The decimal number at the start of the text, 0 without one.
double leadingNumber(const QString &text)
{
    // Optional spaces and a sign, then digits with an optional fraction, or a bare fraction. "4.25
    // stars" gives 4.25, ".5" gives 0.5, and "abc" does not match, so it gives 0.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+))"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
}

QString stars(int filled)
{
    // Filled stars come first, then empty ones up to five. Every call here passes 0 to 5.
    return QString(filled, QChar(0x2605)) + QString(5 - filled, QChar(0x2606));
}

} // namespace

QString characterCountMarkup(qint64 remaining, const QString &catalogueText)
{
    const QString placeholder = QStringLiteral("%1");
    const qsizetype first = catalogueText.indexOf(placeholder);
    QString before = catalogueText;
    QString after;
    // For "%1 characters left", before is empty and after is " characters left". With no "%1" the
    // whole text comes first and the number goes at the end.
    if (first >= 0) {
        before = catalogueText.left(first);
        after = catalogueText.mid(first + placeholder.size());
        const qsizetype second = after.indexOf(placeholder);
        if (second >= 0)
            after.truncate(second);
    }
    return kGrey + before + kEnd + (remaining > 0 ? kBlue : kRed) + QString::number(remaining) + kEnd + kGrey + after
           + kEnd;
}

RatingSummary parseRatingSummary(const QString &body)
{
    RatingSummary summary;
    const qsizetype separator = body.indexOf(u';');
    const QString average = separator < 0 ? body : body.left(separator);
    // "4.3;127;x" gives the average text "4.3" and the count text "127". Without a semicolon the
    // count text is empty and reads as 0.
    QString count = separator < 0 ? QString() : body.mid(separator + 1);
    const qsizetype second = count.indexOf(u';');
    if (second >= 0)
        count.truncate(second);
    summary.average = leadingNumber(average);
    // Without its fraction; a number past what a count holds (the server's
    // text can be any length) is held at the largest count.
    const double number = leadingNumber(count);
    constexpr double kLimit = 9.2e18; // just under 2^63
    // The cast is made only inside the limits, where it cannot overflow. It drops the fraction
    // toward zero, so "12.9" counts as 12.
    summary.count = number >= kLimit    ? std::numeric_limits<qint64>::max()
                    : number <= -kLimit ? std::numeric_limits<qint64>::min()
                                        : qint64(number);
    return summary;
}

QString averageStars(double average)
{
    // Each range is closed below and open above, so 1.5 gives two stars and 4.49 gives four;
    // negatives fall through to five.
    if (average >= 0 && average < 1.5)
        return stars(1);
    if (average >= 1.5 && average < 2.5)
        return stars(2);
    if (average >= 2.5 && average < 3.5)
        return stars(3);
    if (average >= 3.5 && average < 4.5)
        return stars(4);
    return stars(5);
}

QString formatAverage(double average)
{
    const QLocale locale;
    QString text = locale.toString(average, 'f', 1);
    const QString zero = locale.zeroDigit() + locale.decimalPoint();
    const QString minus = locale.negativeSign();
    // Only the leading zero goes: 0.8 gives ".8" and -0.8 gives "-.8", while 4.0 stays "4.0".
    if (text.startsWith(zero))
        text.remove(0, locale.zeroDigit().size());
    else if (text.startsWith(minus + zero))
        text.remove(minus.size(), locale.zeroDigit().size());
    return text;
}

QString ratingText(const RatingSummary &summary)
{
    // A zero count shows five empty stars whatever the average is. A negative count, which the
    // parser can give, still shows the average.
    if (summary.count == 0)
        return stars(0);
    return formatAverage(summary.average) + u' ' + averageStars(summary.average);
}

QString ratingCountText(const RatingSummary &summary)
{
    if (summary.count == 0)
        return GenericStrings::kNoReviews();
    if (summary.count == 1)
        return GenericStrings::kOneReview();
    return catalogue::fill(GenericStrings::kReviews(), QueueListModel::groupedNumber(summary.count));
}

QString scoreStars(qint64 score)
{
    if (score >= 1 && score <= 4)
        return stars(int(score));
    return stars(5);
}

QString GetBoundary(const std::function<double()> &random)
{
    static const QString alphabet =
        QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    QString boundary = QStringLiteral("----FormBoundary");
    while (boundary.size() < 38) {
        // The bound puts a value of 1 or more on the last character; 0.5 gives index 31, the digit
        // '5'. The loop stops at 38 characters: 16 of prefix and 22 drawn.
        const int index = qBound(0, int(random() * 62), 61);
        boundary += alphabet.at(index);
    }
    return boundary;
}

QString GetBoundary()
{
    return GetBoundary([] { return QRandomGenerator::global()->generateDouble(); });
}

QByteArray submissionBody(const QString &boundary, const Submission &s)
{
    const QByteArray b = boundary.toUtf8();
    QByteArray body;
    const auto part = [&](const char *name, const QString &value) {
        // Each part is a delimiter line, its Content-Disposition header, an empty line and the
        // UTF-8 value. Values are not escaped, so the boundary must not occur in any of them.
        body += "--" + b + "\r\n";
        body += QByteArray("Content-Disposition: form-data; name=\"") + name + "\"\r\n";
        body += "\r\n";
        body += value.toUtf8() + "\r\n";
    };
    part("sku", s.sku);
    part("score", QString::number(s.score));
    part("title", s.title);
    part("review", s.review);
    part("language", s.language);
    part("name", s.anonymous ? QString() : s.name);
    part("email", s.anonymous ? QString() : s.email);
    part("source", s.source);
    part("public", s.anonymous ? QStringLiteral("0") : QStringLiteral("1"));
    // The submission part is the only optional one; its field name comes from reviewpost.
    if (!s.submissionId.isEmpty())
        part(reviewpost::kSubmissionField, s.submissionId);
    body += "--" + b + "--";
    return body;
}

std::optional<reviewpost::FieldLimit> firstTooLong(const Submission &s)
{
    // In the order of reviewpost::kFieldLimits; what is not sent is not held to a limit.
    const QString none;
    const QString *sent[] = {&s.title, &s.review, s.anonymous ? &none : &s.name, s.anonymous ? &none : &s.email};
    // The assertion ties this array to kFieldLimits, so a limit added without a matching entry
    // here fails to compile.
    static_assert(std::size(sent) == std::size(reviewpost::kFieldLimits));
    for (std::size_t i = 0; i < std::size(sent); ++i) {
        if (sent[i]->size() > reviewpost::kFieldLimits[i].maxLength)
            return reviewpost::kFieldLimits[i];
    }
    return std::nullopt;
}

QString tooLongMessage(const QByteArray &field, int maxLength)
{
    QString text;
    if (field == "title")
        text = GenericErrors::kError_ReviewTitleTooLong();
    else if (field == "review")
        text = GenericErrors::kError_ReviewTextTooLong();
    else if (field == "name")
        text = GenericErrors::kError_ReviewNameTooLong();
    else if (field == "email")
        text = GenericErrors::kError_ReviewEmailTooLong();
    else
        return QString();
    return catalogue::fill(text, QString::number(maxLength));
}

} // namespace reviewform
