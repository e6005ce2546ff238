#pragma once

// File-system steps of the preferences store. The data folders and files hold
// addresses and server replies, so what the store creates is private to the
// user: folders 0700, files 0600.

#include <QByteArray>
#include <QString>

namespace prefsfiles {

// The child of a folder; an empty folder (none known) is a nil-object failure
// (NilObjectException).
QString child(const QString &folder, const QString &name);

// Creates the folder when missing, with every missing folder above it, each
// 0700; then unlocks it. Whether either worked is not checked: a folder that
// could not be made is met by whoever writes into it.
void ensureFolder(const QString &path);

// Gives the owner write permission on the file or folder, leaving every other
// permission bit as it is. Nothing happens when it does not exist.
void unlock(const QString &path);

// True when something (a file, a folder, a link) bears that path.
bool itemExists(const QString &path);

// Replaces the file with the bytes in one step: the bytes go to a temporary
// file beside it, which takes the name only when completely written, so a
// failure leaves the previous file as it was. The file is made 0600. Throws
// IOException when the file cannot be written.
void writeFileAtomically(const QString &path, const QByteArray &bytes);

// The whole content of a file; throws IOException when it cannot be read.
QByteArray readWholeFile(const QString &path);

// Moves a file or folder to another path; an item of that name already there
// is never replaced. Whether it worked is not checked (a legacy item that stays
// is handled at the next start).
void moveItem(const QString &from, const QString &to);

} // namespace prefsfiles
