#pragma once

// What the review form and the maker's web server agree on about a posted
// review: how long each field the user writes may be, the field that tells a
// retried submission from a new one, and the server's answer to a field that
// is too long. The form checks the lengths before it sends; the server checks
// them again and names the field it refuses. Header only: the server program
// reads it too.

#include <QByteArray>
#include <QList>

#include <optional>

namespace reviewpost {

// Longest texts, in characters (UTF-16 code units, as both sides count them).
inline constexpr int kTitleLength = 200;
inline constexpr int kReviewLength = 10000;
inline constexpr int kNameLength = 100;
inline constexpr int kEmailLength = 254; // the longest address mail can carry

// The user's fields with their limits, in the order the form checks them and
// the server names the first that is too long.
struct FieldLimit {
    const char *name;
    int maxLength;
};
inline constexpr FieldLimit kFieldLimits[] = {
    {"title", kTitleLength},
    {"review", kReviewLength},
    {"name", kNameLength},
    {"email", kEmailLength},
};

// The form field that carries the submission id: made once per form and sent
// with every attempt of that form, so the server stores a retried review
// once. Letters, digits and "-", 1 to kSubmissionIdLength characters.
inline constexpr char kSubmissionField[] = "submission";
inline constexpr int kSubmissionIdLength = 64;

inline bool isSubmissionId(const QByteArray &id)
{
    if (id.isEmpty() || id.size() > kSubmissionIdLength)
        return false;
    for (const char c : id) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!plain)
            return false;
    }
    return true;
}

// The server's answer to a review whose field is longer than its limit:
// "0;too-long;" field ";" limit. It begins with "0" and is not "1", so every
// client reads it as a refusal.
inline QByteArray tooLongAnswer(const char *field, int maxLength)
{
    return QByteArray("0;too-long;") + field + ';' + QByteArray::number(maxLength);
}

struct TooLong {
    QByteArray field;
    int maxLength = 0;
};

// Reads that answer; nothing for any other body (a field the form does not
// know, a limit that is no positive number).
inline std::optional<TooLong> readTooLongAnswer(const QByteArray &body)
{
    const QList<QByteArray> parts = body.split(';');
    if (parts.size() != 4 || parts.at(0) != "0" || parts.at(1) != "too-long")
        return std::nullopt;
    bool known = false;
    for (const FieldLimit &limit : kFieldLimits)
        known = known || parts.at(2) == limit.name;
    bool number = false;
    const int maxLength = parts.at(3).toInt(&number);
    if (!known || !number || maxLength <= 0)
        return std::nullopt;
    return TooLong{parts.at(2), maxLength};
}

} // namespace reviewpost
