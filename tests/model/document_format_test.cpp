// The document file's bytes: the header, entry and log records as written,
// values with Tab, CR or LF encoded so they read back whole while plain
// values stay exactly as the format has them, the reader's tolerance (line
// ends, letter case, short and long records), its progress steps, and the
// check of entries that come from a file.

#include "model/document_format.h"

#include <QBuffer>

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

using docfile::DocumentContent;
using docfile::DocumentHeader;
using docfile::DocumentWriter;

// Writes the header, every entry and each line of the log through one DocumentWriter into an
// in-memory buffer and returns the bytes; chunkBytes sets how many bytes the writer hands the
// device at a time, so a test can compare small chunks against the default.
QByteArray written(const DocumentHeader &header, const std::vector<QueueEntry> &entries, const QString &log,
                   qsizetype chunkBytes = DocumentWriter::kDefaultChunkBytes)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    DocumentWriter writer(buffer, chunkBytes);
    writer.writeHeader(header);
    for (const QueueEntry &entry : entries)
        writer.writeEntry(entry);
    // docfile::logLines splits the log at CR LF, CR or LF, one /log record per line; a log that
    // ends with a line end gives a last empty line (see LogLinesKeepLeadingAndTrailingEmptyLines).
    for (const QString &line : docfile::logLines(log))
        writer.writeLogLine(line);
    // The writer holds bytes until a chunk fills, so only after flush does the buffer hold
    // everything; EXPECT and not ASSERT, because gtest's ASSERT macros can only be used in
    // functions that return void.
    EXPECT_TRUE(writer.flush());
    return buffer.data();
}

// Decodes the bytes as UTF-8 and uses the text overload of readDocument; invalid byte sequences
// become U+FFFD, as QString::fromUtf8 does.
DocumentContent read(const QByteArray &bytes)
{
    return docfile::readDocument(QString::fromUtf8(bytes));
}

QueueEntry verified(const QString &address, const QString &code, const QString &reply)
{
    QueueEntry entry = QueueEntry::makeNew(QStringLiteral("c291cmNl"), address, QStringLiteral("--"),
                                           address.mid(address.indexOf(u'@') + 1));
    entry.setCell(EntryCell::kLookupOutcome, QStringLiteral("Found"));
    entry.setCell(EntryCell::kProgress, QStringLiteral("Address is Valid"));
    entry.setCell(EntryCell::kLookupDone, QStringLiteral("Done"));
    entry.setCell(EntryCell::kExchangers, QStringLiteral("mx1.example.com,mx2.example.com"));
    entry.setCell(EntryCell::kResultCode, code);
    entry.setTag(EntryCell::kVerifierStatus, reply);
    entry.setTag(EntryCell::kDetail, QStringLiteral("OyBETlM="));
    return entry;
}

// Compares each of the kCount columns' cell and tag, naming the column in the message, so a
// mismatch points at the field that changed.
void expectSameEntry(const QueueEntry &a, const QueueEntry &b)
{
    for (int c = 0; c < EntryCell::kCount; ++c) {
        EXPECT_EQ(a.cell(c), b.cell(c)) << "cell " << c;
        EXPECT_EQ(a.tag(c), b.tag(c)) << "tag " << c;
    }
}

// With no entries and an unset count, the file is exactly eight keyed records in a fixed order,
// negative coordinates written with their sign and listMode as 1.
TEST(DocumentFormat, EmptyDocumentIsTheEightHeaderRecords)
{
    DocumentHeader header;
    header.width = 620;
    header.height = 700;
    header.left = -1200;
    header.top = -5;
    header.listMode = true;
    EXPECT_EQ(written(header, {}, QString()),
              QByteArray("FileVersion\t2\nWindowMaximized\t0\nWindowWidth\t620\nWindowHeight\t700\n"
                         "WindowLeft\t-1200\nWindowTop\t-5\nListTesting\t1\nEmailCount\t0\n"));
    // Reading the same bytes back gives each header value back, including the negative left and
    // top, with no entries and an empty log.
    const DocumentContent content = read(written(header, {}, QString()));
    EXPECT_EQ(content.version, 2);
    EXPECT_EQ(content.left, -1200);
    EXPECT_EQ(content.top, -5);
    EXPECT_EQ(content.width, 620);
    EXPECT_EQ(content.listMode, true);
    EXPECT_TRUE(content.entries.empty());
    EXPECT_TRUE(content.log.isEmpty());
}

TEST(DocumentFormat, PlainValuesAreWrittenUnchanged)
{
    // An empty entry is its key and 42 tabs, 43 fields: after the key each column has its cell at
    // field 1+2c and its tag at 2+2c, the layout the two lookups below rely on.
    EXPECT_EQ(DocumentWriter::entryRecord(QueueEntry()), QStringLiteral("/emailAddress") + QString(42, u'\t'));
    QueueEntry entry = verified(QStringLiteral("ann@example.com"), QStringLiteral("2"),
                                QStringLiteral("250 2.1.5 <ann@example.com>... Recipient ok"));
    const QString record = DocumentWriter::entryRecord(entry);
    const QStringList fields = record.split(u'\t');
    ASSERT_EQ(fields.size(), docfile::kEntryFieldCount);
    EXPECT_EQ(fields[1 + 2 * EntryCell::kAddress], QStringLiteral("ann@example.com"));
    EXPECT_EQ(fields[2 + 2 * EntryCell::kVerifierStatus], QStringLiteral("250 2.1.5 <ann@example.com>... Recipient ok"));
    // A reply with '<', '>', dots and spaces but no Tab, CR or LF needs no encoding, so no field
    // of the record carries the encoded mark.
    EXPECT_FALSE(record.contains(docfile::kEncodedMark));
}

