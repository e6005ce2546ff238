// The table of the address list's columns: the layout every reader of the
// table (model, view, painting, Copy, printing, export, Find) shows.

#include "model/list_columns.h"

#include <gtest/gtest.h>

using namespace listcolumns;

TEST(ListColumns, TwentyColumnsShowCellsZeroToNineteen)
{
    ASSERT_EQ(kCount, 20);
    for (int column = 0; column < kCount; ++column)
        EXPECT_EQ(kColumns[column].cell, column) << column;
    EXPECT_EQ(at(-1), nullptr);
    EXPECT_EQ(at(20), nullptr);
    // A number outside the table reads the cell of that number.
    EXPECT_EQ(cellOf(20), 20);
    EXPECT_EQ(kPictureColumn, 0);
    // The table holds together (checked when compiling, but not in the
    // sanitizer build, where this is the check).
    EXPECT_TRUE(consistent());
}

TEST(ListColumns, ViewHeadingsAndWidths)
{
    EXPECT_EQ(headings(), QStringList({QStringLiteral("Status | #"), QStringLiteral("Original Data"),
                                       QStringLiteral("E-mail Address"), QStringLiteral("Type"),
                                       QStringLiteral("Server"), QStringLiteral("Result")}));
    EXPECT_EQ(widthsText(), QStringLiteral("62,0,*,28%,94,94,0,0,0,0,0,0,0,0,0,0,0,0,0,0"));
}

TEST(ListColumns, CopyPrintExportAndFindTakeTheirColumns)
{
    EXPECT_EQ(columnsWith(kCopy), QList<int>({2, 3, 4, 5}));
    EXPECT_EQ(columnsWith(kPrint), QList<int>({2, 3, 4, 5}));
    QList<int> edges;
    for (int column : columnsWith(kPrint))
        edges << kColumns[column].printLeft;
    EXPECT_EQ(edges, QList<int>({0, 40, 65, 85}));

    // Address, type, the server's reply, the result and the comment.
    ASSERT_EQ(kExportCount, 5);
    EXPECT_EQ(kExportOrder, (std::array<int, 5>{2, 3, 13, 15, 11}));
    EXPECT_EQ(kColumns[13].exportValue, ExportValue::CellTag);
    EXPECT_EQ(kColumns[15].exportValue, ExportValue::ResultText);

    // Find reads cells 1 to 20 (cell 20 has no column), the source record decoded.
    for (int cell = 0; cell < EntryCell::kCount; ++cell) {
        const FindText expected = cell == 0 ? FindText::None : cell == 1 ? FindText::SourceRecord : FindText::Text;
        EXPECT_EQ(kFindOfCell[size_t(cell)], expected) << cell;
    }

    QueueEntry entry = QueueEntry::makeNew(QStringLiteral("c3JjIGxpbmU="), QStringLiteral("ann@x.test"),
                                           QStringLiteral("--"), QStringLiteral("x.test"));
    entry.setCell(EntryCell::kProgress, QStringLiteral("Valid"));
    EXPECT_EQ(textsOf(entry, kPrint),
              QStringList({QStringLiteral("ann@x.test"), QStringLiteral("--"), QString(), QStringLiteral("Valid")}));
}
