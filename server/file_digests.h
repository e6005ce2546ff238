#pragma once

// The SHA-256 of the files offered for download. Reading a large file takes
// seconds, so it is read on a worker thread while the server goes on serving;
// a digest is kept until its file's size or time of change differs.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace makerserver {

class FileDigests : public QObject {
public:
    explicit FileDigests(QObject *parent = nullptr);

    // The SHA-256 (hex) of the file's bytes, or nothing ("") when it cannot
    // be read; read on the calling thread.
    static QString sha256Of(const QString &path);

    // Calls done with the SHA-256 (hex) of the file as it is now, "" when it
    // cannot be read: at once when it is known, else on this object's thread
    // once a worker has read the file, and never once context is gone.
    // Requests for a file being read share that reading.
    void sha256(const QString &path, QObject *context, std::function<void(const QString &)> done);

    // Files being read now.
    int pendingCount() const { return int(m_pending.size()); }

private:
    struct Stamp {
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const Stamp &other) const { return size == other.size && modified == other.modified; }
    };
    struct Known {
        Stamp stamp;
        QString sha256Hex;
    };
    struct Waiting {
        QPointer<QObject> context;
        std::function<void(const QString &)> done;
    };

    static Stamp stampOf(const QString &path);
    void start(const QString &path);
    void finished(const QString &path, const Stamp &stamp, const QString &sha256Hex);

    QHash<QString, Known> m_known;
    QHash<QString, QList<Waiting>> m_pending;
};

} // namespace makerserver
