/*
 * Reads files' SHA-256 on worker threads and keeps each digest with the file's size and change
 * time. sha256 answers at once from m_known when that stamp still matches; otherwise it queues the
 * callback under the path and starts at most one reading per path. finished rereads a file that
 * changed meanwhile, then stores or drops the digest and calls every waiting callback whose
 * context still exists.
 */
#include "file_digests.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace makerserver {

FileDigests::FileDigests(QObject *parent) : QObject(parent) {}

QString FileDigests::sha256Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A read error part-way gives "", as an unopenable file does.
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

FileDigests::Stamp FileDigests::stampOf(const QString &path)
{
    const QFileInfo info(path);
    // Size -1 marks a path that is no regular file; finished never stores a digest with it.
    if (!info.isFile())
        return Stamp();
    return Stamp{info.size(), info.lastModified()};
}

void FileDigests::sha256(const QString &path, QObject *context, std::function<void(const QString &)> done)
{
    const auto known = m_known.constFind(path);
    if (known != m_known.cend() && known->stamp == stampOf(path)) {
        done(known->sha256Hex);
        return;
    }
    // Checked before the append below, which creates the entry.
    const bool reading = m_pending.contains(path);
    m_pending[path].append(Waiting{context, std::move(done)});
    if (!reading)
        start(path);
}

void FileDigests::start(const QString &path)
{
    // Taken before the read so finished can tell whether the file changed during it.
    const Stamp stamp = stampOf(path);
    auto *watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher, path, stamp] {
        watcher->deleteLater();
        finished(path, stamp, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(&FileDigests::sha256Of, path));
}

void FileDigests::finished(const QString &path, const Stamp &stamp, const QString &sha256Hex)
{
    const Stamp now = stampOf(path);
    // A file gone meanwhile is not reread; its waiters get "".
    if (!(now == stamp) && now.size >= 0) {
        // Changed while it was read: read again what it is now.
        start(path);
        return;
    }
    if (!sha256Hex.isEmpty() && now.size >= 0)
        m_known.insert(path, Known{stamp, sha256Hex});
    else
        m_known.remove(path);
    // Taking the list ends the reading, so a later request starts a new one.
    const QList<Waiting> waiting = m_pending.take(path);
    for (const Waiting &w : waiting) {
        if (w.context)
            w.done(now.size >= 0 ? sha256Hex : QString());
    }
}

} // namespace makerserver
