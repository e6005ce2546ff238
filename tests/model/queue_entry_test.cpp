// One entry of the address list: its 21 cells, its tags, its picture, the
// first state a reset returns it to, and the sharing of its cell texts.

#include "app/core/failures.h"
#include "model/queue_entry.h"
#include "model/repeated_texts.h"

#include <gtest/gtest.h>

namespace {

// Gives each cell a distinct text, so a cell read from the wrong place shows up at once.
QString textOf(int cell)
{
    return QStringLiteral("text %1").arg(cell);
}

// Every cell and tag holds its own text, and the picture is set away from its default. Reset and
// copy tests can then see exactly what changed.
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
    // makeNew sets four cells and leaves the picture at the generic recipient one. The loop below
    // lists the other 17 indexes, which must be empty, and that shows those four are cells 1, 2, 3
    // and 9.
    const QueueEntry entry = QueueEntry::makeNew(QStringLiteral("bGluZQ=="), QStringLiteral("ann@example.com"),
                                                 QStringLiteral("Commercial"), QStringLiteral("example.com"));
    EXPECT_EQ(entry.cell(EntryCell::kSourceRecord), QStringLiteral("bGluZQ=="));
    EXPECT_EQ(entry.cell(EntryCell::kAddress), QStringLiteral("ann@example.com"));
    EXPECT_EQ(entry.cell(EntryCell::kType), QStringLiteral("Commercial"));
    EXPECT_EQ(entry.cell(EntryCell::kDomain), QStringLiteral("example.com"));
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

TEST(QueueEntryTest, CellsAbove20ReadEmptyAndCannotBeWritten)
{
    QueueEntry entry = filledEntry();
    // Reading past cell 20 gives empty text rather than an exception. Writing past it, or using a
    // negative index even to read, throws OutOfBoundsException.
    EXPECT_TRUE(entry.cell(21).isEmpty());
    EXPECT_TRUE(entry.cell(23).isEmpty());
    EXPECT_TRUE(entry.tag(23).isEmpty());
    EXPECT_THROW(entry.setCell(21, QStringLiteral("x")), OutOfBoundsException);
    EXPECT_THROW(entry.setTag(21, QStringLiteral("x")), OutOfBoundsException);
    EXPECT_THROW(entry.cell(-1), OutOfBoundsException);
    EXPECT_THROW(entry.setCell(-1, QStringLiteral("x")), OutOfBoundsException);
    // Cell 20 is the last real cell and keeps its text.
    EXPECT_EQ(entry.cell(20), textOf(20));
}

TEST(QueueEntryTest, ResetEmptiesTheResultCellsAndTagsAndKeepsTheAddress)
{
    QueueEntry entry = filledEntry();
    // Reset empties only cells 4, 5, 8 and 10 to 15, plus the detail and verifier status tags.
    // Every other cell and tag survives, and the picture returns to the generic one.
    entry.reset();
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
    // The copy starts out sharing the same cell storage, so comparing data pointers shows that no
    // copy was made.
    EXPECT_EQ(copy.cells().constData(), original.cells().constData());

    copy.setCell(EntryCell::kProgress, QStringLiteral("Valid"));
    copy.setTag(EntryCell::kVerifierStatus, QStringLiteral("250 OK"));
    copy.setPicture(EntryPicture::IconAlert);
    // Any write to the copy detaches it, and the original keeps its cells, tag and picture.
    EXPECT_NE(copy.cells().constData(), original.cells().constData());
    EXPECT_EQ(original.cell(EntryCell::kProgress), textOf(EntryCell::kProgress));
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
    // A fresh entry has nothing for reset to clear, so resetting its copy must not detach the
    // shared cells.
    copy.reset();
    EXPECT_EQ(copy.cells().constData(), original.cells().constData());
}

TEST(QueueEntryTest, PictureOfAResultCode)
{
    const std::pair<qint64, EntryPicture> cases[] = {
        {-2, EntryPicture::Icon_KO_Thick}, {-1, EntryPicture::Icon_KO_Thick},
        {1, EntryPicture::Icon_OK_Thick},  {2, EntryPicture::Icon_OK_Thick},
        {3, EntryPicture::IconAlert},      {0, EntryPicture::Icon_Recipient_Generic},
        {7, EntryPicture::Icon_Recipient_Generic},
    };
    // -2 and -1 give the KO picture, 1 and 2 the OK picture, and 3 the alert picture. Any other
    // code, 0 and 7 included, gives the generic recipient picture.
    for (const auto &[code, picture] : cases)
        EXPECT_EQ(entryPictureForResultCode(code), picture) << code;
}

TEST(QueueEntryTest, AServerReplyNamingTheAddressReadsBackExactly)
{
    const QString address = QStringLiteral("ann@example.com");
    const QString mark(QChar(0xFFFF));
    // Each reply holds the row's address in some form: inside angle brackets, twice, alone, in
    // capitals, next to a U+FFFF character, or inside a longer domain. Empty text and a reply
    // without the address are included too. Every reply must read back unchanged.
    const QString cases[] = {
        QStringLiteral("550 5.1.1 <ann@example.com>: Recipient address rejected: User unknown"),
        QStringLiteral("250 <ann@example.com> ok, <ann@example.com> noted"), // twice
        QStringLiteral("ann@example.com"),                                      // the address alone
        QStringLiteral("250 2.1.5 Ok"),                                         // no address
        QStringLiteral("550 <ANN@EXAMPLE.COM> unknown"),                        // another case
        QStringLiteral("550 <ann@example.com> ") + mark + QStringLiteral(" odd"), // holds the mark itself
        QStringLiteral("550 <ann@example.com.evil> unknown"),
        QString(),
    };
    for (const QString &reply : cases) {
        // A fresh entry per case keeps one reply's tags from leaking into the next.
        QueueEntry entry = QueueEntry::makeNew(QString(), address, QStringLiteral("--"), QStringLiteral("example.com"));
        entry.setTag(EntryCell::kVerifierStatus, reply);
        entry.setTag(EntryCell::kDetail, reply);
        EXPECT_EQ(entry.tag(EntryCell::kVerifierStatus), reply) << qPrintable(reply);
        EXPECT_EQ(entry.tag(EntryCell::kDetail), reply) << qPrintable(reply);
        const QueueEntry copy = entry;
        EXPECT_EQ(copy.tag(EntryCell::kVerifierStatus), reply) << qPrintable(reply);

        // A new address never changes what the server said.
        entry.setCell(EntryCell::kAddress, QStringLiteral("bob@example.org"));
        EXPECT_EQ(entry.tag(EntryCell::kVerifierStatus), reply) << qPrintable(reply);
        EXPECT_EQ(entry.tag(EntryCell::kDetail), reply) << qPrintable(reply);
        // An empty address likewise leaves the stored reply as it was.
        entry.setCell(EntryCell::kAddress, QString());
        EXPECT_EQ(entry.tag(EntryCell::kVerifierStatus), reply) << qPrintable(reply);
    }
}

TEST(QueueEntryTest, ATagSetBeforeItsAddressReadsBackExactly)
{
    // As a document is read: tags may come before the cells.
    const QString reply = QStringLiteral("550 5.1.1 <cy@example.net>: unknown");
    QueueEntry entry;
    entry.setTag(EntryCell::kVerifierStatus, reply);
    entry.setCell(EntryCell::kAddress, QStringLiteral("cy@example.net"));
    // Sharing the texts after the address arrives must still give the reply back unchanged.
    RepeatedTexts texts;
    entry.shareTexts(texts);
    EXPECT_EQ(entry.tag(EntryCell::kVerifierStatus), reply);
    entry.setCell(EntryCell::kAddress, QStringLiteral("dee@example.net"));
    EXPECT_EQ(entry.tag(EntryCell::kVerifierStatus), reply);
    // Reset clears the verifier status tag even after it has been shared.
    entry.reset();
    EXPECT_TRUE(entry.tag(EntryCell::kVerifierStatus).isEmpty());
}

TEST(QueueEntryTest, RowsWithTheSameResultsShareBlocksAndEachWriteChangesItsOwnRowOnly)
{
    // One pool serves all three rows, so their equal texts can become shared blocks.
    RepeatedTexts texts;
    std::vector<QueueEntry> rows;
    const auto reply = [](const QString &address) { return QStringLiteral("250 2.1.5 <%1>: Recipient ok").arg(address); };
    // The three rows differ only in source record and address; the reply names each row's own
    // address.
    for (int i = 0; i < 3; ++i) {
        const QString address = QStringLiteral("user%1@example.com").arg(i);
        QueueEntry entry = QueueEntry::makeNew(QStringLiteral("c3JjJTE=%1").arg(i), address, QStringLiteral("--"),
                                               QStringLiteral("example.com"));
        // Each row's texts are strings of their own, as a run's handlers
        // and a document's reader give them.
        entry.setCell(EntryCell::kLookupOutcome, QString::fromLatin1("Found"));
        entry.setCell(EntryCell::kProgress, QString::fromLatin1("Valid"));
        entry.setCell(EntryCell::kResultCode, QString::fromLatin1("2"));
        entry.setTag(EntryCell::kDetail, QString::fromLatin1("OyA8PD4gRGlHIE1Y"));
        entry.setTag(EntryCell::kVerifierStatus, reply(address));
        entry.shareTexts(texts);
        rows.push_back(entry);
    }
    // After sharing, both the run texts block and the tags block exist and are shared across the
    // rows.
    ASSERT_NE(rows[0].cells()->runTexts(), nullptr);
    ASSERT_NE(rows[0].tags(), nullptr);
    for (int i : {1, 2}) {
        EXPECT_EQ(rows[i].cells()->runTexts(), rows[0].cells()->runTexts()) << i;
        EXPECT_EQ(rows[i].tags(), rows[0].tags()) << i;
        // The shared reply gives each row its own address back.
        EXPECT_EQ(rows[i].tag(EntryCell::kVerifierStatus), reply(QStringLiteral("user%1@example.com").arg(i)));
    }

    // One row's new result: its texts alone change.
    rows[1].setCell(EntryCell::kProgress, QStringLiteral("Bad"));
    // Writing a result to row 1 gives row 1 its own texts. Rows 0 and 2 keep the shared block and
    // their own replies.
    rows[1].setTag(EntryCell::kVerifierStatus, QStringLiteral("550 5.1.1 unknown"));
    for (int i : {0, 2}) {
        EXPECT_EQ(rows[i].cell(EntryCell::kProgress), QStringLiteral("Valid")) << i;
        EXPECT_EQ(rows[i].tag(EntryCell::kVerifierStatus), reply(QStringLiteral("user%1@example.com").arg(i))) << i;
    }
    EXPECT_EQ(rows[1].cell(EntryCell::kProgress), QStringLiteral("Bad"));
    EXPECT_EQ(rows[1].cell(EntryCell::kLookupOutcome), QStringLiteral("Found"));
    EXPECT_EQ(rows[1].tag(EntryCell::kVerifierStatus), QStringLiteral("550 5.1.1 unknown"));
    EXPECT_EQ(rows[1].tag(EntryCell::kDetail), QStringLiteral("OyA8PD4gRGlHIE1Y"));
    // Row 2 still shares row 0's block after row 1's writes.
    EXPECT_EQ(rows[2].cells()->runTexts(), rows[0].cells()->runTexts());

    // A row's new address: its reply keeps the address it named, the other
    // rows' replies name theirs.
    rows[2].setCell(EntryCell::kAddress, QStringLiteral("new@example.com"));
    // Changing row 2's address after sharing leaves its reply naming user2, the address the reply
    // held.
    EXPECT_EQ(rows[2].tag(EntryCell::kVerifierStatus), reply(QStringLiteral("user2@example.com")));
    EXPECT_EQ(rows[0].tag(EntryCell::kVerifierStatus), reply(QStringLiteral("user0@example.com")));

    // A reset row keeps no blocks; the others keep their results.
    rows[0].reset();
    // Reset drops both blocks to null. Row 2 still reads its result, so the shared blocks outlive
    // a reset of one row.
    EXPECT_EQ(rows[0].cells()->runTexts(), nullptr);
    EXPECT_EQ(rows[0].tags(), nullptr);
    EXPECT_TRUE(rows[0].tag(EntryCell::kVerifierStatus).isEmpty());
    EXPECT_EQ(rows[2].cell(EntryCell::kProgress), QStringLiteral("Valid"));
    EXPECT_EQ(rows[2].tag(EntryCell::kDetail), QStringLiteral("OyA8PD4gRGlHIE1Y"));

    // Equal texts in strings of their own are never taken for the same
    // block's: a block is only ever replaced by one with the very texts.
    QueueEntry other = QueueEntry::makeNew(QString(), QStringLiteral("z@example.com"), QString(), QString());
    // other has equal result texts but separate strings and an empty type and domain. shareBlocks
    // is the call used here, rather than shareTexts.
    other.setCell(EntryCell::kProgress, QString::fromLatin1("Valid"));
    other.setCell(EntryCell::kLookupOutcome, QString::fromLatin1("Found"));
    other.setCell(EntryCell::kResultCode, QString::fromLatin1("2"));
    other.shareBlocks(texts);
    // other ends up with a block of its own, while its texts and row 2's read unchanged.
    EXPECT_NE(other.cells()->runTexts(), rows[2].cells()->runTexts());
    EXPECT_EQ(other.cell(EntryCell::kProgress), QStringLiteral("Valid"));
    EXPECT_EQ(other.cell(EntryCell::kResultCode), QStringLiteral("2"));
    EXPECT_EQ(rows[2].cell(EntryCell::kProgress), QStringLiteral("Valid"));
}

TEST(QueueEntryTest, SharingTextsChangesNoTextAndCopiesNoSharedBlock)
{
    RepeatedTexts texts;
    QueueEntry first = filledEntry();
    first.shareTexts(texts);
    QueueEntry second = filledEntry(); // equal texts, strings of its own
    // The differing data pointers prove that second's strings are separate before sharing.
    EXPECT_NE(second.cell(EntryCell::kProgress).constData(), first.cell(EntryCell::kProgress).constData());
    second.shareTexts(texts);
    for (int cell = 0; cell < EntryCell::kCount; ++cell) {
        EXPECT_EQ(second.cell(cell), textOf(cell)) << cell;
        EXPECT_EQ(second.tag(cell), QStringLiteral("tag %1").arg(cell)) << cell;
    }
    // The texts that repeat from row to row are one string now; the source
    // record and the address stay the row's own.
    for (int cell : {3, 4, 5, 9, 12, 15, 20})
        EXPECT_EQ(second.cell(cell).constData(), first.cell(cell).constData()) << cell;
    // The source record and the address stay separate strings even though their texts are equal.
    for (int cell : {EntryCell::kSourceRecord, EntryCell::kAddress})
        EXPECT_NE(second.cell(cell).constData(), first.cell(cell).constData()) << cell;
    EXPECT_EQ(second.tag(EntryCell::kVerifierStatus).constData(), first.tag(EntryCell::kVerifierStatus).constData());

    // A block that a copy shares is left as it is rather than copied.
    QueueEntry third = filledEntry();
    const QueueEntry copy = third;
    third.shareTexts(texts);
    // third still shares its cell storage with its copy, so shareTexts made no detaching copy.
    EXPECT_EQ(third.cells().constData(), copy.cells().constData());
}
