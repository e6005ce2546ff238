// One entry of the address list: its 21 cells, its tags, its picture, the
// first state a reset returns it to, and the sharing of its cell texts.

#include "app/core/failures.h"
#include "document/queue_entry.h"

#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// Each cell gets a distinct text, so a cell read from the wrong index shows up as a mismatch; for
// example, cell 13 must read "text 13".
QString textOf(int cell)
{
    return QStringLiteral("text %1").arg(cell);
}

// Writes every cell and tag from 0 up to kCount and sets a picture other than the new-entry
// default, so the reset and copy tests can tell which parts change.
QueueEntry filledEntry()
{
    QueueEntry entry;
    for (int cell = 0; cell < EntryCell::kCount; ++cell) {
        entry.setCell(cell, textOf(cell));
        entry.setTag(cell, QStringLiteral("tag %1").arg(cell));
    }
    entry.setPicture(EntryPicture::Icon_OK_Thick);
    return entry;
}

} // namespace

TEST(QueueEntryTest, NewEntryHoldsItsAddressCellsOnly)
{
    const QueueEntry entry = QueueEntry::makeNew(QStringLiteral("bGluZQ=="), QStringLiteral("ann@example.com"),
                                                 QStringLiteral("Commercial"), QStringLiteral("example.com"));
    EXPECT_EQ(entry.cell(EntryCell::kSourceRecord), QStringLiteral("bGluZQ=="));
    EXPECT_EQ(entry.cell(EntryCell::kAddress), QStringLiteral("ann@example.com"));
    EXPECT_EQ(entry.cell(EntryCell::kType), QStringLiteral("Commercial"));
    EXPECT_EQ(entry.cell(EntryCell::kDomain), QStringLiteral("example.com"));
    // Cells 1, 2, 3 and 9 are left out because they are the four that makeNew fills. Every other
    // cell up to 20 must start with an empty text and an empty tag.
    for (int cell : {0, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}) {
        EXPECT_TRUE(entry.cell(cell).isEmpty()) << cell;
        EXPECT_TRUE(entry.tag(cell).isEmpty()) << cell;
    }
    EXPECT_EQ(entry.picture(), EntryPicture::Icon_Recipient_Generic);
}

TEST(QueueEntryTest, EveryCellAndTagKeepsItsOwnText)
{
    const QueueEntry entry = filledEntry();
    for (int cell = 0; cell < EntryCell::kCount; ++cell) {
        EXPECT_EQ(entry.cell(cell), textOf(cell)) << cell;
        EXPECT_EQ(entry.tag(cell), QStringLiteral("tag %1").arg(cell)) << cell;
    }
    EXPECT_EQ(entry.picture(), EntryPicture::Icon_OK_Thick);
}

// The bounds are not symmetric. Reading past 20 quietly returns an empty text, but writing past 20
// or touching index -1 throws OutOfBoundsException. Cell 20 still reads back after the failed
// writes.
TEST(QueueEntryTest, CellsAbove20ReadEmptyAndCannotBeWritten)
{
    QueueEntry entry = filledEntry();
    EXPECT_TRUE(entry.cell(21).isEmpty());
    EXPECT_TRUE(entry.cell(23).isEmpty());
    EXPECT_TRUE(entry.tag(23).isEmpty());
    EXPECT_THROW(entry.setCell(21, QStringLiteral("x")), OutOfBoundsException);
    EXPECT_THROW(entry.setTag(21, QStringLiteral("x")), OutOfBoundsException);
    EXPECT_THROW(entry.cell(-1), OutOfBoundsException);
    EXPECT_THROW(entry.setCell(-1, QStringLiteral("x")), OutOfBoundsException);
    EXPECT_EQ(entry.cell(20), textOf(20));
}

