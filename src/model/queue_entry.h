#pragma once

// One entry of a document window's address list (one row of LB_Queue): 21
// text cells, a row picture and text tags on cells.
//
// The cells, numbered 0 to 20 (EntryCell below):
//    0  nothing of its own; the list shows the row's position there
//    1  the source record in Base64 (the line the address came from, or the
//       vCard fields given name, family name, organisation, address joined
//       by Tab)
//    2  the address                       3  its type (country name or "--")
//    4  the lookup outcome                5  progress, then the result text
//    8  the retry count                   9  the domain
//   10  lookup settled ("Done")          11  detail
//   12  the mail exchangers              13  verifier status ("[Locked]")
//   15  the result code ("2", "1", "-1", "-2", "3" or empty)
//   6, 7, 14 and 16 to 20 hold nothing the program writes, but keep any text
//   given to them. Reading a cell above 20 gives the empty text.
// The tags: cell 11 carries the raw DNS reply (Base64), cell 13 the mail
// server's reply; a document file may give a tag to any cell.
//
// Memory: a list may hold a million entries, so an entry stays small. The
// cells live in one implicitly shared block (EntryCells) that the window's
// mirror of the list shares as long as the texts are the same; inside the
// block the cells of the address are held directly, the cells a run writes
// and the rarely used cells in arrays made only when one of them gets a
// non-empty text. Tags are made only when one is set. Texts are QStrings,
// so equal texts copied from one another share their characters. The cells
// a run writes and the tags are blocks of their own, copied on write: a run
// gives most rows of a domain the same texts, and rows whose blocks hold
// the same texts share one block (RepeatedTexts hands it out). A server
// often names the address in its reply ("550 5.1.1 <address>: ..."): the
// tags of cells 11 and 13 keep such a reply with the address taken out
// (the same text for every row a server answered alike, so shared) and put
// it back when read.

#include <QSharedData>
#include <QExplicitlySharedDataPointer>
#include <QSharedDataPointer>
#include <QString>
#include <QStringView>

#include <array>
#include <memory>

class RepeatedTexts;

// The cell numbers of an entry.
namespace EntryCell {
inline constexpr int kCount = 21; // cells 0 to 20
inline constexpr int kRowNumber = 0;
inline constexpr int kSourceRecord = 1;
inline constexpr int kAddress = 2;
inline constexpr int kType = 3;
inline constexpr int kLookupOutcome = 4;
inline constexpr int kProgress = 5;
inline constexpr int kRetries = 8;
inline constexpr int kDomain = 9;
inline constexpr int kLookupDone = 10;
inline constexpr int kDetail = 11;
inline constexpr int kExchangers = 12;
inline constexpr int kVerifierStatus = 13;
inline constexpr int kResultCode = 15;

// Whether n numbers a cell (0 to 20).
constexpr bool isCell(qint64 n) { return n >= 0 && n < kCount; }
} // namespace EntryCell

// The row picture of an entry.
enum class EntryPicture : quint8 {
    None,                   // no picture
    Icon_Recipient_Generic, // not tested: a new entry, or one after a reset
    Icon_OK_Thick,          // valid or looks valid
    Icon_KO_Thick,          // bad or looks bad
    IconAlert,              // unable to test, or a connection error being retried
    Icon_Refresh,           // a retry notice came
};

// The picture that stands for a result code (cell 15) read back from a
// document: -2 and -1 Icon_KO_Thick, 1 and 2 Icon_OK_Thick, 3 IconAlert,
// anything else Icon_Recipient_Generic. A cancelled entry (isCancelledEntry,
// code 3) is read back with Icon_Recipient_Generic instead.
EntryPicture entryPictureForResultCode(qint64 code);

// The texts a run writes into an entry (cells 4, 5, 8, 10, 11, 12, 13 and
// 15, in that order), shared by the entries that hold the same texts and
// copied before one of them writes.
class EntryRunTexts : public QSharedData {
public:
    std::array<QString, 8> texts;

    // Whether every text is empty.
    bool isEmpty() const;
    // Whether both hold the very same strings (an equal text held in
    // another string does not count): what RepeatedTexts compares blocks by.
    bool sameStrings(const EntryRunTexts &other) const;
    size_t stringsHash() const;
};

// The 21 cell texts of an entry, shared between the list and its mirror.
// Copying a block copies its texts (each shared with the original) and
// shares the block of the run's texts.
class EntryCells : public QSharedData {
public:
    EntryCells() = default;
    EntryCells(const EntryCells &other);
    EntryCells &operator=(const EntryCells &) = delete;
    ~EntryCells() = default;

    // The text of cell index (0 to 20, unchecked).
    const QString &cell(int index) const;
    // Sets cell index (0 to 20, unchecked). An empty text written to a cell
    // whose array does not exist makes no array.
    void setCell(int index, const QString &text);
    // Lets the texts of the block that repeat from row to row (all but the
    // source record and the address) share an equal text that texts holds,
    // then the run's texts share an equal block (shareRunTexts).
    void shareTexts(RepeatedTexts &texts);
    // Lets the block of the run's texts be one that texts holds with the
    // same strings.
    void shareRunTexts(RepeatedTexts &texts);
    // The block of the run's texts (null while they are all empty).
    const EntryRunTexts *runTexts() const { return m_run.data(); }
    // Empties the cells a reset empties (the run's texts and cell 14): the
    // block of the run's texts is let go of, not copied and cleared.
    void clearResults();

private:
    std::array<QString, 4> m_address;                      // cells 1, 2, 3, 9
    QExplicitlySharedDataPointer<EntryRunTexts> m_run;     // cells 4, 5, 8, 10, 11, 12, 13, 15
    std::unique_ptr<std::array<QString, 9>> m_spare;       // cells 0, 6, 7, 14, 16 to 20
};