// The writer's bytes of an entry or a log line are the UTF-8 of its record's
// text, whatever the values hold.
TEST(DocumentFormat, WrittenBytesAreTheRecordsText)
{
    // Covers the empty string, multi-byte and astral characters, CR LF, Tab, a value already
    // starting with the mark, a trailing LF, a lone surrogate, control characters and long values
    // with a late special character.
    const QStringList values = {
        QString(),
        QStringLiteral("plain ascii@example.com"),
        QStringLiteral("caf\u00E9 \u65E5\u672C \U0001F600"),
        QStringLiteral("250-first\r\n250 last"),
        QStringLiteral("a\tb"),
        QString(docfile::kEncodedMark) + QStringLiteral("marked"),
        QStringLiteral("ends with LF\n"),
        QString(QChar(0xD800)) + QStringLiteral(" lone surrogate"),
        QStringLiteral("\x7f\x02 control"),
        QStringLiteral("a long plain start, then caf\u00E9"),
        QStringLiteral("sixteen chars ok\tthen a tab"),
        QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz0123456789\r"),
    };
    QueueEntry entry;
    for (int c = 0; c < EntryCell::kCount; ++c) {
        // Cells take the values in turn and tags take them shifted by 3, so each value lands in a
        // cell and, in another column, in a tag.
        entry.setCell(c, values[c % values.size()]);
        entry.setTag(c, values[(c + 3) % values.size()]);
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    DocumentWriter writer(buffer);
    writer.writeEntry(entry);
    // The expected bytes come from the string functions entryRecord and encodeValue, so the
    // writer's chunked output must match the UTF-8 of the record text exactly, whatever toUtf8
    // makes of the lone surrogate on both sides.
    QByteArray expected = DocumentWriter::entryRecord(entry).toUtf8() + '\n';
    for (const QString &line : values) {
        writer.writeLogLine(line);
        // A log record is "/log", a Tab and the encoded line.
        expected += (QStringLiteral("/log\t") + docfile::encodeValue(line)).toUtf8() + '\n';
    }
    ASSERT_TRUE(writer.flush());
    EXPECT_EQ(buffer.data(), expected);
}

// A server's reply or a DNS answer that names the row's address is kept
// without it and written with it: the bytes are those of the record's text
// wherever the address stands in the reply and whatever the reply holds.
TEST(DocumentFormat, RepliesNamingTheAddressAreWrittenWhole)
{
    // The address stands at the start, middle or end of the reply, twice, next to CR LF or Tab,
    // after a leading control character, between two unpaired surrogate halves, and once with a
    // non-ASCII local part given as UTF-8 bytes.
    const struct {
        const char *address;
        const char16_t *reply;
    } cases[] = {
        {"ann@example.com", u"250 2.1.5 <ann@example.com>... Recipient ok"},
        {"ann@example.com", u"ann@example.com"},
        {"ann@example.com", u"ann@example.com is fine"},
        {"ann@example.com", u"550 unknown ann@example.com"},
        {"ann@example.com", u"550-<ann@example.com>\r\n550 no such user"},
        {"ann@example.com", u"550 <ann@example.com>\tand a tab"},
        {"ann@example.com", u"\x01ann@example.com starts with the mark"},
        {"ann@example.com", u"550 caf\u00E9 <ann@example.com> \u65E5\u672C"},
        {"ann@example.com", u"ann@example.com and again ann@example.com"},
        {"ann@example.com", u"\xD83D<ann@example.com>\xDE00 halves of a pair around it"},
        {"caf\xc3\xa9@example.com", u"250 <caf\u00E9@example.com> ok"},
    };
    for (const auto &c : cases) {
        const QString address = QString::fromUtf8(c.address);
        const QString reply = QString::fromUtf16(c.reply);
        QueueEntry entry = verified(address, QStringLiteral("2"), reply);
        // The detail tag repeats the reply after a prefix, so the address appears in two tags of
        // the same row.
        entry.setTag(EntryCell::kDetail, QStringLiteral("; MX of ") + reply);
        // tag() must give back the reply exactly as it was set, whatever the entry keeps inside.
        ASSERT_EQ(entry.tag(EntryCell::kVerifierStatus), reply);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        DocumentWriter writer(buffer);
        writer.writeEntry(entry);
        ASSERT_TRUE(writer.flush());
        // The bytes written for the row are the UTF-8 of its record text followed by one LF.
        EXPECT_EQ(buffer.data(), DocumentWriter::entryRecord(entry).toUtf8() + '\n') << qPrintable(reply);
        // Read back as the UTF-8 of the reply (a lone half of a pair has none).
        const QString readable = QString::fromUtf8(reply.toUtf8());
        const DocumentContent content = read(buffer.data());
        ASSERT_EQ(content.entries.size(), 1u) << qPrintable(reply);
        EXPECT_EQ(content.entries[0].tag(EntryCell::kVerifierStatus), readable);
        EXPECT_EQ(content.entries[0].tag(EntryCell::kDetail), QStringLiteral("; MX of ") + readable);
    }
}

// The writer hands its bytes to the device a chunk at a time: chunks that
// end inside a record, a value or a character write the same bytes as one.
TEST(DocumentFormat, TheBytesWrittenDoNotDependOnTheChunks)
{
    // The count matches the three entries written, so the file is not read as cut short.
    DocumentHeader header;
    header.entryCount = 3;
    const std::vector<QueueEntry> entries = {
        verified(QStringLiteral("a@example.com"), QStringLiteral("1"), QStringLiteral("250 ok")),
        verified(QStringLiteral("caf\u00E9@example.com"), QStringLiteral("3"), QStringLiteral("550 no\r\n550 such")),
        verified(QStringLiteral("b@example.com"), QStringLiteral("1"), QStringLiteral("tab\there")),
    };
    const QString log = QStringLiteral("first line\r\n\u65E5\u672C line\r\nlast");
    const QByteArray whole = written(header, entries, log);
    // Checks first that the reference bytes read back as three entries, so the chunk comparisons
    // run on a sound document.
    ASSERT_EQ(read(whole).entries.size(), entries.size());
    // Chunks of 1 byte split every multi-byte character (é, 日, 本) and every CR LF; 2 and 7 end at
    // odd places; 100 ends inside records.
    for (const qsizetype chunk : {1, 2, 7, 100})
        EXPECT_EQ(written(header, entries, log, chunk), whole) << "chunks of " << chunk;
}

TEST(DocumentFormat, ValuesWithTabOrLineEndsReadBackWhole)
{
    const QStringList values = {
        QStringLiteral("250-first line\r\n250-second\r\n250 last"),
        QStringLiteral("tab\there"),
        QStringLiteral("\nstarts with a line end"),
        QStringLiteral("ends with CR\r"),
        QString(docfile::kEncodedMark) + QStringLiteral("looks encoded"),
        QStringLiteral("caf\u00E9 \u65E5\u672C"),
        QString(),
    };
    // encodeValue must leave no Tab, CR or LF in the field, because those separate fields and
    // records; decodeValue must then restore the value, including a value that already begins with
    // the mark and the empty string.
    for (const QString &value : values) {
        const QString field = docfile::encodeValue(value);
        EXPECT_FALSE(field.contains(u'\t') || field.contains(u'\r') || field.contains(u'\n'));
        EXPECT_EQ(docfile::decodeValue(field), value);
    }
    // A mark not followed by Base64 is taken as it stands.
    EXPECT_EQ(docfile::decodeValue(QStringLiteral("\x01not base64!")), QStringLiteral("\x01not base64!"));

    // The result code "-2" with the multi-line reply, a progress cell holding a Tab and a log with
    // a Tab and an empty middle line all go through one write and read.
    QueueEntry entry = verified(QStringLiteral("bob@example.org"), QStringLiteral("-2"), values.first());
    entry.setCell(EntryCell::kProgress, QStringLiteral("Address\tis bad"));
    const DocumentContent content = read(written(DocumentHeader(), {entry}, QStringLiteral("a\tb\n\nc")));
    ASSERT_EQ(content.entries.size(), 1u);
    expectSameEntry(content.entries.front(), entry);
    EXPECT_EQ(content.log, QStringLiteral("a\tb\n\nc"));
}

// A marked value that is no Base64 (a damaged file) is taken as it stands:
// as the UTF-8 text it is, whichever reader reads it (found by fuzzing: the
// reader of bytes took it as Latin-1).
TEST(DocumentFormat, AMarkedValueThatIsNoBase64IsItsUtf8Text)
{
    // The first marked value is valid UTF-8 that is not Base64; the second holds the byte 0xAF,
    // which is not valid UTF-8, in the middle of Base64-like text; the expected log joins the two
    // lines with LF and shows that byte as U+FFFD.
    const QByteArray file = "FileVersion\t2\n/log\t\x01" "caf\xc3\xa9 \xe6\x97\xa5 no Base64\n"
                            "/log\t\x01MjIwIHJlY\xafR5DQo=\n";
    const QString expected = QString(docfile::kEncodedMark) + QStringLiteral("caf\u00E9 \u65E5 no Base64\n")
        + QString(docfile::kEncodedMark) + QStringLiteral("MjIwIHJlY\uFFFDR5DQo=");
    // The byte reader and the text reader must give the same log for the same file.
    EXPECT_EQ(docfile::readDocument(QByteArrayView(file)).log, expected);
    EXPECT_EQ(docfile::readDocument(QStringView(QString::fromUtf8(file))).log, expected);
}

TEST(DocumentFormat, LogLinesKeepLeadingAndTrailingEmptyLines)
{
    // An empty log yields no lines, so written() writes no /log record at all.
    EXPECT_TRUE(docfile::logLines(QString()).isEmpty());
    // CR LF, a lone CR and LF each end a line, and a final line end leaves a last empty line.
    EXPECT_EQ(docfile::logLines(QStringLiteral("a\r\nb\rc\n")), (QStringList{"a", "b", "c", ""}));
    // Leading empty lines, a trailing LF and a single line without a line end each survive a write
    // and a read.
    for (const QString &log : {QStringLiteral("\n\nfirst"), QStringLiteral("x\n"), QStringLiteral("only")}) {
        const DocumentContent content = read(written(DocumentHeader(), {}, log));
        EXPECT_EQ(content.log, log);
    }
}

TEST(DocumentFormat, ReaderToleratesLineEndsCaseAndRecordLength)
{
    const QByteArray lf = written(DocumentHeader(), {verified("a@b.com", "1", "250 ok")}, QStringLiteral("l1\nl2"));
    QByteArray crlf = lf;
    crlf.replace("\n", "\r\n");
    QByteArray cr = lf;
    cr.replace("\n", "\r");
    // The values compared below are already lower case, so lower-casing the file changes only the
    // keys, such as "FileVersion" to "fileversion".
    const QByteArray lower = lf.toLower();
    // Whatever the line ends, the log reads back with LF between its lines.
    for (const QByteArray &variant : {crlf, cr, lower}) {
        const DocumentContent content = read(variant);
        EXPECT_EQ(content.version, 2);
        ASSERT_EQ(content.entries.size(), 1u);
        EXPECT_EQ(content.log, QStringLiteral("l1\nl2"));
    }
    // Short records leave the rest empty, extra fields are ignored, other
    // keys and empty lines are skipped, EmailCount is not believed.
    const DocumentContent content =
        read("\n\nFileVersion\t2\nEmailCount\t99\nNonsense\tx\n/emailAddress\t1\tt0\tc3Jj\t\tc@d.org\n"
             "/EMAILADDRESS" + QByteArray(42, '\t') + "\textra\tmore\n");
    ASSERT_EQ(content.entries.size(), 1u); // the all-empty record has no address and is left out
    // The record left out for having no address is counted, not dropped silently.
    EXPECT_EQ(content.refusedEntries, 1);
    const QueueEntry &entry = content.entries.front();
    EXPECT_EQ(entry.cell(0), QStringLiteral("1"));
    EXPECT_EQ(entry.tag(0), QStringLiteral("t0"));
    EXPECT_EQ(entry.cell(EntryCell::kAddress), QStringLiteral("c@d.org"));
    EXPECT_EQ(entry.cell(EntryCell::kDomain), QStringLiteral("d.org"));
    // Column 20 lies beyond the five fields the record gave, so it reads empty.
    EXPECT_TRUE(entry.cell(20).isEmpty());
}

TEST(DocumentFormat, VersionAndNumbers)
{
    // Text with no FileVersion key, such as a bare list of addresses, leaves version unset, which
    // tells it apart from a document.
    EXPECT_FALSE(read("ann@example.com\nbob@example.org\n").version.has_value());
    // A version that is not a number reads as 0, not as missing; with two FileVersion records the
    // later one wins.
    EXPECT_EQ(read("FileVersion\tabc\n").version, 0);
    EXPECT_EQ(read("FileVersion\t1\nFileVersion\t2\n").version, 2);
    const struct {
        const char *text;
        qint64 value;
    } numbers[] = {{"42", 42}, {"-17", -17}, {" 7px", 7}, {"3.9", 3}, {"-3.9", -3}, {"", 0}, {"x1", 0},
                   {"99999999999999999999999", std::numeric_limits<qint64>::max()}};
    // leadingInteger skips leading spaces, stops at the first non-digit, so "3.9" gives 3 and
    // "-3.9" gives -3, yields 0 for empty text or a non-digit start, and clamps an overflowing
    // number to the qint64 maximum.
    for (const auto &n : numbers)
        EXPECT_EQ(docfile::leadingInteger(QString::fromLatin1(n.text)), n.value) << n.text;
    // Only "1" reads as list mode here; "yes" reads as false rather than unset, and a file without
    // the key leaves listMode unset.
    EXPECT_EQ(read("ListTesting\t0\n").listMode, false);
    EXPECT_EQ(read("ListTesting\t1\n").listMode, true);
    EXPECT_EQ(read("ListTesting\tyes\n").listMode, false);
    EXPECT_FALSE(read("FileVersion\t2\n").listMode.has_value());
}

TEST(DocumentFormat, ProgressSteps)
{
    // Builds `lines` lines of "x" joined by LF, the last without a line end, and records the line
    // number of each progress call.
    const auto steps = [](int lines) {
        QByteArray text;
        for (int i = 0; i < lines; ++i)
            text += "x\n";
        text.chop(1);
        QList<qint64> seen;
        docfile::readDocument(QString::fromLatin1(text), [&](qint64 line, qint64, qint64) { seen.append(line); });
        return seen;
    };
    // Up to 20 lines every line is reported; 25 lines are reported every 2 lines (0, 2, ... 24, 13
    // calls) and 101 lines every 10 (0, 10, ... 100, 11 calls), the last line included each time.
    EXPECT_EQ(steps(10).size(), 10);
    EXPECT_EQ(steps(20).size(), 20);
    QList<qint64> every2;
    for (qint64 i = 0; i <= 24; i += 2)
        every2.append(i);
    EXPECT_EQ(steps(25), every2);
    QList<qint64> every10;
    for (qint64 i = 0; i <= 100; i += 10)
        every10.append(i);
    EXPECT_EQ(steps(101), every10);
}

// Each case gives the cells read from a file, whether checkEntry keeps the row, the cells it must
// leave and the picture the row must then show.
TEST(DocumentFormat, EntriesFromAFileAreChecked)
{
    struct Case {
        const char *name;
        QString address, domain, exchangers, code, lookupDone;
        bool kept;
        QString expectDomain, expectExchangers, expectCode, expectLookupDone;
        EntryPicture picture;
    };
    const Case cases[] = {
        {"sound", "a@x.org", "x.org", "mx.x.org", "2", "Done", true, "x.org", "mx.x.org", "2", "Done",
         EntryPicture::Icon_OK_Thick},
        {"address with a line end", "a@x.org\r\nRCPT TO:<b@y.org>", "x.org", "", "", "", false, "", "", "", "",
         EntryPicture::None},
        {"not an address", "nobody", "", "", "", "", false, "", "", "", "", EntryPicture::None},
        {"domain not the address's", "a@x.org", "evil.example -t any", "", "", "", true, "x.org", "", "", "",
         EntryPicture::Icon_Recipient_Generic},
        {"exchanger that is no host name", "a@x.org", "x.org", "mx.x.org,`rm -rf`", "", "Done", true, "x.org", "",
         "", "", EntryPicture::Icon_Recipient_Generic},
        {"bad exchanger of a final row", "a@x.org", "x.org", "-mx.x.org", "-2", "Done", true, "x.org", "", "-2",
         "Done", EntryPicture::Icon_KO_Thick},
        {"unknown result code", "a@x.org", "x.org", "", "7", "", true, "x.org", "", "", "",
         EntryPicture::Icon_Recipient_Generic},
        {"unable to test", "a@x.org", "x.org", "", "3", "", true, "x.org", "", "3", "", EntryPicture::IconAlert},
        {"looks bad", "a@x.org", "x.org", "", "-1", "", true, "x.org", "", "-1", "", EntryPicture::Icon_KO_Thick},
    };
    // Per the table: an address with CR LF or without '@' refuses the row; a domain that is not
    // the address's is replaced by it; exchangers that are not host names are cleared, and Done
    // with them unless the row has a final code; code 7 is cleared; pictures follow the code (2
    // OK, -1 and -2 KO, 3 alert, otherwise generic).
    for (const Case &c : cases) {
        QueueEntry entry;
        entry.setCell(EntryCell::kAddress, c.address);
        entry.setCell(EntryCell::kDomain, c.domain);
        entry.setCell(EntryCell::kExchangers, c.exchangers);
        entry.setCell(EntryCell::kResultCode, c.code);
        entry.setCell(EntryCell::kLookupDone, c.lookupDone);
        // ASSERT, so a refused row that should have been kept does not go on to compare its cells.
        ASSERT_EQ(docfile::checkEntry(entry), c.kept) << c.name;
        if (!c.kept)
            continue;
        EXPECT_EQ(entry.cell(EntryCell::kDomain), c.expectDomain) << c.name;
        EXPECT_EQ(entry.cell(EntryCell::kExchangers), c.expectExchangers) << c.name;
        EXPECT_EQ(entry.cell(EntryCell::kResultCode), c.expectCode) << c.name;
        EXPECT_EQ(entry.cell(EntryCell::kLookupDone), c.expectLookupDone) << c.name;
        EXPECT_EQ(entry.picture(), c.picture) << c.name;
    }
}

// A device that gives its bytes and then fails, or that cannot go back to
// its start.
class TroubledDevice : public QIODevice {
public:
    // Opened Unbuffered so QIODevice asks readData for every read and the failure comes at exactly
    // the byte given.
    TroubledDevice(QByteArray bytes, qint64 failAfter, bool sequential)
        : m_bytes(std::move(bytes)), m_failAfter(failAfter), m_sequential(sequential)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return m_sequential; }
    // A sequential device refuses every seek; otherwise the base class moves pos() and m_at
    // follows it.
    bool seek(qint64 position) override
    {
        if (m_sequential || !QIODevice::seek(position))
            return false;
        m_at = position;
        return true;
    }

protected:
    // With failAfter below 0 the device never fails. Otherwise reads are cut short at failAfter
    // and the next read returns -1: with failAfter 10 and reads of 16, the first read gives 10
    // bytes and the second fails; with 0 the first read fails.
    qint64 readData(char *data, qint64 most) override
    {
        if (m_failAfter >= 0 && m_at >= m_failAfter)
            return -1;
        qint64 n = std::min<qint64>(most, m_bytes.size() - m_at);
        if (m_failAfter >= 0)
            n = std::min(n, m_failAfter - m_at);
        std::memcpy(data, m_bytes.constData() + m_at, size_t(n));
        m_at += n;
        return n;
    }
    // Read-only: any write fails.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_failAfter;
    bool m_sequential;
    // Offset of the next byte readData hands out.
    qint64 m_at = 0;
};

