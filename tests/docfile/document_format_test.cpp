// The document file's bytes: the header, entry and log records as written,
// values with Tab, CR or LF encoded so they read back whole while plain
// values stay exactly as the format has them, the reader's tolerance (line
// ends, letter case, short and long records), its progress steps, and the
// check of entries that come from a file.

#include "docfile/document_format.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

using docfile::DocumentContent;
using docfile::DocumentHeader;
using docfile::DocumentWriter;

// Builds the file's bytes the way a save does: the header first, then one record per entry, then
// the log split by logLines into one record per line, all into an in-memory buffer. flush must
// report success, or the test fails here before any bytes are compared.
QByteArray written(const DocumentHeader &header, const std::vector<QueueEntry> &entries, const QString &log)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    DocumentWriter writer(buffer);
    writer.writeHeader(header);
    for (const QueueEntry &entry : entries)
        writer.writeEntry(entry);
    for (const QString &line : docfile::logLines(log))
        writer.writeLogLine(line);
    EXPECT_TRUE(writer.flush());
    return buffer.data();
}

// Decodes the bytes as UTF-8 and reads them through the QString overload of readDocument, so every
// test below goes through that one reader.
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

// Compares the cell and the tag at every index below kCount, naming the failing index, so a value
// lost in only one slot still shows up.
void expectSameEntry(const QueueEntry &a, const QueueEntry &b)
{
    for (int c = 0; c < EntryCell::kCount; ++c) {
        EXPECT_EQ(a.cell(c), b.cell(c)) << "cell " << c;
        EXPECT_EQ(a.tag(c), b.tag(c)) << "tag " << c;
    }
}

TEST(DocumentFormat, EmptyDocumentIsTheEightHeaderRecords)
{
    DocumentHeader header;
    header.width = 620;
    header.height = 700;
    header.left = -1200;
    header.top = -5;
    header.listMode = true;
    // The records come in a fixed order, with Tab between key and value and LF after each one.
    // Booleans are written as 0 or 1, negative positions keep their sign, and EmailCount is 0 with
    // no entries.
    EXPECT_EQ(written(header, {}, QString()),
              QByteArray("FileVersion\t2\nWindowMaximized\t0\nWindowWidth\t620\nWindowHeight\t700\n"
                         "WindowLeft\t-1200\nWindowTop\t-5\nListTesting\t1\nEmailCount\t0\n"));
    // Reading the same bytes back restores each header value, including the negative ones; with no
    // entry or log records the entries and the log stay empty.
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
    // An empty entry is the key followed by 42 Tabs, so each of its value fields is present but
    // empty.
    EXPECT_EQ(DocumentWriter::entryRecord(QueueEntry()), QStringLiteral("/emailAddress") + QString(42, u'\t'));
    QueueEntry entry = verified(QStringLiteral("ann@example.com"), QStringLiteral("2"),
                                QStringLiteral("250 2.1.5 <ann@example.com>... Recipient ok"));
    const QString record = DocumentWriter::entryRecord(entry);
    // Splitting on Tab is only sound because plain values contain no Tab; the field count must
    // equal kEntryFieldCount.
    const QStringList fields = record.split(u'\t');
    ASSERT_EQ(fields.size(), docfile::kEntryFieldCount);
    // Field 0 is the key, cell c sits at field 1 + 2c and its tag at 2 + 2c.
    EXPECT_EQ(fields[1 + 2 * EntryCell::kAddress], QStringLiteral("ann@example.com"));
    EXPECT_EQ(fields[2 + 2 * EntryCell::kVerifierStatus], QStringLiteral("250 2.1.5 <ann@example.com>... Recipient ok"));
    // A value with no Tab, CR or LF is written without the encoded mark, so existing readers see
    // it exactly as before.
    EXPECT_FALSE(record.contains(docfile::kEncodedMark));
}

