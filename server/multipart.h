#pragma once

// Reading a multipart/form-data request body (RFC 7578): the boundary from
// the Content-Type header, then each part's name and value. Only what the
// review form sends is understood: parts with a Content-Disposition of
// form-data and a name, values taken byte for byte.

#include <QByteArray>
#include <QHash>
#include <optional>

namespace makerserver {

// The boundary of a "multipart/form-data; boundary=..." content type (the
// parameter may be quoted), or nothing for another type or a boundary that
// is empty or longer than 70 characters.
std::optional<QByteArray> formDataBoundary(const QByteArray &contentType);

struct FormFields {
    QHash<QByteArray, QByteArray> values; // part name -> value
};

// The fields of the body, or nothing when the body is not well formed: no
// opening delimiter, a part without a form-data name, a name given twice,
// more than maxParts parts, or no closing delimiter.
std::optional<FormFields> parseFormData(const QByteArray &body, const QByteArray &boundary, int maxParts = 32);

} // namespace makerserver