// The tag of cell 11 or 13 of an entry as it is kept: the text, or with
// the address marked, the text with its first occurrence of the row's
// address replaced by the mark.
struct EntryKeptTag {
    QString text;
    bool addressMarked = false;
};

// The tags of an entry: cells 11 and 13 directly, the other cells in an
// array made when one of them is set. Shared by the entries that hold the
// same tags (a tag kept with the address taken out is the same for every
// row a server answered alike) and copied before one of them writes.
class EntryTags : public QSharedData {
public:
    EntryTags() = default;
    EntryTags(const EntryTags &other);
    EntryTags &operator=(const EntryTags &) = delete;
    ~EntryTags() = default;

    EntryKeptTag detail; // cell 11
    EntryKeptTag server; // cell 13
    std::unique_ptr<std::array<QString, EntryCell::kCount>> others;

    // Whether no tag holds a text.
    bool isEmpty() const;
    // As EntryRunTexts: the very same strings and marks.
    bool sameStrings(const EntryTags &other) const;
    size_t stringsHash() const;
};

class QueueEntry {
public:
    QueueEntry() = default;
    QueueEntry(const QueueEntry &other) = default;
    QueueEntry &operator=(const QueueEntry &other) = default;
    QueueEntry(QueueEntry &&) noexcept = default;
    QueueEntry &operator=(QueueEntry &&) noexcept = default;
    ~QueueEntry() = default;

    // A new entry of the list: cell 1 the source record (Base64), cell 2 the
    // address, cell 3 its type, cell 9 its domain, every other cell empty, no
    // tags, the picture Icon_Recipient_Generic.
    static QueueEntry makeNew(const QString &sourceRecord, const QString &address, const QString &type,
                              const QString &domain);

    // The text of cell index: empty for a cell above 20; a negative index
    // throws OutOfBoundsException.
    QString cell(qint64 index) const;
    // Sets cell index; outside 0 to 20 throws OutOfBoundsException.
    void setCell(qint64 index, const QString &text);

    // The tag of cell index (empty when it has none; empty above 20); a
    // negative index throws OutOfBoundsException.
    QString tag(qint64 index) const;
    // Sets the tag of cell index; outside 0 to 20 throws OutOfBoundsException.
    void setTag(qint64 index, const QString &text);
    // The tag of cell index (0 to 20, unchecked) in up to three parts that,
    // joined, are tag(index), without making the joined text: a tag kept
    // with the row's address taken out is the text before the address, the
    // address and the text after it. The views are valid while the entry
    // is not changed.
    std::array<QStringView, 3> tagParts(int index) const;
    // The text of cell index (0 to 20, unchecked), without a copy.
    const QString &cellText(int index) const;

    EntryPicture picture() const { return m_picture; }
    void setPicture(EntryPicture picture) { m_picture = picture; }

    // Returns the entry to its first state: cells 4, 5, 8 and 10 to 15
    // empty, the tags of cells 11 and 13 empty, the picture
    // Icon_Recipient_Generic; cells 0 to 3 and 9 keep their texts.
    void reset();

    // Lets the entry's texts (cells and tags) share the equal texts that
    // texts holds, without changing any of them. A block of cell texts that
    // other entries or a mirror share is left alone.
    void shareTexts(RepeatedTexts &texts);
    // The same for the tag of cell index alone.
    void shareTag(qint64 index, RepeatedTexts &texts);
    // Lets the blocks of the run's texts and of the tags be ones that texts
    // holds with the same strings (after a write of a cell or a tag whose
    // text was shared first). A block of cell texts that other entries or a
    // mirror share is left alone.
    void shareBlocks(RepeatedTexts &texts);

    // The shared block of the cell texts (null while every cell is empty).
    const QSharedDataPointer<EntryCells> &cells() const { return m_cells; }
    // The shared block of the tags (null while no tag holds a text).
    const EntryTags *tags() const { return m_tags.data(); }

private:
    using KeptTag = EntryKeptTag;

    static void checkWritable(qint64 index);
    static void checkReadable(qint64 index);
    const QString &address() const;
    void keepTag(KeptTag &kept, const QString &text) const;
    QString keptTagText(const KeptTag &kept) const;
    // Puts the address back into marked tags (before the address changes).
    void unmarkTags();

    // Makes the tags this entry's own block (made when there is none).
    EntryTags &ownTags();
    // Lets go of a block of tags that holds no text.
    void dropEmptyTags();

    QSharedDataPointer<EntryCells> m_cells;
    QExplicitlySharedDataPointer<EntryTags> m_tags;
    EntryPicture m_picture = EntryPicture::None;
};

// An entry is moved to another place in memory by copying its bytes (it
// holds two shared pointers and a number, none of which points at the
// entry itself): the list puts a million entries in a new
// order that way (QueueListModel::entriesInOrder).
Q_DECLARE_TYPEINFO(QueueEntry, Q_RELOCATABLE_TYPE);

// Whether a stopped run marked the entry cancelled: result code "3" with the
// progress text "Cancelled" (cancelled: that text in the interface language,
// letter case ignored). Such an entry has no result: no counter counts it and
// it shows the untested picture, in the list and once read back from a
// document.
bool isCancelledEntry(const QueueEntry &entry, const QString &cancelled);
// The same with the catalogue's text, asked for only for an entry with code "3".
bool isCancelledEntry(const QueueEntry &entry);