// The content of a device read together with every progress call, stored as (line, last, read).
struct ReadWithProgress {
    DocumentContent content;
    QList<QList<qint64>> progress;
};

// Wraps the device overload of readDocument, recording each progress call in order; a failed read
// (nullopt) is passed on as nullopt.
std::optional<ReadWithProgress> readFromDevice(QIODevice &device, qsizetype chunkBytes)
{
    ReadWithProgress result;
    auto read = docfile::readDocument(
        device, [&](qint64 line, qint64 last, qint64 read) { result.progress.append({line, last, read}); },
        chunkBytes);
    if (!read)
        return std::nullopt;
    result.content = std::move(*read);
    return result;
}

// Compares every header value, the counts, the cut flag, the log and each entry's picture, cells
// and tags; ASSERT on the sizes before indexing b.entries.
void expectSameContent(const DocumentContent &a, const DocumentContent &b, const std::string &what)
{
    EXPECT_EQ(a.version, b.version) << what;
    EXPECT_EQ(a.width, b.width) << what;
    EXPECT_EQ(a.height, b.height) << what;
    EXPECT_EQ(a.listMode, b.listMode) << what;
    EXPECT_EQ(a.left, b.left) << what;
    EXPECT_EQ(a.top, b.top) << what;
    EXPECT_EQ(a.refusedEntries, b.refusedEntries) << what;
    EXPECT_EQ(a.entryCount, b.entryCount) << what;
    EXPECT_EQ(a.entryRecords, b.entryRecords) << what;
    EXPECT_EQ(a.lastRecordCut, b.lastRecordCut) << what;
    EXPECT_EQ(a.log, b.log) << what;
    ASSERT_EQ(a.entries.size(), b.entries.size()) << what;
    for (size_t i = 0; i < a.entries.size(); ++i) {
        EXPECT_EQ(a.entries[i].picture(), b.entries[i].picture()) << what << " row " << i;
        for (int c = 0; c < EntryCell::kCount; ++c) {
            EXPECT_EQ(a.entries[i].cell(c), b.entries[i].cell(c)) << what << " row " << i << " cell " << c;
            EXPECT_EQ(a.entries[i].tag(c), b.entries[i].tag(c)) << what << " row " << i << " tag " << c;
        }
    }
}