TEST(DocumentFormat, ValuesWithTabOrLineEndsReadBackWhole)
{
    // Covers a multi-line reply, a Tab, leading and trailing line ends, a value that already
    // begins with the mark (it must be encoded too, or decoding would misread it), non-ASCII text
    // and the empty string.
    const QStringList values = {
        QStringLiteral("250-first line\r\n250-second\r\n250 last"),
        QStringLiteral("tab\there"),
        QStringLiteral("\nstarts with a line end"),
        QStringLiteral("ends with CR\r"),
        QString(docfile::kEncodedMark) + QStringLiteral("looks encoded"),
        QStringLiteral("caf\u00E9 \u65E5\u672C"),
        QString(),
    };
    for (const QString &value : values) {
        const QString field = docfile::encodeValue(value);
        // After encoding, none of the three separator characters may remain, or the record or line
        // split would cut the value.
        EXPECT_FALSE(field.contains(u'\t') || field.contains(u'\r') || field.contains(u'\n'));
        EXPECT_EQ(docfile::decodeValue(field), value);
    }
    // A mark not followed by Base64 is taken as it stands.
    EXPECT_EQ(docfile::decodeValue(QStringLiteral("\x01not base64!")), QStringLiteral("\x01not base64!"));

    // Puts the multi-line reply into a tag and a Tab into a cell, and uses a log with a Tab and an
    // empty middle line, to check the same round trip through whole records.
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
    // Two log records whose values start with the mark but are not valid Base64; the second
    // contains a byte that is not valid UTF-8.
    const QByteArray file = "FileVersion\t2\n/log\t\x01" "caf\xc3\xa9 \xe6\x97\xa5 no Base64\n"
                            "/log\t\x01MjIwIHJlY\xafR5DQo=\n";
    // Both values are kept with their mark and joined by LF, and the invalid byte becomes U+FFFD.
    const QString expected = QString(docfile::kEncodedMark) + QStringLiteral("caf\u00E9 \u65E5 no Base64\n")
        + QString(docfile::kEncodedMark) + QStringLiteral("MjIwIHJlY\uFFFDR5DQo=");
    // The byte-view and the string-view readers must agree on the same file.
    EXPECT_EQ(docfile::readDocument(QByteArrayView(file)).log, expected);
    EXPECT_EQ(docfile::readDocument(QStringView(QString::fromUtf8(file))).log, expected);
}

TEST(DocumentFormat, LogLinesKeepLeadingAndTrailingEmptyLines)
{
    // An empty log gives no lines at all, not one empty line.
    EXPECT_TRUE(docfile::logLines(QString()).isEmpty());
    // CRLF, a lone CR and LF each end a line, and a final line end leaves a trailing empty string:
    // "a\r\nb\rc\n" gives a, b, c and "".
    EXPECT_EQ(docfile::logLines(QStringLiteral("a\r\nb\rc\n")), (QStringList{"a", "b", "c", ""}));
    // Leading empty lines, a trailing line end and a single line without one each survive writing
    // and reading unchanged.
    for (const QString &log : {QStringLiteral("\n\nfirst"), QStringLiteral("x\n"), QStringLiteral("only")}) {
        const DocumentContent content = read(written(DocumentHeader(), {}, log));
        EXPECT_EQ(content.log, log);
    }
}

TEST(DocumentFormat, ReaderToleratesLineEndsCaseAndRecordLength)
{
    const QByteArray lf = written(DocumentHeader(), {verified("a@b.com", "1", "250 ok")}, QStringLiteral("l1\nl2"));
    QByteArray crlf = lf;
    // The same file with CRLF line ends, then with CR-only ends, then with every letter
    // lower-cased; keys must match regardless of letter case.
    crlf.replace("\n", "\r\n");
    QByteArray cr = lf;
    cr.replace("\n", "\r");
    const QByteArray lower = lf.toLower();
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
    // refusedEntries counts records that were dropped, here the one without an address.
    EXPECT_EQ(content.refusedEntries, 1);
    const QueueEntry &entry = content.entries.front();
    EXPECT_EQ(entry.cell(0), QStringLiteral("1"));
    EXPECT_EQ(entry.tag(0), QStringLiteral("t0"));
    EXPECT_EQ(entry.cell(EntryCell::kAddress), QStringLiteral("c@d.org"));
    // The short record gave no domain; the kept entry still has "d.org", taken from the address.
    EXPECT_EQ(entry.cell(EntryCell::kDomain), QStringLiteral("d.org"));
    // Cells past the end of a short record stay empty.
    EXPECT_TRUE(entry.cell(20).isEmpty());
}