TEST(QueueEntryTest, ResetEmptiesTheResultCellsAndTagsAndKeepsTheAddress)
{
    QueueEntry entry = filledEntry();
    entry.reset();
    // Reset empties cells 4, 5, 8 and 10 to 15. It keeps the address cells and the rest, clears
    // the kDetail and kVerifierStatus tags, keeps other tags such as tag 2, and sets the picture
    // back to the generic one.
    for (int cell : {4, 5, 8, 10, 11, 12, 13, 14, 15})
        EXPECT_TRUE(entry.cell(cell).isEmpty()) << cell;
    for (int cell : {0, 1, 2, 3, 6, 7, 9, 16, 17, 18, 19, 20})
        EXPECT_EQ(entry.cell(cell), textOf(cell)) << cell;
    EXPECT_TRUE(entry.tag(EntryCell::kDetail).isEmpty());
    EXPECT_TRUE(entry.tag(EntryCell::kVerifierStatus).isEmpty());
    EXPECT_EQ(entry.tag(2), QStringLiteral("tag 2"));
    EXPECT_EQ(entry.picture(), EntryPicture::Icon_Recipient_Generic);
}

TEST(QueueEntryTest, CopiesShareTheCellsUntilOneIsWritten)
{
    QueueEntry original = filledEntry();
    QueueEntry copy = original;
    // Equal constData pointers show that the copy still points at the original's cell storage
    // rather than holding texts of its own.
    EXPECT_EQ(copy.cells().constData(), original.cells().constData());

    copy.setCell(EntryCell::kProgress, QStringLiteral("Valid"));
    copy.setTag(EntryCell::kVerifierStatus, QStringLiteral("250 OK"));
    copy.setPicture(EntryPicture::IconAlert);
    EXPECT_NE(copy.cells().constData(), original.cells().constData());
    EXPECT_EQ(original.cell(EntryCell::kProgress), textOf(EntryCell::kProgress));
    // "tag 13" is what filledEntry wrote for kVerifierStatus, so the original keeps its tag after
    // the copy's write detached.
    EXPECT_EQ(original.tag(EntryCell::kVerifierStatus), QStringLiteral("tag 13"));
    EXPECT_EQ(original.picture(), EntryPicture::Icon_OK_Thick);
    EXPECT_EQ(copy.cell(EntryCell::kProgress), QStringLiteral("Valid"));
    EXPECT_EQ(copy.cell(EntryCell::kAddress), textOf(EntryCell::kAddress));
}

TEST(QueueEntryTest, ResetOfAnUntouchedEntryKeepsItsCellsShared)
{
    const QueueEntry original = QueueEntry::makeNew(QStringLiteral("a"), QStringLiteral("b@c.d"),
                                                    QStringLiteral("--"), QStringLiteral("c.d"));
    QueueEntry copy = original;
    // The cells that reset empties are already empty here, so reset must not detach. The copy
    // should still share the original's storage afterwards.
    copy.reset();
    EXPECT_EQ(copy.cells().constData(), original.cells().constData());
}

TEST(QueueEntryTest, PictureOfAResultCode)
{
    // Negative codes map to KO and codes 1 and 2 map to OK. Code 3 maps to the alert picture,
    // while 0 and an unlisted code such as 7 fall back to the generic recipient picture.
    const std::pair<qint64, EntryPicture> cases[] = {
        {-2, EntryPicture::Icon_KO_Thick}, {-1, EntryPicture::Icon_KO_Thick},
        {1, EntryPicture::Icon_OK_Thick},  {2, EntryPicture::Icon_OK_Thick},
        {3, EntryPicture::IconAlert},      {0, EntryPicture::Icon_Recipient_Generic},
        {7, EntryPicture::Icon_Recipient_Generic},
    };
    for (const auto &[code, picture] : cases)
        EXPECT_EQ(entryPictureForResultCode(code), picture) << code;
}

TEST(QueueEntryTest, EveryRowPictureIsANamedPicture)
{
    // None is the one picture with no pixmap. Each named picture must load to a non-null pixmap,
    // and its enum value is printed on failure.
    EXPECT_TRUE(entryPicturePixmap(EntryPicture::None).isNull());
    for (EntryPicture picture : {EntryPicture::Icon_Recipient_Generic, EntryPicture::Icon_OK_Thick,
                                 EntryPicture::Icon_KO_Thick, EntryPicture::IconAlert, EntryPicture::Icon_Refresh})
        EXPECT_FALSE(entryPicturePixmap(picture).isNull()) << int(picture);
}
