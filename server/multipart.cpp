/*
 * Splits a multipart/form-data body into named values. formDataBoundary takes the boundary from
 * the Content-Type value. parseFormData then walks the body one delimiter at a time: it reads each
 * part's header block up to the blank line, gets the form-data name through partName and
 * headerParameter, and takes the bytes up to CRLF and the next delimiter as the value. Any break
 * from this shape makes the whole body count as malformed, and no partial fields come back.
 */
#include "multipart.h"

#include <QList>

namespace makerserver {

namespace {

// Trims whitespace and strips one pair of enclosing double quotes, so boundary="abc" and
// boundary=abc give the same value; backslash escapes inside are kept as they are.
QByteArray unquote(QByteArray value)
{
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        value = value.mid(1, value.size() - 2);
    return value;
}

// The value of a parameter (name=value or name="value") of a header value
// made of ";"-separated items, or nothing.
std::optional<QByteArray> headerParameter(const QByteArray &headerValue, const QByteArray &name)
{
    const QList<QByteArray> items = headerValue.split(';');
    // Starts at 1 because item 0 is the media type or disposition itself; for "form-data;
    // name=title" only " name=title" is examined.
    for (qsizetype i = 1; i < items.size(); ++i) {
        const QByteArray item = items.at(i).trimmed();
        const qsizetype equals = item.indexOf('=');
        if (equals <= 0)
            continue;
        // Only the item's side is lowercased, so callers must pass the parameter name in lower
        // case.
        if (item.left(equals).trimmed().toLower() == name)
            return unquote(item.mid(equals + 1));
    }
    return std::nullopt;
}

// The form-data name of a part's header block, or nothing.
std::optional<QByteArray> partName(const QByteArray &headers)
{
    // Splitting on '\n' leaves a '\r' on each line, which trimmed() removes.
    for (const QByteArray &line : headers.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        const qsizetype colon = trimmed.indexOf(':');
        if (colon <= 0 || trimmed.left(colon).trimmed().toLower() != "content-disposition")
            continue;
        const QByteArray value = trimmed.mid(colon + 1).trimmed();
        // A Content-Disposition other than form-data leaves the part without a name, which
        // parseFormData refuses.
        if (!value.toLower().startsWith("form-data"))
            return std::nullopt;
        return headerParameter(value, "name");
    }
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> formDataBoundary(const QByteArray &contentType)
{
    const QByteArray type = contentType.split(';').value(0).trimmed().toLower();
    if (type != "multipart/form-data")
        return std::nullopt;
    const std::optional<QByteArray> boundary = headerParameter(contentType, "boundary");
    if (!boundary || boundary->isEmpty() || boundary->size() > 70)
        return std::nullopt;
    return boundary;
}

std::optional<FormFields> parseFormData(const QByteArray &body, const QByteArray &boundary, int maxParts)
{
    if (boundary.isEmpty())
        return std::nullopt;
    // The body must open with the delimiter itself; a preamble before it is refused.
    const QByteArray delimiter = "--" + boundary;
    if (!body.startsWith(delimiter))
        return std::nullopt;
    FormFields fields;
    qsizetype position = delimiter.size();
    int parts = 0;
    for (;;) {
        // After a delimiter: "--" closes the body, CRLF starts a part.
        if (body.mid(position, 2) == "--")
            return fields;
        if (body.mid(position, 2) != "\r\n")
            return std::nullopt;
        position += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", position);
        if (headersEnd < 0)
            return std::nullopt;
        const QByteArray headers = body.mid(position, headersEnd - position);
        const qsizetype valueStart = headersEnd + 4;
        // The value ends before CRLF and the next delimiter.
        const qsizetype next = body.indexOf("\r\n" + delimiter, valueStart);
        if (next < 0)
            return std::nullopt;
        const qsizetype valueEnd = next;
        // Parts are counted before the name checks, so a body with more than maxParts parts is
        // refused even if an earlier part would also fail.
        if (++parts > maxParts)
            return std::nullopt;
        const std::optional<QByteArray> name = partName(headers);
        if (!name || name->isEmpty() || fields.values.contains(*name))
            return std::nullopt;
        fields.values.insert(*name, body.mid(valueStart, valueEnd - valueStart));
        // Skips the CRLF and the delimiter so the next pass sees "--" or CRLF; with boundary "b"
        // and next at 40, position becomes 45.
        position = next + 2 + delimiter.size();
    }
}

} // namespace makerserver
