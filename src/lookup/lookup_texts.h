#pragma once

// The outcome texts of the MX lookups, built in the interface language at the
// moment they are needed. Every error text holds "[", which no exchanger
// host name can hold: that is how a lookup's outcome is told from a host list.

#include <QString>

namespace lookuptexts {

// "[" + Error + "] " + the detail.
QString errorText(const QString &detail);

// "[Error] Impossible to verify this e-mail address. (#" + code + ")": the
// text of a `dig` command that ended with a non-zero exit code (or printed
// no usable address).
QString exitCodeErrorText(int exitCode);

// "[Bad Address] No MX record found for [" + DOMAIN + "].": the `dig`
// lookup's text for a domain it does not query.
QString badAddressText(const QString &domain);

// "[Error] MX record is empty.": the report of a lookup that found nothing.
QString mxRecordEmptyText();

// Whether a lookup outcome is an error text (it holds "[" or "("), or blank.
bool isErrorText(const QString &text);
bool isBlank(const QString &text);

} // namespace lookuptexts
