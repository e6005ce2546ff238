#pragma once

// Open Recent: the documents opened or saved last, newest first. The entries
// live in the application object (Main::RecentMenuItem); every menu bar shows
// the visible ones at the top of its Open Recent submenu.

#include <QString>
#include <QtGlobal>

// One Open Recent entry.
struct cRecentMenuItem {
    quint64 id = 0;          // identity of the entry for the life of the process
    QString Text;            // caption: the document's name without ".cvq"
    QString Tag;             // saved location: the document's absolute path
    bool AutoEnabled = true; // always enabled when the menu opens
    bool Visible = true;     // false once a newer entry of the same file took its place
};

namespace recentmenu {

// At most this many entries are kept, hidden ones included.
inline constexpr int kMaxEntries = 26;

// The part of the file's name before its first ".cvq" (any letter case), or
// the whole name when it has none: "Mailing.cvq" -> "Mailing".
QString documentTitleForFile(const QString &path);

// The saved-location text of a file: its canonical absolute path (the
// absolute path while it does not exist).
QString saveInfo(const QString &path);

// The file a saved-location text stands for, or the empty text when it
// stands for none.
QString resolveSaveInfo(const QString &tag);

// What names a file for comparison: its canonical path (links resolved, "."
// and ".." removed), or its cleaned absolute path while it does not exist;
// empty for the empty path.
QString fileIdentity(const QString &path);

// Whether two paths name the same file: their identities are equal, letter
// case included, since Linux file systems tell "A.cvq" and "a.cvq" apart.
bool sameFile(const QString &path1, const QString &path2);

} // namespace recentmenu