// A document with every kind of record: the header, entries of every result
// class with every cell and tag filled, values that must be encoded,
// characters of several bytes, an entry without an address, a short record,
// other keys, empty lines and a log whose first line is empty.
QByteArray everyKindOfRecord()
{
    // listMode false is written as 0, so its reading back as false is checked below.
    DocumentHeader header;
    header.width = 900;
    header.height = 640;
    header.left = -30;
    header.top = 120;
    header.listMode = false;
    std::vector<QueueEntry> entries;
    // Twelve rows cycle through six codes, including the empty one, and three domains; each fourth
    // reply holds CR LF and a Tab and so must be encoded.
    const QStringList codes = {"2", "1", "-1", "-2", "3", ""};
    for (int i = 0; i < 12; ++i) {
        QueueEntry entry = verified(QStringLiteral("user%1@d%2.example").arg(i).arg(i % 3), codes[i % 6],
                                    i % 4 == 0 ? QStringLiteral("250-first\r\n250 second\tand a tab")
                                               : QStringLiteral("250 2.1.5 Ok"));
        // Address, domain, exchangers and result code are left as verified() set them, because
        // these are the cells checkEntry is shown to refuse or rewrite, and invented text there
        // would change the rows read back.
        for (int c = 0; c < EntryCell::kCount; ++c) {
            if (c != EntryCell::kAddress && c != EntryCell::kDomain && c != EntryCell::kExchangers
                && c != EntryCell::kResultCode && entry.cell(c).isEmpty())
                entry.setCell(c, QStringLiteral("cell %1 of \u00E9l\u00E8ve %2").arg(c).arg(i));
            // Odd columns get a tag with an LF, which must be encoded, even ones a multi-byte
            // character.
            if (entry.tag(c).isEmpty())
                entry.setTag(c, c % 2 ? QStringLiteral("tag\n%1").arg(c) : QStringLiteral("tag %1 \u65E5").arg(c));
        }
        entries.push_back(entry);
    }
    QByteArray bytes = written(header, entries, QStringLiteral("\nsecond line\n\n250-a\t250-b\nlast"));
    bytes += "/emailAddress" + QByteArray(42, '\t') + "\n"; // no address: left out
    // Adds an unknown key with extra fields, empty lines, a lower-case key and a short record
    // whose address is cell 2 and cell 0 is "7"; it becomes the 13th entry.
    bytes += "\n\nSomethingElse\tx\ty\n/emailaddress\t7\t\tc3Jj\t\tshort@record.example\n";
    return bytes;
}