TEST(DocumentFormat, VersionAndNumbers)
{
    // Text with no FileVersion record leaves the version unset rather than 0, so a plain address
    // list can be told apart from a document.
    EXPECT_FALSE(read("ann@example.com\nbob@example.org\n").version.has_value());
    // A version that is not a number reads as 0.
    EXPECT_EQ(read("FileVersion\tabc\n").version, 0);
    // When FileVersion appears twice, the last one read wins.
    EXPECT_EQ(read("FileVersion\t1\nFileVersion\t2\n").version, 2);
    const struct {
        const char *text;
        qint64 value;
    } numbers[] = {{"42", 42}, {"-17", -17}, {" 7px", 7}, {"3.9", 3}, {"-3.9", -3}, {"", 0}, {"x1", 0},
                   {"99999999999999999999999", std::numeric_limits<qint64>::max()}};
    for (const auto &n : numbers)
        EXPECT_EQ(docfile::leadingInteger(QString::fromLatin1(n.text)), n.value) << n.text;
    // Only "1" turns list mode on; any other value such as "yes" reads as false, and a missing
    // record leaves it unset.
    EXPECT_EQ(read("ListTesting\t0\n").listMode, false);
    EXPECT_EQ(read("ListTesting\t1\n").listMode, true);
    EXPECT_EQ(read("ListTesting\tyes\n").listMode, false);
    EXPECT_FALSE(read("FileVersion\t2\n").listMode.has_value());
}

TEST(DocumentFormat, ProgressSteps)
{
    // Makes text of the given number of "x" lines without a final line end, and collects the line
    // index passed to each progress call.
    const auto steps = [](int lines) {
        QByteArray text;
        for (int i = 0; i < lines; ++i)
            text += "x\n";
        text.chop(1);
        QList<qint64> seen;
        docfile::readDocument(QString::fromLatin1(text), [&](qint64 line, qint64, qint64) { seen.append(line); });
        return seen;
    };
    // Up to 20 lines, every line is reported.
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

TEST(DocumentFormat, EntriesFromAFileAreChecked)
{
    // Each case holds the cells to load, whether checkEntry keeps the entry, the cells expected
    // after the check, and the picture it should show.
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
    for (const Case &c : cases) {
        QueueEntry entry;
        entry.setCell(EntryCell::kAddress, c.address);
        entry.setCell(EntryCell::kDomain, c.domain);
        entry.setCell(EntryCell::kExchangers, c.exchangers);
        entry.setCell(EntryCell::kResultCode, c.code);
        entry.setCell(EntryCell::kLookupDone, c.lookupDone);
        // checkEntry changes the entry in place and returns whether to keep it; ASSERT stops the
        // loop, since later checks on a wrongly kept or refused entry would mislead.
        ASSERT_EQ(docfile::checkEntry(entry), c.kept) << c.name;
        // Refused entries are dropped, so their cells are not compared.
        if (!c.kept)
            continue;
        EXPECT_EQ(entry.cell(EntryCell::kDomain), c.expectDomain) << c.name;
        EXPECT_EQ(entry.cell(EntryCell::kExchangers), c.expectExchangers) << c.name;
        EXPECT_EQ(entry.cell(EntryCell::kResultCode), c.expectCode) << c.name;
        EXPECT_EQ(entry.cell(EntryCell::kLookupDone), c.expectLookupDone) << c.name;
        EXPECT_EQ(entry.picture(), c.picture) << c.name;
    }
}

} // namespace
