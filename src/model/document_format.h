#pragma once

// The document file (.cvq): the bytes on disk, for the writer and the reader.
//
// UTF-8 without a byte-order mark, one record a line, every line (the last
// one too) ended by LF; the reader takes CR LF, CR and LF alike and skips
// empty lines. A record is fields separated by Tab; field 1 is the key,
// matched without regard to letter case. In order:
//
//   FileVersion      "2"
//   WindowMaximized  "0"
//   WindowWidth, WindowHeight, WindowLeft, WindowTop   integers
//   ListTesting      "1" list mode, "0" single-address mode
//   EmailCount       the number of entries (on reading: tells a file cut short)
//   /emailAddress    one per entry: 21 pairs of cell text and cell tag
//   /log             one per line of the connection log
//
// Values. Server replies, DNS output and other outside text may hold a Tab,
// CR or LF, which would break a record. Such a value (and a value that
// starts with U+0001) is written as U+0001 followed by the Base64 of its
// UTF-8; every other value is written unchanged, so a file whose values
// hold none of these characters is exactly the plain format. The reader
// decodes what it finds so marked and takes everything else as it stands.
//
// A file cut short. The writer ends every record, the last one too, with a
// line end and writes the number of its entries in the header: a file of
// this version with the count whose last line has no line end ends in a
// cut record, which the reader does not read (a half entry would be a row
// whose cells, its result among them, are not those saved), and entries
// that the count promises and the file does not hold are missing. Files of
// other versions, and files without the count, are read whole as before.
//
// Both sides are free of widgets; the document window supplies the list,
// the log and the geometry, and applies what the reader returns.

#include "model/queue_entry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QIODevice;

namespace docfile {

inline constexpr int kFormatVersion = 2;
// Fields of an entry record: the key, then 21 pairs of cell text and tag.
inline constexpr int kEntryFieldCount = 1 + 2 * EntryCell::kCount;
// The mark that opens an encoded value.
inline constexpr char16_t kEncodedMark = u'\x01';

// The form a value is written in: unchanged, or marked and encoded when it
// holds a Tab, CR or LF or begins with the mark.
QString encodeValue(const QString &value);
// The value a field stands for: a marked field decoded, any other field (a
// marked one that is not valid Base64 of UTF-8 included) as it stands.
QString decodeValue(QStringView field);

// The number at the start of a text: optional blanks, an optional sign,
// decimal digits; a fraction is cut off (toward zero). 0 when the text does
// not begin with a number; clamped to the range of qint64.
qint64 leadingInteger(QStringView text);

// The connection log cut into its lines at every CR LF, CR and LF. A log
// ending with a line end gives a last, empty line; the empty log none.
QStringList logLines(const QString &log);

// What the header records carry.
struct DocumentHeader {
    qint64 width = 0;
    qint64 height = 0;
    qint64 left = 0;
    qint64 top = 0;
    bool listMode = true;
    qint64 entryCount = 0;
};

// Writes records to a device in large chunks. A write the device refuses
// is remembered: failed() tells, and nothing more is written afterwards.
class DocumentWriter {
public:
    // chunkBytes: what the writer gathers before handing it to the device
    // (the bytes written are the same whatever it is).
    static constexpr qsizetype kDefaultChunkBytes = qsizetype(1) << 20;
    explicit DocumentWriter(QIODevice &device, qsizetype chunkBytes = kDefaultChunkBytes);

    // The eight header records, in their order.
    void writeHeader(const DocumentHeader &header);
    // One /emailAddress record.
    void writeEntry(const QueueEntry &entry);
    // One /log record.
    void writeLogLine(const QString &line);
    // Hands what is buffered to the device; false when any write failed.
    bool flush();
    bool failed() const { return m_failed; }
    // The system's error number (errno) of the write the device refused; 0
    // when none failed or the system told no reason (a device may write
    // part of a chunk and fail without an error of its own: a disk that
    // fills up).
    int systemError() const { return m_systemError; }

    // The text of one entry's record, without its line end.
    static QString entryRecord(const QueueEntry &entry);

private:
    void writeRecord(const QString &record);
    // Appends one value in the form encodeValue gives it, as UTF-8.
    void appendValue(const QString &value);
    // The same for the value the parts make joined, after the byte lead
    // (none when 0).
    void appendParts(std::span<const QStringView> parts, char lead = 0);
    // Hands the buffer to the device once it holds a chunk.
    void flushWhenFull();

