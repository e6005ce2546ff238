#pragma once

// The codes that come with a verification result (event VerifyResult), and
// the classification of a mail server's reply into such a code and a text.

#include <QString>

namespace VerifyResultCode {
inline constexpr qint64 kValid = 500;
inline constexpr qint64 kLooksValid = 501;
inline constexpr qint64 kBad = 213;
inline constexpr qint64 kLooksBad = 2037;
inline constexpr qint64 kTimeOut = 2036;
inline constexpr qint64 kUnableToTest = 5000;
inline constexpr qint64 kRetryNotice = 1007;
} // namespace VerifyResultCode

// What a classification answers: a result code and its short text. Kept as
// two values, never joined into one text, so a text can never shift the code.
struct VerifyAnswer {
    qint64 code = 0;
    QString text;
    bool operator==(const VerifyAnswer &) const = default;
};
