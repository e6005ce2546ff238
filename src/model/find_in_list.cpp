/*
 * Gives Find the text of a row, a literal match with case ignored, and a scan for the first
 * matching row. scan calls rowText then matches on each row, and rowText takes each cell's find
 * rule from the column table, passing the source record through sourceRecordText.
 */
#include "model/find_in_list.h"

#include "model/list_columns.h"
#include "model/queue_model.h"

#include <QByteArray>

namespace findlist {

QString sourceRecordText(const QString &cell)
{
    if (cell.isEmpty() || cell.contains(u'\t'))
        return cell;
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        cell.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // A length that is not a multiple of 4 keeps the cell as it stands, even when its characters
    // decode.
    if (!decoded || cell.size() % 4 != 0)
        return cell;
    return QString::fromUtf8(*decoded);
}

QString rowText(const QueueEntry &entry)
{
    QString text;
    for (int cell = 0; cell < EntryCell::kCount; ++cell) {
        const listcolumns::FindText find = listcolumns::kFindOfCell[size_t(cell)];
        if (find == listcolumns::FindText::None)
            continue;
        if (!text.isEmpty())
            text += u' ';
        if (find == listcolumns::FindText::SourceRecord)
            text += sourceRecordText(entry.cellText(cell));
        else
            text += entry.cellText(cell);
    }
    if (!text.isEmpty())
        text += QLatin1String("   ");
    return text;
}

bool matches(const QString &rowText, const QString &search)
{
    return !search.isEmpty() && rowText.contains(search, Qt::CaseInsensitive);
}

qint64 scan(const QueueListModel &list, qint64 from, const QString &search)
{
    // Gives -1 for an empty list, a start past the end or an empty search, since matches then
    // never holds.
    for (qint64 row = std::max<qint64>(from, 0); row <= list.count() - 1; ++row) {
        if (matches(rowText(list.entry(row)), search))
            return row;
    }
    return -1;
}

QPoint centredDialogPosition(const QRect &window, const QSize &dialog)
{
    // A window at 100,50 sized 800x600 and a dialog of 200x100 give top 50+300-50 = 300 and left
    // 100+400-100 = 400.
    const double top = window.top() + window.height() / 2.0 - dialog.height() / 2.0;
    const double left = window.left() + window.width() / 2.0 - dialog.width() / 2.0;
    return QPoint(int(left), int(top));
}

} // namespace findlist