TEST(DocumentFormat, ADeviceReadInPiecesReadsAsTheWholeText)
{
    const QByteArray lf = everyKindOfRecord();
    QByteArray crlf = lf;
    crlf.replace("\n", "\r\n");
    QByteArray cr = lf;
    cr.replace("\n", "\r");
    QByteArray mixed = lf;
    // Counts the LFs as n: the first stays LF, the second becomes CR LF (skipping the two bytes),
    // the third a lone CR, and so on, so all three line ends alternate.
    for (qsizetype i = 0, n = 0; (i = mixed.indexOf('\n', i)) >= 0; ++n) {
        if (n % 3 == 1) {
            mixed.replace(i, 1, "\r\n");
            i += 2;
        } else if (n % 3 == 2) {
            mixed[i++] = '\r';
        } else {
            ++i;
        }
    }
    const struct {
        const char *name;
        QByteArray bytes;
    } variants[] = {{"LF", lf}, {"CR LF", crlf}, {"CR", cr}, {"mixed", mixed}, {"no end", lf.chopped(1)},
                    {"empty", QByteArray()}};
    for (const auto &variant : variants) {
        QList<QList<qint64>> wholeProgress;
        // The read of the whole byte view of each variant is the reference the device reads must
        // match.
        const DocumentContent whole = docfile::readDocument(
            QByteArrayView(variant.bytes),
            [&](qint64 line, qint64 last, qint64 read) { wholeProgress.append({line, last, read}); });
        // Pieces of one byte put every CR LF across two pieces once.
        for (const qsizetype chunk : {1, 2, 3, 7, 64, 0}) {
            const std::string what = std::string(variant.name) + ", pieces of " + std::to_string(chunk);
            QBuffer device;
            device.setData(variant.bytes);
            device.open(QIODevice::ReadOnly);
            // A device read in pieces must give the same content and the same progress triples, in
            // the same order, as the whole read.
            const std::optional<ReadWithProgress> read = readFromDevice(device, chunk);
            ASSERT_TRUE(read.has_value()) << what;
            expectSameContent(read->content, whole, what);
            EXPECT_EQ(read->progress, wholeProgress) << what;
        }
    }
    // And what was written is what is read.
    const DocumentContent content = read(lf);
    // Twelve written entries plus the short record; the record without an address is refused.
    ASSERT_EQ(content.entries.size(), 13u);
    EXPECT_EQ(content.refusedEntries, 1);
    EXPECT_EQ(content.version, 2);
    EXPECT_EQ(content.left, -30);
    EXPECT_EQ(content.listMode, false);
    // Row 4 has i % 4 == 0, so its multi-line reply comes back whole; its code codes[4] is "3",
    // hence the alert picture, while row 5's empty code gives the generic one.
    EXPECT_EQ(content.entries[4].tag(EntryCell::kVerifierStatus), QStringLiteral("250-first\r\n250 second\tand a tab"));
    EXPECT_EQ(content.entries[4].picture(), EntryPicture::IconAlert);
    EXPECT_EQ(content.entries[5].picture(), EntryPicture::Icon_Recipient_Generic);
    EXPECT_EQ(content.entries[7].cell(6), QStringLiteral("cell 6 of \u00E9l\u00E8ve 7"));
    // Tag 20 is even and holds a multi-byte character; tag 19 is odd and holds an LF, both read
    // back whole.
    EXPECT_EQ(content.entries[7].tag(20), QStringLiteral("tag 20 \u65E5"));
    EXPECT_EQ(content.entries[7].tag(19), QStringLiteral("tag\n19"));
    // Row 12 is the short record: cell 0 is "7" and its domain comes from the address.
    EXPECT_EQ(content.entries[12].cell(0), QStringLiteral("7"));
    EXPECT_EQ(content.entries[12].cell(EntryCell::kDomain), QStringLiteral("record.example"));
    EXPECT_EQ(content.log, QStringLiteral("\nsecond line\n\n250-a\t250-b\nlast"));
}

