// The update checker's reading of the maker's web server's replies (any
// bytes): the version reply and whether it names a newer version, the
// redirect's address (Location header or the HTML body's first link) and the
// file name taken from a download address.
//
// Input: version reply, second version reply, Location header, HTML body
// and download address, separated by NUL bytes.

#include "fuzz_support.h"

#include "info/version_checker.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

struct Numbers {
    qint64 a1 = 0, a2 = 0, a3 = 0;
};

// The first three numbers a version reply names (a missing one is 0).
Numbers numbersOf(const QString &version)
{
    const QStringList fields = version.trimmed().split(u'.');
    return {fields.value(0).toLongLong(), fields.value(1).toLongLong(), fields.value(2).toLongLong()};
}

bool newer(const QString &reply, const Numbers &than)
{
    return cVersionChecker::isNewerVersion(reply, than.a1, than.a2, than.a3);
}

void checkVersion(const QString &reply, const QString &other)
{
    const bool isVersion = cVersionChecker::isVersionReply(reply);
    if (!isVersion)
        return;
    static const QRegularExpression plain(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,3}$"));
    FUZZ_CHECK(plain.match(reply.trimmed()).hasMatch());
    // The white space around a version changes nothing.
    const Numbers some{3, 8, 7};
    FUZZ_CHECK(newer(reply, some) == newer(reply.trimmed(), some));
    // No version is newer than itself.
    FUZZ_CHECK(!newer(reply, numbersOf(reply)));
    // Of two versions, at most one is newer than the other.
    if (cVersionChecker::isVersionReply(other))
        FUZZ_CHECK(!(newer(reply, numbersOf(other)) && newer(other, numbersOf(reply))));
}

void checkRedirect(const QString &location, const QString &body)
{
    const QString target = cVersionChecker::redirectAddress(location, body);
    if (cVersionChecker::isValidURL(location.trimmed())) {
        FUZZ_CHECK(target == location.trimmed());
        return;
    }
    // Otherwise a piece of the body, ending before the link's closing quote.
    FUZZ_CHECK(target.isEmpty() || body.contains(target));
    FUZZ_CHECK(!target.contains(QStringLiteral("\">")));
}

void checkFileName(const QString &address)
{
    const QString name = address.section(u'/', -1);
    if (!cVersionChecker::isPlainFileName(name))
        return;
    // A plain name stays a file of the chosen folder, under its own name.
    const QString folder = QStringLiteral("/downloads");
    const QString path = QDir::cleanPath(folder + u'/' + name);
    FUZZ_CHECK(QFileInfo(path).absolutePath() == folder);
    FUZZ_CHECK(QFileInfo(path).fileName() == name);
    for (const QChar c : name)
        FUZZ_CHECK(c.unicode() >= 0x20 && c.unicode() != 0x7F);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::application();
    QByteArray rest = fuzz::bytes(data, size);
    const QString version = QString::fromUtf8(fuzz::takePart(rest));
    const QString other = QString::fromUtf8(fuzz::takePart(rest));
    const QString location = QString::fromUtf8(fuzz::takePart(rest));
    const QString body = QString::fromUtf8(fuzz::takePart(rest));
    const QString address = QString::fromUtf8(rest);

    checkVersion(version, other);
    checkVersion(other, version);
    checkRedirect(location, body);
    checkFileName(address);
    return 0;
}
