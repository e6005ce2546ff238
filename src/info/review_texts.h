#pragma once

// The texts and the request body of the review form, apart from the form:
// the character counter, the rating summary, the star strings, the boundary
// and the multipart body of a submission.

#include "texts/review_post.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace reviewform {

// The review text's budget shown by the counter. It only shows how far the
// text is from it: the form sends longer texts whole, up to the longest the
// maker's web server takes (reviewpost::kReviewLength).
inline constexpr int kCharacterBudget = 1024;

// The counter's markup for the characters left: the catalogue text split at
// its first "%1" into a grey part before and a grey part after (up to a
// second "%1"), with the number between them in blue while above 0, in red
// from 0 down.
QString characterCountMarkup(qint64 remaining, const QString &catalogueText);

// The rating summary reply "average;count": each field read as the decimal
// number at its start (0 without one); the count without its fraction.
struct RatingSummary {
    double average = 0.0;
    qint64 count = 0;
};
RatingSummary parseRatingSummary(const QString &body);

// Five stars for the average: one below 1.5, two below 2.5, three below 3.5,
// four below 4.5, five from 4.5 on (and below 0).
QString averageStars(double average);
// The average with one decimal and no leading zero (".8", "4.0"), in the
// locale's decimal separator.
QString formatAverage(double average);
// The rating label's text: the average and its stars, or "☆☆☆☆☆" without reviews.
QString ratingText(const RatingSummary &summary);
// The count label's text: no reviews, one review, or "%1 reviews".
QString ratingCountText(const RatingSummary &summary);

// The stars of a chosen score (1 to 4; any other value five).
QString scoreStars(qint64 score);

// A boundary: "----FormBoundary" and 22 characters drawn from the letters
// and digits; random gives numbers in [0, 1).
QString GetBoundary(const std::function<double()> &random);
QString GetBoundary();

// The fields of a submission, in their order on the wire.
struct Submission {
    QString sku;
    qint64 score = 0;
    QString title;
    QString review;
    QString language;
    QString name;
    QString email;
    QString source;
    bool anonymous = false;
    // Made once per form and sent with every attempt of it (empty: not sent).
    QString submissionId;
};
// The multipart body: one part per field ("sku", "score", "title",
// "review", "language", "name", "email", "source", "public", then
// "submission" when there is an id), values as they are, then the closing
// delimiter. An anonymous review sends no name and no e-mail address (both
// parts empty) and "public" 0.
QByteArray submissionBody(const QString &boundary, const Submission &submission);

// The first field the body would carry that is longer than the server takes
// (title, review, then name and e-mail address unless anonymous); nothing
// when all fit.
std::optional<reviewpost::FieldLimit> firstTooLong(const Submission &submission);
// What the user is told about a field that is too long ("title", "review",
// "name" or "email") with its limit; empty for another name.
QString tooLongMessage(const QByteArray &field, int maxLength);

} // namespace reviewform