// A file cut short (a copy or a download that ended early) is told apart
// from a whole one: the entries its count promises and it does not hold are
// missing, and its last record, which has no line end, was cut and is not
// read, so that no half entry becomes a row. Whatever the reading (the whole
// text, its bytes, a device in pieces), the same. Files of another version
// and files without the count are read as before, a last line without its
// line end included; so are files that hold more entries than their count.
TEST(DocumentFormat, AFileCutShortIsToldApart)
{
    std::vector<QueueEntry> entries;
    // 22 rows, u10 to u31, each with a final code "-2" and a reply naming the address.
    for (int i = 10; i < 32; ++i)
        entries.push_back(verified(QStringLiteral("u%1@example.com").arg(i), QStringLiteral("-2"),
                                   QStringLiteral("550 5.1.1 <u%1@example.com> unknown").arg(i)));
    DocumentHeader header;
    // The count is written as "EmailCount\t22", the text the variants below replace or remove.
    header.entryCount = qint64(entries.size());
    const QByteArray whole = written(header, entries, QStringLiteral("first\nsecond"));
    // Where each entry's record ends (its line end).
    QList<qsizetype> ends;
    // Each search finds an entry record's start just after a line end; ends[i] is the LF that ends
    // row i+1, so ends[14] ends row 15.
    for (qsizetype at = whole.indexOf("\n/emailAddress"); at >= 0; at = whole.indexOf("\n/emailAddress", at + 1))
        ends.append(whole.indexOf('\n', at + 1));
    ASSERT_EQ(ends.size(), 22);
    // Halfway between the LFs ending rows 15 and 16 lies inside row 16's record.
    const qsizetype inRow16 = (ends[14] + ends[15]) / 2;
    // A version-1 file, a file with no count and a file promising 20 while holding 22 must all be
    // read as before.
    QByteArray version1 = whole;
    version1.replace("FileVersion\t2\n", "FileVersion\t1\n");
    QByteArray noCount = whole;
    noCount.replace("EmailCount\t22\n", "");
    QByteArray moreThanCounted = whole;
    moreThanCounted.replace("EmailCount\t22\n", "EmailCount\t20\n");
    const struct {
        const char *name;
        QByteArray bytes;
        size_t entries;
        qint64 missing;
        bool cut;
    } cases[] = {
        {"whole", whole, 22, 0, false},
        {"after row 15", whole.left(ends[14] + 1), 15, 7, false},
        {"in the middle of row 16", whole.left(inRow16), 15, 7, true},
        {"in the line end's place of row 16", whole.left(ends[15]), 15, 7, true},
        {"in the last log line", whole.chopped(3), 22, 0, true},
        {"version 1, in row 16", version1.left(inRow16), 16, 0, false},
        {"no count, in row 16", noCount.left(inRow16), 16, 0, false},
        {"more entries than counted", moreThanCounted, 22, 0, false},
    };
    // The whole read is the reference for the entries read in each case.
    const DocumentContent saved = docfile::readDocument(QByteArrayView(whole));
    for (const auto &c : cases) {
        const DocumentContent content = docfile::readDocument(QByteArrayView(c.bytes));
        EXPECT_EQ(content.entries.size(), c.entries) << c.name;
        // Missing is the promised count minus the entries read: 22 - 15 = 7 when cut in row 16; 0
        // when the count is absent or smaller than the entries held.
        EXPECT_EQ(docfile::missingEntries(content), c.missing) << c.name;
        EXPECT_EQ(content.lastRecordCut, c.cut) << c.name;
        // A file is cut short when its last record was cut or entries are missing.
        EXPECT_EQ(docfile::isCutShort(content), c.cut || c.missing > 0) << c.name;
        // The entries read whole are those written.
        for (size_t i = 0; i < std::min<size_t>(content.entries.size(), 15); ++i)
            expectSameEntry(content.entries[i], saved.entries[i]);
        // The text reader and the device read in pieces of 7 bytes, with no progress callback,
        // must agree with the byte reader in each case.
        expectSameContent(read(c.bytes), content, std::string(c.name) + ", as text");
        QBuffer device;
        device.setData(c.bytes);
        device.open(QIODevice::ReadOnly);
        const std::optional<DocumentContent> pieces = docfile::readDocument(device, {}, 7);
        ASSERT_TRUE(pieces.has_value()) << c.name;
        expectSameContent(*pieces, content, std::string(c.name) + ", in pieces");
    }
}

