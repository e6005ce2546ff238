// The maker's web server's reading of what a client sends: the boundary of
// a Content-Type, a multipart/form-data body (any bytes, and bodies made of
// fields taken from the input, which must read back as written) and the
// version texts of its queries.

#include "fuzz_support.h"

#include "multipart.h"
#include "version_order.h"

namespace {

using namespace makerserver;

int sign(int value)
{
    return (value > 0) - (value < 0);
}

void checkVersions(const QString &a, const QString &b)
{
    FUZZ_CHECK(sign(compareVersions(a, b)) == -sign(compareVersions(b, a)));
    FUZZ_CHECK(compareVersions(a, a) == 0);
    for (const qint64 number : versionNumbers(a))
        FUZZ_CHECK(number >= 0);
    if (isPlainVersion(a))
        FUZZ_CHECK(compareVersions(a, a + QStringLiteral(".0")) == 0 || versionNumbers(a).size() == 4);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::application();
    QByteArray rest = fuzz::bytes(data, size);
    const QByteArray contentType = fuzz::takePart(rest);

    // Any content type and any body.
    if (const std::optional<QByteArray> boundary = formDataBoundary(contentType)) {
        FUZZ_CHECK(!boundary->isEmpty() && boundary->size() <= 70);
        if (const std::optional<FormFields> form = parseFormData(rest, *boundary, 8))
            FUZZ_CHECK(form->values.size() <= 8);
    }
    parseFormData(rest, contentType);

    // A body written as a client writes it reads back field for field.
    const QByteArray boundary = "fz" + contentType.toHex().left(40);
    QHash<QByteArray, QByteArray> written;
    QByteArray body;
    QByteArray fields = rest;
    while (!fields.isEmpty() && written.size() < 8) {
        const QByteArray name = fuzz::takePart(fields, '\x01').toHex();
        const QByteArray value = fuzz::takePart(fields, '\x01');
        if (name.isEmpty() || written.contains(name) || value.contains("--" + boundary))
            continue;
        written.insert(name, value);
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    // No value holds the delimiter, and the delimiter overlaps itself
    // nowhere (it has no CR), so every field ends where it was written.
    const std::optional<FormFields> read = parseFormData(body, boundary, 8);
    FUZZ_CHECK(read && read->values == written);

    const QStringList versions = QString::fromUtf8(rest).split(u'\n');
    checkVersions(versions.value(0), versions.value(1));
    return 0;
}