    QIODevice &m_device;
    const qsizetype m_chunkBytes;
    QByteArray m_buffer;
    bool m_failed = false;
    int m_systemError = 0;
};

// What a document file holds, as read.
struct DocumentContent {
    // The last FileVersion record's number; none when the file has no such
    // record (then it is not a document of ours).
    std::optional<qint64> version;
    // The size and page records as they stand after the last of each.
    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<bool> listMode;
    // The last WindowLeft and WindowTop (0 when missing).
    qint64 left = 0;
    qint64 top = 0;
    // The entries in file order, each checked (checkEntry), with the
    // picture of its result code.
    std::vector<QueueEntry> entries;
    // Entry records left out because their address is not acceptable.
    qint64 refusedEntries = 0;
    // The last EmailCount record's number; none when the file has none.
    std::optional<qint64> entryCount;
    // The entry records read (those left out included).
    qint64 entryRecords = 0;
    // The file's last record was cut (see above) and not read.
    bool lastRecordCut = false;
    // The log lines joined by LF.
    QString log;
};

// The entries that a file of this version with the count promises and does
// not hold (0 for other files, and when it holds as many or more).
qint64 missingEntries(const DocumentContent &content);
// Whether the file was cut short: entries are missing or its last record
// was cut.
bool isCutShort(const DocumentContent &content);

// Progress of a read: the index of the line just handled, the last line's
// index and the characters of the lines handled so far.
using ReadProgress = std::function<void(qint64 line, qint64 lastLine, qint64 charactersRead)>;

// Reads the text of a document file. progress, when given, is called after
// the lines that the progress display asks for: every line of a file of up
// to 10 lines, else the lines whose index is a multiple of a tenth of the
// last index (index 0 included).
DocumentContent readDocument(QStringView text, const ReadProgress &progress = {});
// The same on the file's bytes (UTF-8), without decoding the whole file
// first; the progress then counts bytes instead of characters.
DocumentContent readDocument(QByteArrayView utf8, const ReadProgress &progress = {});
// The same on what a device (a file open for reading) gives from its
// current position to its end, read a piece of chunkBytes at a time (0: a
// few megabytes) so that the file is never held whole in memory. The device
// is read twice: once to count the lines for the progress steps, then again
// from the same position. None when a read or the seek back failed.
std::optional<DocumentContent> readDocument(QIODevice &device, const ReadProgress &progress = {},
                                            qsizetype chunkBytes = 0);

// The reading of a document in two halves, for its opening on a thread of
// its own: the thread reads the device and hands its lines on in batches
// (readDocumentLines), the window makes the entries of each batch as it
// takes it (DocumentLines). Read in batches, a document reads as
// readDocument reads it.
struct LineSinks {
    // After the first pass over the device: its lines, and those of them
    // that may be entry records.
    std::function<void(qint64 lines, qint64 entryLines)> counted;
    // The next lines in file order, each followed by LF (a line holds no CR
    // or LF of its own).
    std::function<void(QByteArray &&lines)> lines;
    // Asked between the pieces read: true ends the read.
    std::function<bool()> stopRequested;
};
// Hands on the lines of what the device gives from its current position to
// its end, about batchBytes at a time. False when a read or the seek back
// failed, or the read was stopped.
bool readDocumentLines(QIODevice &device, const LineSinks &sinks, qsizetype batchBytes, qsizetype chunkBytes = 0);

// What the lines of a document mean, taken a batch at a time.
class DocumentLines {
public:
    // lines and entryLines as counted (LineSinks::counted); progress as
    // for readDocument; entry takes each entry in file order, checked
    // (checkEntry).
    DocumentLines(qint64 lines, qint64 entryLines, ReadProgress progress,
                  std::function<void(QueueEntry &&entry)> entry);
    ~DocumentLines();
    DocumentLines(const DocumentLines &) = delete;
    DocumentLines &operator=(const DocumentLines &) = delete;
    // The lines of one batch (as LineSinks::lines gives them).
    void read(QByteArrayView batch);
    // The rest of the document (its entries went to entry).
    DocumentContent takeContent();

private:
    class Reader;
    std::unique_ptr<Reader> m_reader;
};

// One entry record (its fields after the key) as an entry: cell n from field
// 2 + 2n, its tag from field 3 + 2n, missing fields empty, extra ones
// ignored; every cell gets a tag.
QueueEntry entryFromFields(const QList<QStringView> &fields);

// Checks an entry read from a file before it joins a list, so that nothing
// a crafted file holds reaches a lookup or a mail server unchecked: false
// when its address is not acceptable (the entry is then left out). Otherwise
// the domain (cell 9) is made the address's own domain; mail exchangers
// (cell 12) that are not all strict host names are cleared, and for a row
// without a final result the lookup is then marked not done (cells 4, 10
// cleared) so that a run looks them up again; a result code (cell 15) that
// is not one of "2", "1", "-1", "-2", "3" is cleared. The picture follows
// the result code.
bool checkEntry(QueueEntry &entry);

} // namespace docfile