// A document read in halves, its lines handed on in batches by one side
// and made into entries by the other, reads as the whole read: the same
// entries in file order, the same log, header values and refusals, the same
// progress steps, whatever the sizes of the batches and of the pieces read.
// A stop between pieces ends the read.
TEST(DocumentFormat, ADocumentReadInBatchesOfLinesReadsAsTheWholeRead)
{
    DocumentHeader header;
    header.width = 700;
    std::vector<QueueEntry> entries;
    for (int i = 0; i < 40; ++i)
        entries.push_back(verified(QStringLiteral("u%1@example.com").arg(i), QStringLiteral("2"),
                                   QStringLiteral("250 <u%1@example.com>\r\nok").arg(i)));
    // Appends an entry record with no address and a CR LF ending, a bare CR (an empty line) and a
    // last /log line with no line end.
    QByteArray bytes = written(header, entries, QStringLiteral("a\n\nb"));
    bytes += "/emailAddress\t\t\tnot an address\r\n\r/log\tlast";
    using Step = std::array<qint64, 3>;
    std::vector<Step> wholeSteps;
    // The whole read's progress steps and entries are the reference for every batch and piece
    // size.
    const DocumentContent whole = docfile::readDocument(
        QByteArrayView(bytes), [&](qint64 line, qint64 last, qint64 read) { wholeSteps.push_back({line, last, read}); });
    ASSERT_EQ(whole.entries.size(), entries.size());

    // From 1-byte batches, as small as possible, up to 1 MiB, larger than the document, which must
    // arrive as one batch.
    for (const qsizetype batchBytes : {1, 100, 5000, 1 << 20}) {
        for (const qsizetype chunk : {7, 4096}) {
            QBuffer device(&bytes);
            device.open(QIODevice::ReadOnly);
            std::unique_ptr<docfile::DocumentLines> reader;
            std::vector<QueueEntry> handed;
            std::vector<Step> steps;
            int batches = 0;
            docfile::LineSinks sinks;
            // The counts arrive before any lines and the DocumentLines is built from them here, so
            // a batch arriving first would find no reader, as the ASSERT in the lines sink checks.
            sinks.counted = [&](qint64 lines, qint64 entryLines) {
                reader = std::make_unique<docfile::DocumentLines>(
                    lines, entryLines, [&](qint64 line, qint64 last, qint64 read) { steps.push_back({line, last, read}); },
                    [&](QueueEntry &&entry) { handed.push_back(std::move(entry)); });
            };
            sinks.lines = [&](QByteArray &&lines) {
                ASSERT_TRUE(reader);
                // Each batch holds whole lines only and ends with LF, even though the file's last
                // line has none.
                EXPECT_TRUE(lines.endsWith('\n'));
                ++batches;
                reader->read(lines);
            };
            ASSERT_TRUE(docfile::readDocumentLines(device, sinks, batchBytes, chunk));
            ASSERT_TRUE(reader);
            // Entries went to the handing callback, so the content taken holds none; only the rest
            // of what it holds is compared with the whole read.
            const DocumentContent content = reader->takeContent();
            const std::string what = "batches of " + std::to_string(batchBytes) + ", pieces of " + std::to_string(chunk);
            EXPECT_EQ(batchBytes == 1 << 20, batches == 1) << what;
            EXPECT_TRUE(content.entries.empty()) << what;
            EXPECT_EQ(content.refusedEntries, whole.refusedEntries) << what;
            EXPECT_EQ(content.entryRecords, whole.entryRecords) << what;
            EXPECT_EQ(content.lastRecordCut, whole.lastRecordCut) << what;
            EXPECT_EQ(content.log, whole.log) << what;
            EXPECT_EQ(content.version, whole.version) << what;
            EXPECT_EQ(content.width, whole.width) << what;
            EXPECT_EQ(steps, wholeSteps) << what;
            // The entries handed on must be the whole read's, in file order.
            ASSERT_EQ(handed.size(), whole.entries.size()) << what;
            for (size_t i = 0; i < handed.size(); ++i)
                expectSameEntry(handed[i], whole.entries[i]);
        }
    }

    // Asked to stop after the first pieces: the read ends, with no batch.
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    int asked = 0;
    int batches = 0;
    docfile::LineSinks sinks;
    sinks.lines = [&](QByteArray &&) { ++batches; };
    // Stop is requested from the fourth call on; readDocumentLines then returns false and the
    // lines sink is never called.
    sinks.stopRequested = [&] { return ++asked > 3; };
    EXPECT_FALSE(docfile::readDocumentLines(device, sinks, 100, 64));
    EXPECT_EQ(batches, 0);
}

