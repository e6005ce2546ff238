/*
 * Answers each question about the data folder by building a path from a checked sku, system name
 * or file name and reading the files at that moment, with no cache between requests. Each sku and
 * system name must pass isPlainWord before it becomes part of a path, and download names must pass
 * isPlainFileName, which admits no "/" and no "..". Small text files go through readSmallFile and
 * firstLine. download chains downloadTarget, downloadFile and a digest from FileDigests. A
 * missing, oversized or unreadable file gives an empty result, never an error.
 */
#include "product_data.h"

#include "file_digests.h"
#include "version_order.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace makerserver {

namespace {

// Files the server reads for a page are small; a larger one is refused.
constexpr qint64 kMaxPageFile = 1024 * 1024;

std::optional<QByteArray> readSmallFile(const QString &path)
{
    QFile file(path);
    // The size check comes after a successful open, so a missing file and one over 1 MiB both give
    // nothing.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPageFile)
        return std::nullopt;
    return file.readAll();
}

} // namespace

ProductData::ProductData(const QString &dataFolder) : m_folder(dataFolder) {}

bool ProductData::isPlainWord(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,32}$"));
    return pattern.match(text).hasMatch();
}

bool ProductData::isPlainFileName(const QString &text)
{
    // The first character cannot be "." or "-", so hidden names and option-like names are refused;
    // ".." is refused anywhere, so "a..b" fails too.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9._+-]{0,127}$"));
    return pattern.match(text).hasMatch() && !text.contains(QStringLiteral(".."));
}

QString ProductData::productFolder(const QString &sku) const
{
    return m_folder + u'/' + sku;
}

bool ProductData::hasProduct(const QString &sku) const
{
    // The word check runs before the path is built, so a sku such as "../x" never reaches the file
    // system.
    return isPlainWord(sku) && QFileInfo(productFolder(sku)).isDir();
}

std::optional<QString> ProductData::firstLine(const QString &path) const
{
    const std::optional<QByteArray> content = readSmallFile(path);
    if (!content)
        return std::nullopt;
    // Only the first line counts, trimmed so CRLF endings and trailing spaces drop away; a blank
    // first line gives nothing even when later lines hold text.
    const QString line = QString::fromUtf8(*content).section(u'\n', 0, 0).trimmed();
    if (line.isEmpty())
        return std::nullopt;
    return line;
}

std::optional<QString> ProductData::newestVersion(const QString &sku, const QString &os) const
{
    if (!hasProduct(sku) || !isPlainWord(os))
        return std::nullopt;
    // The per-system file wins. For os "mac", version-mac.txt is read and version.txt only when
    // that file is missing, oversized or blank. If version-mac.txt has a line that is not a plain
    // version, the result is nothing and version.txt is not tried.
    std::optional<QString> version = firstLine(productFolder(sku) + QStringLiteral("/version-") + os + QStringLiteral(".txt"));
    if (!version)
        version = firstLine(productFolder(sku) + QStringLiteral("/version.txt"));
    if (!version || !isPlainVersion(*version))
        return std::nullopt;
    return version;
}

std::optional<QString> ProductData::downloadFile(const QString &sku, const QString &fileName) const
{
    if (!hasProduct(sku) || !isPlainFileName(fileName))
        return std::nullopt;
    const QString path = productFolder(sku) + QStringLiteral("/files/") + fileName;
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    return info.absoluteFilePath();
}

std::optional<ProductData::Download> ProductData::downloadTarget(const QString &sku, const QString &os) const
{
    if (!hasProduct(sku) || !isPlainWord(os))
        return std::nullopt;
    const std::optional<QString> name = firstLine(productFolder(sku) + QStringLiteral("/download-") + os + QStringLiteral(".txt"));
    if (!name)
        return std::nullopt;
    // The named file must itself pass isPlainFileName and exist in files/, so a download file
    // cannot point outside that folder.
    const std::optional<QString> path = downloadFile(sku, *name);
    if (!path)
        return std::nullopt;
    return Download{*name, *path, QString()};
}

std::optional<ProductData::Download> ProductData::download(const QString &sku, const QString &os) const
{
    std::optional<Download> target = downloadTarget(sku, os);
    if (!target)
        return std::nullopt;
    target->sha256Hex = FileDigests::sha256Of(target->filePath);
    // An empty digest is refused, so no download is handed out without one.
    if (target->sha256Hex.isEmpty())
        return std::nullopt;
    return target;
}

QList<ProductData::Note> ProductData::releaseNotes(const QString &sku, const QString &fromVersion,
                                                  const QString &toVersion) const
{
    QList<Note> notes;
    if (!hasProduct(sku))
        return notes;
    const QDir folder(productFolder(sku) + QStringLiteral("/news"));
    const QStringList files = folder.entryList({QStringLiteral("*.html")}, QDir::Files);
    for (const QString &file : files) {
        // chopped(5) drops ".html": "3.9.0.html" gives "3.9.0"; names that are not plain versions
        // are skipped.
        const QString version = file.chopped(5);
        if (!isPlainVersion(version))
            continue;
        // fromVersion is exclusive and toVersion inclusive, by compareVersions. From 3.8.0 to
        // 3.9.0, notes 3.8.0, 3.8.1, 3.9.0 and 4.0.0 keep 3.8.1 and 3.9.0.
        if (!fromVersion.isEmpty() && compareVersions(version, fromVersion) <= 0)
            continue;
        if (!toVersion.isEmpty() && compareVersions(version, toVersion) > 0)
            continue;
        // A note that cannot be read or is over the size cap is left out and gives no error.
        if (const std::optional<QByteArray> html = readSmallFile(folder.filePath(file)))
            notes.append(Note{version, *html});
    }
    // Sorted by version, newest first, because the directory listing's order is by name and could
    // put "3.10.0" before "3.9.0".
    std::sort(notes.begin(), notes.end(),
              [](const Note &a, const Note &b) { return compareVersions(a.version, b.version) > 0; });
    return notes;
}

std::optional<QByteArray> ProductData::licenseHtml(const QString &sku) const
{
    if (!hasProduct(sku))
        return std::nullopt;
    return readSmallFile(productFolder(sku) + QStringLiteral("/license.html"));
}

std::optional<QByteArray> ProductData::supportChatHtml() const
{
    return readSmallFile(m_folder + QStringLiteral("/support-chat.html"));
}

} // namespace makerserver
