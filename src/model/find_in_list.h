#pragma once

// Find in a document window's address list: the text of a row that Find
// looks in, the match (literal, letter case ignored) and the scan.

#include "model/queue_entry.h"

#include <QRect>
#include <QSize>
#include <QString>

class QueueListModel;

namespace findlist {

// The source record (cell 1) as Find sees it: the line the address was read
// from, decoded from its Base64 form; a record of vCard fields (which holds
// Tabs) or any text that is not Base64 as it stands. Find never looks into
// the encoded form, whose letters are no text of the user's.
QString sourceRecordText(const QString &cell);

// The text of a row that Find looks in: the cells in cell order as the
// list's table says (listcolumns::kFindOfCell: cells 1 to 20, cell 1 as
// sourceRecordText gives it) joined by single blanks, a blank coming before
// a cell only when the text before it is not empty, followed by three more
// blanks when the text is not empty. Cell 0 (the row number) and the tags
// take no part.
QString rowText(const QueueEntry &entry);

// Whether the search text occurs in the row text, literally, letters
// compared without regard to case. An empty search text matches nothing.
bool matches(const QString &rowText, const QString &search);

// The first row from `from` on (up to the list's end) whose text matches,
// or -1. A start below 0 starts at row 0.
qint64 scan(const QueueListModel &list, qint64 from, const QString &search);

// Where the find dialog of the size goes to be centred over a window with
// the frame: top = window top + height / 2 - dialog height / 2 and left
// likewise, each worked out in floating point and truncated toward zero.
QPoint centredDialogPosition(const QRect &window, const QSize &dialog);

} // namespace findlist