TEST(DocumentFormat, AFailedReadOrNoWayBackIsNoDocument)
{
    const QByteArray bytes = everyKindOfRecord();
    // A failure at the first byte, early on, halfway or at the last byte: each gives no document,
    // not the part read before it.
    for (const qint64 failAfter : {qint64(0), qint64(10), bytes.size() / 2, bytes.size() - 1}) {
        TroubledDevice device(bytes, failAfter, false);
        EXPECT_FALSE(docfile::readDocument(device, {}, 16).has_value()) << failAfter;
    }
    // A sequential device is refused even when every byte of it can be read.
    TroubledDevice sequential(bytes, -1, true);
    EXPECT_FALSE(docfile::readDocument(sequential, {}, 16).has_value());
    TroubledDevice sound(bytes, -1, false);
    const std::optional<DocumentContent> content = docfile::readDocument(sound, {}, 16);
    ASSERT_TRUE(content.has_value());
    // The same bytes on a sound seekable device give the 13 entries everyKindOfRecord holds.
    EXPECT_EQ(content->entries.size(), 13u);
}

// Texts that repeat from row to row are shared between the rows that hold
// them; every row still reads back its own texts, also in fields whose
// texts stop repeating, or start to, after many rows.
TEST(DocumentFormat, RepeatedTextsAreSharedAndReadBackRight)
{
    std::vector<QueueEntry> entries;
    const int rows = 6000;
    for (int i = 0; i < rows; ++i) {
        // Domains cycle over five and codes over three, so the domain, exchangers and code texts
        // repeat across the 6000 rows.
        QueueEntry entry = verified(QStringLiteral("u%1@d%2.example").arg(i).arg(i % 5),
                                    QStringList{"2", "-2", "3"}[i % 3], QStringLiteral("250 <u%1> ok").arg(i));
        entry.setCell(EntryCell::kType, i % 2 ? QStringLiteral("--") : QStringLiteral("Commercial"));
        // Unique for the first rows, then a few texts over and over.
        entry.setCell(EntryCell::kDetail, i < 3000 ? QStringLiteral("detail %1").arg(i)
                                                   : QStringLiteral("detail %1").arg(i % 4));
        // A few texts first, then each row its own.
        entry.setCell(EntryCell::kRetries, i < 3000 ? QString::number(i % 3) : QString::number(i));
        entry.setTag(EntryCell::kDetail, QStringLiteral("reply of d%1 \u00E9").arg(i % 5));
        entries.push_back(entry);
    }
    QBuffer device;
    device.setData(written(DocumentHeader(), entries, QString()));
    device.open(QIODevice::ReadOnly);
    const std::optional<DocumentContent> content = docfile::readDocument(device);
    ASSERT_TRUE(content.has_value());
    ASSERT_EQ(content->entries.size(), size_t(rows));
    // ASSERT, so the first row that reads back wrong stops the test instead of printing thousands
    // of failures.
    for (int i = 0; i < rows; ++i) {
        for (int c = 0; c < EntryCell::kCount; ++c) {
            ASSERT_EQ(content->entries[size_t(i)].cell(c), entries[size_t(i)].cell(c)) << "row " << i << " cell " << c;
            ASSERT_EQ(content->entries[size_t(i)].tag(c), entries[size_t(i)].tag(c)) << "row " << i << " tag " << c;
        }
    }
    // Equal constData pointers mean the two QStrings share one buffer through Qt's implicit
    // sharing, not merely equal text.
    const auto shared = [&](int a, int b, int cell) {
        return content->entries[size_t(a)].cell(cell).constData() == content->entries[size_t(b)].cell(cell).constData();
    };
    // Rows 1 and 5999 are both odd, so both type cells are "--"; rows 0 and 5997 both have i % 3
    // == 0, so both codes are "2"; every row has the same exchangers.
    EXPECT_TRUE(shared(1, 5999, EntryCell::kType));
    EXPECT_TRUE(shared(0, 5997, EntryCell::kResultCode));
    EXPECT_TRUE(shared(0, 5995, EntryCell::kExchangers));
    // Rows 2 and 5997 both have i % 5 == 2, so their detail tags hold the same text.
    EXPECT_TRUE(content->entries[2].tag(EntryCell::kDetail).constData()
                == content->entries[5997].tag(EntryCell::kDetail).constData());
    // Each row's address is its own text, so two rows never share it.
    EXPECT_FALSE(shared(0, 1, EntryCell::kAddress));
}

} // namespace
