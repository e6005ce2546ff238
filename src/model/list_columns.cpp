/*
 * Turns the column table into what the view and its users read: the headings, the widths text, and
 * the columns or cell texts that carry a use bit, each walking kColumns in list order.
 */
#include "model/list_columns.h"

namespace listcolumns {

QString statusHeading(const QString &language)
{
    return Multilingua::kStatus(language) + QStringLiteral(" | #");
}

QStringList headings()
{
    int shown = 0; // columns up to the last one with a heading
    for (int column = 0; column < kCount; ++column) {
        if (kColumns[column].heading)
            shown = column + 1;
    }
    QStringList texts;
    // A column with no heading that comes before the last headed one gives an empty text, so each
    // heading keeps its column's place; with columns 0 to 5 headed, six texts come back.
    for (int column = 0; column < shown; ++column)
        texts << (kColumns[column].heading ? kColumns[column].heading(QString()) : QString());
    return texts;
}

QString widthsText()
{
    QString text;
    for (const Column &column : kColumns) {
        if (!text.isEmpty())
            text += u',';
        text += QLatin1String(column.width);
    }
    return text;
}

QList<int> columnsWith(Use use)
{
    QList<int> columns;
    for (int column = 0; column < kCount; ++column) {
        if (kColumns[column].uses & use)
            columns << column;
    }
    return columns;
}

QStringList textsOf(const QueueEntry &entry, Use use)
{
    QStringList texts;
    for (const Column &column : kColumns) {
        if (column.uses & use)
            texts << entry.cellText(column.cell);
    }
    return texts;
}

} // namespace listcolumns
