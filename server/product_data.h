#pragma once

// What the server publishes about its products, read from its data folder at
// every request (so the maker can change a file without restarting it):
//
//   <data>/<sku>/version-<os>.txt   newest version for that system ("3.9.0");
//   <data>/<sku>/version.txt        the same for any system without its own file
//   <data>/<sku>/download-<os>.txt  the file of the new version: a file name in
//                                   <data>/<sku>/files/, served by this server
//   <data>/<sku>/files/<name>       the files offered for download
//   <data>/<sku>/news/<version>.html  release notes of one version (HTML body part)
//   <data>/<sku>/license.html       the licence agreement (HTML body part)
//   <data>/support-chat.html        the support-chat page (HTML body part)
//
// A product identifier (sku) and a system name are plain words: letters,
// digits, "-" and "_", at most 32 characters; anything else names nothing.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace makerserver {

class ProductData {
public:
    explicit ProductData(const QString &dataFolder);

    // Whether the text can name a product or a system.
    static bool isPlainWord(const QString &text);
    // Whether the text can name a file of the downloads folder.
    static bool isPlainFileName(const QString &text);

    bool hasProduct(const QString &sku) const;

    // The newest version for the system, or nothing.
    std::optional<QString> newestVersion(const QString &sku, const QString &os) const;

    struct Download {
        QString fileName;  // in the product's files folder
        QString filePath;  // absolute path of that file
        QString sha256Hex; // of the file's bytes
    };
    // The file of the newest version for the system, or nothing when the
    // product, its download file or the file itself is missing. Reads the
    // whole file for its digest, on the calling thread.
    std::optional<Download> download(const QString &sku, const QString &os) const;
    // The same without the digest (sha256Hex empty): reads no file's bytes.
    std::optional<Download> downloadTarget(const QString &sku, const QString &os) const;

    // The absolute path of a file of the product's files folder, or nothing.
    std::optional<QString> downloadFile(const QString &sku, const QString &fileName) const;

    struct Note {
        QString version;
        QByteArray html;
    };
    // The release notes of the versions after fromVersion (every version when
    // empty) up to toVersion included (every later one when empty), newest first.
    QList<Note> releaseNotes(const QString &sku, const QString &fromVersion, const QString &toVersion) const;

    std::optional<QByteArray> licenseHtml(const QString &sku) const;
    std::optional<QByteArray> supportChatHtml() const;

private:
    QString productFolder(const QString &sku) const;
    std::optional<QString> firstLine(const QString &path) const;

    QString m_folder;
};

} // namespace makerserver
