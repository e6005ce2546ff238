#pragma once

// The columns of a document window's address list, in one table: for each
// column the entry cell it shows, its heading, its width, the alignment and
// colour of its texts, how a click on its heading sorts, and whether Edit >
// Copy, printing, the results export and Find take it. The list's model,
// the view's set-up, the painting of the cells, Copy, printing, the export
// and Find all read this table; none of them names a column of its own.
//
// Column n of the list is kColumns[n]. The list's first twenty columns show
// cells 0 to 19 in that order (so a column's number is the number of the
// cell it shows; nothing else may rely on that); cell 20 has no column.
//
// Widget-free: the model, the export and Find read it on the main thread,
// any thread may.

#include "model/queue_entry.h"
#include "texts/catalogue.h"

#include <QString>
#include <QStringList>
#include <Qt>

#include <array>
#include <cstddef>

namespace listcolumns {

// A text of the catalogue in the interface language (language empty).
using Text = QString (*)(const QString &language);

// The colour of a cell's text in an unselected row (list_display.h gives
// the colours themselves).
enum class Colour : quint8 {
    Plain,     // black
    RowNumber, // the row's position, drawn by the list in the row number colour
    Outcome,   // by the words of an outcome (valid green, bad red, unable orange)
};

// How a click on the column's heading sorts the rows (row_order.h):
enum class SortRule {
    ResultCode, // by the number at the start of the sort cell
    Domain,     // by the domain of the address in the sort cell
    Text,       // by the sort cell's text, letter case ignored
};

// What Find reads of the column's cell.
enum class FindText : quint8 {
    None,
    Text,         // the cell's text
    SourceRecord, // the source record decoded (findlist::sourceRecordText)
};

// What the results export writes for the column.
enum class ExportValue : quint8 {
    CellText,   // the cell's text
    CellTag,    // the cell's tag
    ResultText, // the test result word of the entry's class: of the result code in the cell,
                // "Not tested" for an entry a stopped run marked cancelled
};

// Where else a column's cell goes.
enum Use : quint8 {
    kCopy = 1,    // Edit > Copy: one of the Tab-separated values of a row
    kPrint = 2,   // a printed column
    kPicture = 4, // the row picture is drawn in this column
};

struct Column {
    int cell = 0;             // the entry cell shown (EntryCell)
    Text heading = nullptr;   // none: the column has no heading
    const char *width = "0";  // as cListBox's widths text takes it: "62", "*", "28%"; "0" hidden
    Qt::AlignmentFlag alignment = Qt::AlignLeft; // horizontal; texts are centred vertically
    Colour colour = Colour::Plain;
    SortRule sort = SortRule::Text;
    int sortCell = 0;         // the cell the sort rule reads
    bool domainWithKey = false; // with the domain key down the rule is Domain
    quint8 uses = 0;          // Use bits
    int printLeft = 0;        // kPrint: the left edge, in % of the printable width
    FindText find = FindText::None;
    int exportColumn = -1;    // its place among the export's columns; -1 not exported
    Text exportTitle = nullptr;
    ExportValue exportValue = ExportValue::CellText;
};

// The heading of column 0.
QString statusHeading(const QString &language);

// A hidden column that shows a cell and is found by Find.
constexpr Column hidden(int cell)
{
    return Column{.cell = cell, .sortCell = cell, .find = FindText::Text};
}

// The list's columns. Add a column here (see CONTRIBUTING.md, "Adding a column").
inline constexpr Column kColumns[] = {
    {.cell = EntryCell::kRowNumber, .heading = statusHeading, .width = "62", .alignment = Qt::AlignRight,
     .colour = Colour::RowNumber, .sort = SortRule::ResultCode, .sortCell = EntryCell::kResultCode,
     .uses = kPicture},
    {.cell = EntryCell::kSourceRecord, .heading = Multilingua::kOriginalData, .width = "0",
     .sortCell = EntryCell::kSourceRecord, .find = FindText::SourceRecord},
    {.cell = EntryCell::kAddress, .heading = GenericStrings::kEmailAddress, .width = "*",
     .sortCell = EntryCell::kAddress, .domainWithKey = true, .uses = kCopy | kPrint, .printLeft = 0,
     .find = FindText::Text, .exportColumn = 0, .exportTitle = GenericStrings::kEmailAddress},
    {.cell = EntryCell::kType, .heading = Multilingua::kType, .width = "28%", .sortCell = EntryCell::kType,
     .uses = kCopy | kPrint, .printLeft = 40, .find = FindText::Text, .exportColumn = 1,
     .exportTitle = Multilingua::kEmailType},
    {.cell = EntryCell::kLookupOutcome, .heading = Multilingua::kServer, .width = "94",
     .alignment = Qt::AlignHCenter, .colour = Colour::Outcome, .sortCell = EntryCell::kLookupOutcome,
     .uses = kCopy | kPrint, .printLeft = 65, .find = FindText::Text},
    {.cell = EntryCell::kProgress, .heading = Multilingua::kResult, .width = "94", .alignment = Qt::AlignHCenter,
     .colour = Colour::Outcome, .sortCell = EntryCell::kProgress, .uses = kCopy | kPrint, .printLeft = 85,
     .find = FindText::Text},
    hidden(6),
    hidden(7),
    hidden(EntryCell::kRetries),
    hidden(EntryCell::kDomain),
    hidden(EntryCell::kLookupDone),
    {.cell = EntryCell::kDetail, .sortCell = EntryCell::kDetail, .find = FindText::Text, .exportColumn = 4,
     .exportTitle = Multilingua::kComment},
    hidden(EntryCell::kExchangers),
    {.cell = EntryCell::kVerifierStatus, .sortCell = EntryCell::kVerifierStatus, .find = FindText::Text,
     .exportColumn = 2, .exportTitle = Multilingua::kTestResponse, .exportValue = ExportValue::CellTag},
    hidden(14),
    {.cell = EntryCell::kResultCode, .sortCell = EntryCell::kResultCode, .find = FindText::Text, .exportColumn = 3,
     .exportTitle = Multilingua::kTestResult, .exportValue = ExportValue::ResultText},
    hidden(16),
    hidden(17),
    hidden(18),
    hidden(19),
};

inline constexpr int kCount = int(std::size(kColumns));

// The column, or null for a number outside the table. Cheap enough for
// every cell painted.
constexpr const Column *at(qint64 column)
{
    return column >= 0 && column < kCount ? &kColumns[column] : nullptr;
}

// The cell a column shows; a number outside the table is taken as a cell
// number itself (what the list read for it before it had this table).
constexpr int cellOf(qint64 column)
{
    const Column *described = at(column);
    return described ? described->cell : int(column);
}

// The export's columns, in their order (the stored choice of columns is a
// list of flags in this order): exportOrder()[i] is the list column that is
// export column i.
constexpr int exportColumnCount()
{
    int count = 0;
    for (const Column &column : kColumns)
        count += column.exportColumn >= 0 ? 1 : 0;
    return count;
}
inline constexpr int kExportCount = exportColumnCount();

constexpr std::array<int, kExportCount> exportOrder()
{
    std::array<int, kExportCount> order{};
    for (int column = 0; column < kCount; ++column) {
        if (kColumns[column].exportColumn >= 0)
            order[size_t(kColumns[column].exportColumn)] = column;
    }
    return order;
}
inline constexpr std::array<int, kExportCount> kExportOrder = exportOrder();

// The column the row picture is drawn in.
constexpr int pictureColumn()
{
    for (int column = 0; column < kCount; ++column) {
        if (kColumns[column].uses & kPicture)
            return column;
    }
    return -1;
}
inline constexpr int kPictureColumn = pictureColumn();

// What Find reads of each cell of an entry (0 to 20): what the first column
// that shows the cell says, the text of a cell that no column shows.
constexpr std::array<FindText, EntryCell::kCount> findOfCells()
{
    std::array<FindText, EntryCell::kCount> find{};
    std::array<bool, EntryCell::kCount> shown{};
    for (int cell = 0; cell < EntryCell::kCount; ++cell)
        find[size_t(cell)] = FindText::Text;
    for (const Column &column : kColumns) {
        if (shown[size_t(column.cell)])
            continue;
        shown[size_t(column.cell)] = true;
        find[size_t(column.cell)] = column.find;
    }
    return find;
}
inline constexpr std::array<FindText, EntryCell::kCount> kFindOfCell = findOfCells();

// The table holds together: every cell exists, each export column is one
// list column, exactly one column draws the picture.
constexpr bool consistent()
{
    for (const Column &column : kColumns) {
        if (!EntryCell::isCell(column.cell) || !EntryCell::isCell(column.sortCell))
            return false;
        if ((column.exportColumn >= 0) != (column.exportTitle != nullptr) || column.exportColumn >= kExportCount)
            return false;
    }
    std::array<int, kExportCount> seen{};
    for (const Column &column : kColumns) {
        if (column.exportColumn >= 0 && ++seen[size_t(column.exportColumn)] > 1)
            return false;
    }
    int pictures = 0;
    for (const Column &column : kColumns)
        pictures += (column.uses & kPicture) ? 1 : 0;
    return pictures == 1;
}
// GCC cannot fold a function pointer's test against null into a constant
// when null pointers may be dereferenced (-fsanitize=undefined): the
// sanitizer build checks the table when its tests run instead.
#ifndef CORVANE_UNDEFINED_SANITIZER
static_assert(consistent(), "the list's column table does not hold together");
#endif

// The headings of the columns from the first up to the last one that has a
// heading, in the interface language.
QStringList headings();
// The widths text of the view (cListBox::setColumnWidths): every column's
// width, joined by ",".
QString widthsText();
// The columns that have the use, in list order.
QList<int> columnsWith(Use use);
// The texts of the cells of the columns that have the use, in list order.
QStringList textsOf(const QueueEntry &entry, Use use);

} // namespace listcolumns
