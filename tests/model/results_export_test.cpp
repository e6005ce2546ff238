// The results export file: result classes, values per delimiter, title and
// entry lines, source lines, and whole files written from a list into a
// temporary folder for every filter, column choice, delimiter and mode.

#include "model/list_display.h"
#include "model/queue_model.h"
#include "model/results_export.h"
#include "model/results_writer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace resultsexport;

namespace {

QByteArray b64(const QByteArray &text)
{
    return text.toBase64();
}

// One entry of the fixture list.
struct Row {
    const char *address;
    const char *code; // cell 15
    const char *type = "";
    const char *reply = ""; // tag of cell 13
    const char *detail = "";
    QByteArray source = {}; // the source line (encoded into cell 1)
};

QueueEntry makeEntry(const Row &row)
{
    const QString address = QString::fromUtf8(row.address);
    QueueEntry entry = QueueEntry::makeNew(
        QString::fromLatin1(b64(row.source.isEmpty() ? QByteArray(row.address) : row.source)), address,
        QString::fromUtf8(row.type), address.section(u'@', 1));
    entry.setCell(EntryCell::kResultCode, QString::fromUtf8(row.code));
    entry.setCell(EntryCell::kDetail, QString::fromUtf8(row.detail));
    if (*row.reply)
        entry.setTag(EntryCell::kVerifierStatus, QString::fromUtf8(row.reply));
    return entry;
}

void fill(QueueListModel &list, const std::vector<Row> &rows)
{
    std::vector<QueueEntry> entries;
    for (const Row &row : rows)
        entries.push_back(makeEntry(row));
    list.appendEntries(std::move(entries));
}

// A list with one entry of every class and one of no class, in this order.
std::vector<Row> everyClass()
{
    return {
        {"valid@a.com", "2", "USA", "250 OK", "", "1;valid@a.com;x"},
        {"looks@b.com", "1", "--", "250 Accepted", "catch-all"},
        {"bad@c.com", "-2", "France", "550 No such user", ""},
        {"looksbad@d.com", "-1", "", "450 Try later", "grey"},
        {"new@e.com", ""},
        {"error@f.com", "3", "", "", "No MX"},
        {"odd@g.com", "7"},
    };
}

// Writes the list with the choices into a file of a temporary folder and
// returns the file's bytes.
QByteArray exportToFile(const QueueListModel &list, const Choices &choices)
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("Results") + extensionFor(choices.delimiter));
    ResultsWriter writer(choices);
    QSaveFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    EXPECT_TRUE(writer.write(out, list));
    EXPECT_TRUE(out.commit());
    QFile in(path);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    return in.readAll();
}

Choices choices(qint64 filter, const char *custom, const char *delimiter)
{
    return Choices::fromSettings(filter, QString::fromLatin1(custom), QString::fromLatin1(delimiter));
}

} // namespace

TEST(ResultClass, CodesReadAsTheNumberAtTheirStart)
{
    const struct {
        const char *code;
        qint64 number;
        qint64 bit;
    } cases[] = {
        {"2", 2, kValid},           {"1", 1, kLooksValid},   {"-2", -2, kBad},       {"-1", -1, kLooksBad},
        {"", 0, kUntested},         {"3", 3, kUnableToTest}, {"2.9", 2, kValid},     {"-1.5", -1, kLooksBad},
        {" 3", 3, kUnableToTest},   {"2abc", 2, kValid},     {"abc", 0, kUntested},  {"+1", 1, kLooksValid},
        {"4", 4, 0},                {"-3", -3, 0},           {"5000", 5000, 0},      {"1e1", 10, 0},
        {".5", 0, kUntested},       {"-", 0, kUntested},     {"99999999999999999999", 1000, 0},
        {"0", 0, kUntested},        {"-0", 0, kUntested},    {"12", 12, 0},          {"-a", 0, kUntested},
        {"7", 7, 0},                {"-9", -9, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(resultNumber(QString::fromLatin1(c.code)), c.number);
        EXPECT_EQ(classBitOf(QString::fromLatin1(c.code)), c.bit);
    }
    EXPECT_EQ(resultText(kValid), QStringLiteral("Valid"));
    EXPECT_EQ(resultText(kLooksValid), QStringLiteral("Looks valid"));
    EXPECT_EQ(resultText(kBad), QStringLiteral("Bad"));
    EXPECT_EQ(resultText(kLooksBad), QStringLiteral("Looks Bad"));
    EXPECT_EQ(resultText(kUntested), QStringLiteral("Not tested"));
    EXPECT_EQ(resultText(kUnableToTest), QStringLiteral("Unable to test"));
}

// A row a stopped run marked cancelled (code 3, "Cancelled") was never
// tested: the export takes it for an untested row, as the list's picture and
// counters do, and writes it as one; every other code 3 row stays unable to
// test.
TEST(ResultClass, ACancelledEntryIsUntestedAsTheCountersHaveIt)
{
    const struct {
        const char *code;
        const char *progress;
        qint64 bit;
    } cases[] = {
        {"3", "Cancelled", kUntested},
        {"3", "CANCELLED", kUntested},
        {"3", "Unable to test", kUnableToTest},
        {"3", "Timeout", kUnableToTest},
        {"3", "", kUnableToTest},
        {"", "Cancelled", kUntested},
        {"2", "Cancelled", kValid},
        {"-2", "Cancelled", kBad},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.progress);
        QueueEntry entry = makeEntry({"ann@x.test", c.code});
        entry.setCell(EntryCell::kProgress, QString::fromLatin1(c.progress));
        EXPECT_EQ(classBitOf(entry, QStringLiteral("Cancelled")), c.bit);
        // The counters: an untested row counts nowhere, an unable one as unable.
        listdisplay::ResultCounts counts;
        listdisplay::countResult(entry, counts);
        if (c.bit == kUntested)
            EXPECT_EQ(counts.verified, 0);
        if (c.bit == kUnableToTest)
            EXPECT_EQ(counts.unable, 1);
        // The export writes it under its class alone, with that class's text.
        QueueListModel list;
        list.appendEntries({entry});
        EXPECT_EQ(exportToFile(list, choices(c.bit, "1,0,0,1,0", ",")),
                  "E-mail Address,Test Result,\n\"ann@x.test\",\"" + resultText(c.bit).toUtf8() + "\",\n");
        EXPECT_EQ(exportToFile(list, choices(kClassBits & ~c.bit, "1", ",")), QByteArray("E-mail Address,\n"));
    }
}

TEST(ExportSettings, ColumnFlagsDelimitersAndExtensions)
{
    const struct {
        const char *custom;
        ColumnFlags flags;
    } columns[] = {
        {"1,1,1,1,1", {true, true, true, true, true}},
        {"1,0,1,0,1", {true, false, true, false, true}},
        {"0,0,0,0,0", {false, false, false, false, false}},
        {"1,0", {true, false, false, false, false}},
        {"1,,x,2,1.0", {true, false, false, false, true}},
        {"", {false, false, false, false, false}},
    };
    for (const auto &c : columns) {
        SCOPED_TRACE(c.custom);
        EXPECT_EQ(columnsFromSetting(QString::fromLatin1(c.custom)), c.flags);
    }
    EXPECT_EQ(settingFromColumns({true, true, false, true, true}), QStringLiteral("1,1,0,1,1"));
    EXPECT_EQ(settingFromColumns({}), QStringLiteral("0,0,0,0,0"));

    EXPECT_EQ(effectiveDelimiter(QStringLiteral(",")), QStringLiteral(","));
    EXPECT_EQ(effectiveDelimiter(QStringLiteral(":")), QStringLiteral(":"));
    EXPECT_EQ(effectiveDelimiter(QStringLiteral(";")), QStringLiteral(";"));
    EXPECT_EQ(effectiveDelimiter(QStringLiteral("\t")), QStringLiteral("\t"));
    EXPECT_EQ(effectiveDelimiter(QString()), QStringLiteral("\t"));
    EXPECT_EQ(effectiveDelimiter(QStringLiteral("|")), QStringLiteral("\t"));
    EXPECT_EQ(extensionFor(QStringLiteral(",")), QStringLiteral(".csv"));
    for (const char *d : {"\t", ":", ";", ""})
        EXPECT_EQ(extensionFor(QString::fromLatin1(d)), QStringLiteral(".txt"));
}

// No value can add a column or a line, whatever it holds; ordinary values
// are written as they are.
TEST(ExportValues, EveryDelimiterKeepsOneValueOneColumn)
{
    const struct {
        const char *value;
        const char *delimiter;
        const char *written;
    } cases[] = {
        {"550 5.1.1 User unknown", ",", "\"550 5.1.1 User unknown\""},
        {"", ",", "\"\""},
        {"say \"hi\", then", ",", "\"say \"\"hi\"\", then\""},
        {"a\tb", ",", "\"a\tb\""},
        {"250-first\r\n250 second", ",", "\"250-first 250 second\""},
        {"x\ny\rz", ",", "\"x y z\""},
        {"a:b;c,d", "\t", "a:b;c,d"},
        {"a\tb", "\t", "a b"},
        {"one\r\ntwo\nthree", "\t", "one two three"},
        {"\"q\"", "\t", "\"q\""},
        {"host:25 said: no", ":", "host 25 said  no"},
        {"a;b\tc", ":", "a;b c"},
        {"x;y; z", ";", "x y  z"},
        {"a:b\r\nc", ";", "a:b c"},
        {"Zo\xc3\xab \xe6\x97\xa5", ",", "\"Zo\xc3\xab \xe6\x97\xa5\""},
        {"Zo\xc3\xab \"x\"", ",", "\"Zo\xc3\xab \"\"x\"\"\""},
        {"Zo\xc3\xab\t\xe6\x97\xa5", "\t", "Zo\xc3\xab \xe6\x97\xa5"},
        {"\xc3\x89cole: a", ":", "\xc3\x89cole  a"},
        {"\xc3\x89cole; a", ";", "\xc3\x89cole  a"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        SCOPED_TRACE(c.delimiter);
        EXPECT_EQ(columnValue(QString::fromUtf8(c.value), QString::fromLatin1(c.delimiter)),
                  QString::fromUtf8(c.written));
        // The same value in an entry's line, as the file gets it.
        EntryValues entry;
        entry.address = QString::fromUtf8(c.value);
        entry.classBit = kValid;
        EXPECT_EQ(entryLine(choices(kValid, "1,0,0,0,0", c.delimiter), entry),
                  QByteArray(c.written) + c.delimiter + '\n');
        entry.detail = entry.address;
        EXPECT_EQ(entryLine(choices(kValid, "0,0,0,0,1", c.delimiter), entry), QByteArray(c.written) + '\n');
    }
}

TEST(ExportLines, TitleLinePerColumnChoiceAndDelimiter)
{
    const struct {
        const char *custom;
        const char *delimiter;
        const char *line;
    } cases[] = {
        {"1,1,1,1,1", ",", "E-mail Address,Email Type,Test Response,Test Result,Comment\n"},
        {"1,1,1,1,1", "\t", "E-mail Address\tEmail Type\tTest Response\tTest Result\tComment\n"},
        {"1,1,1,1,0", ";", "E-mail Address;Email Type;Test Response;Test Result;\n"},
        {"1,0,0,0,0", ":", "E-mail Address:\n"},
        {"0,0,0,0,1", ",", "Comment\n"},
        {"0,1,0,1,0", "\t", "Email Type\tTest Result\t\n"},
        {"0,0,0,0,0", ",", "\n"},
        {"", "\t", "\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.custom);
        EXPECT_EQ(titleLine(choices(kValid, c.custom, c.delimiter)), QByteArray(c.line));
        // The title line is the same in source-line mode.
        EXPECT_EQ(titleLine(choices(kValid | kSourceLines, c.custom, c.delimiter)), QByteArray(c.line));
    }
}

TEST(ExportLines, SourceLinesAreTheDecodedRecords)
{
    const Choices sourceMode = choices(kValid | kSourceLines, "1,1,1,1,1", ",");
    const struct {
        QString record;
        QByteArray line;
    } cases[] = {
        // A line of an address file.
        {QString::fromLatin1(b64("12;\"Ann\";ann@x.com;Paris")), "12;\"Ann\";ann@x.com;Paris\n"},
        // Non-ASCII text stays UTF-8.
        {QString::fromLatin1(b64("Zoë <zoe@x.com>")), "Zo\xc3\xab <zoe@x.com>\n"},
        // A vCard entry: given name, family name, organisation, address.
        {QString::fromLatin1(b64("Ann\tLee\tAcme\tann@x.com")), "Ann\tLee\tAcme\tann@x.com\n"},
        {QString::fromLatin1(b64("\t\t\tann@x.com")), "\t\t\tann@x.com\n"},
        // The same record kept as plain text is written as it stands.
        {QStringLiteral("Ann\tLee\tAcme\tann@x.com"), "Ann\tLee\tAcme\tann@x.com\n"},
        {QStringLiteral("Zoë\tBrun\tÉcole\tzoe@x.com"), "Zo\xc3\xab\tBrun\t\xc3\x89" "cole\tzoe@x.com\n"},
        {QStringLiteral("\t\t\tann@x.com"), "\t\t\tann@x.com\n"},
        // A record holding line breaks stays one line.
        {QString::fromLatin1(b64("a@x.com\r\nb\rc\nd")), "a@x.com b c d\n"},
        {QString(), "\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.record.toStdString());
        EntryValues entry;
        entry.sourceRecord = c.record;
        entry.classBit = kValid;
        EXPECT_EQ(entryLine(sourceMode, entry), c.line);
    }
}

// Whole files from a list of every class: which entries each filter exports.
TEST(ExportFile, EveryFilterExportsItsClassesInListOrder)
{
    QueueListModel list;
    fill(list, everyClass());
    const struct {
        qint64 filter;
        const char *lines;
    } cases[] = {
        {kValid, "valid@a.com\n"},
        {kLooksValid, "looks@b.com\n"},
        {kBad, "bad@c.com\n"},
        {kLooksBad, "looksbad@d.com\n"},
        {kUntested, "new@e.com\n"},
        {kUnableToTest, "error@f.com\n"},
        {kValid | kLooksValid, "valid@a.com\nlooks@b.com\n"},
        {kBad | kLooksBad | kRemoveExported, "bad@c.com\nlooksbad@d.com\n"},
        {kClassBits, "valid@a.com\nlooks@b.com\nbad@c.com\nlooksbad@d.com\nnew@e.com\nerror@f.com\n"},
        {kSourceLines, ""},
        {kRemoveExported, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.filter);
        const QByteArray file = exportToFile(list, choices(c.filter, "1,0,0,0,1", "\t"));
        // Address and Comment: keep the address of each line.
        QByteArray addresses;
        const QList<QByteArray> lines = file.split('\n');
        ASSERT_EQ(lines.value(0), QByteArray("E-mail Address\tComment"));
        for (qsizetype i = 1; i + 1 < lines.size(); ++i)
            addresses += lines[i].split('\t').value(0) + '\n';
        EXPECT_EQ(addresses, QByteArray(c.lines));
        EXPECT_TRUE(file.endsWith('\n'));
    }
}

// Whole files, byte for byte, for every column choice, delimiter and mode.
TEST(ExportFile, EveryColumnChoiceDelimiterAndModeByteForByte)
{
    QueueListModel list;
    fill(list, everyClass());
    const qint64 some = kValid | kBad | kUntested;
    const struct {
        qint64 filter;
        const char *custom;
        const char *delimiter;
        const char *file;
    } cases[] = {
        {some, "1,1,1,1,1", ",",
         "E-mail Address,Email Type,Test Response,Test Result,Comment\n"
         "\"valid@a.com\",\"USA\",\"250 OK\",\"Valid\",\"\"\n"
         "\"bad@c.com\",\"France\",\"550 No such user\",\"Bad\",\"\"\n"
         "\"new@e.com\",\"\",\"\",\"Not tested\",\"\"\n"},
        {some, "1,1,1,1,1", "\t",
         "E-mail Address\tEmail Type\tTest Response\tTest Result\tComment\n"
         "valid@a.com\tUSA\t250 OK\tValid\t\n"
         "bad@c.com\tFrance\t550 No such user\tBad\t\n"
         "new@e.com\t\t\tNot tested\t\n"},
        {some, "1,1,1,1,1", ":",
         "E-mail Address:Email Type:Test Response:Test Result:Comment\n"
         "valid@a.com:USA:250 OK:Valid:\n"
         "bad@c.com:France:550 No such user:Bad:\n"
         "new@e.com:::Not tested:\n"},
        {some, "1,1,1,1,1", ";",
         "E-mail Address;Email Type;Test Response;Test Result;Comment\n"
         "valid@a.com;USA;250 OK;Valid;\n"
         "bad@c.com;France;550 No such user;Bad;\n"
         "new@e.com;;;Not tested;\n"},
        {kLooksValid | kLooksBad | kUnableToTest, "0,0,1,1,1", ",",
         "Test Response,Test Result,Comment\n"
         "\"250 Accepted\",\"Looks valid\",\"catch-all\"\n"
         "\"450 Try later\",\"Looks Bad\",\"grey\"\n"
         "\"\",\"Unable to test\",\"No MX\"\n"},
        {kLooksValid | kUnableToTest, "1,0,0,1,0", ";",
         "E-mail Address;Test Result;\n"
         "looks@b.com;Looks valid;\n"
         "error@f.com;Unable to test;\n"},
        {kValid, "0,1,0,0,0", "\t", "Email Type\t\nUSA\t\n"},
        {kValid | kUntested, "0,0,0,0,0", ",", "\n\n\n"},
        {kValid | kUntested, "", "\t", "\n\n\n"},
        {kValid | kUntested, "1,0", ":", "E-mail Address:\nvalid@a.com:\nnew@e.com:\n"},
        // Source lines: the title line of the chosen columns, then each
        // entry's decoded source line, whatever the delimiter.
        {kValid | kLooksValid | kSourceLines, "1,1,1,1,1", ",",
         "E-mail Address,Email Type,Test Response,Test Result,Comment\n1;valid@a.com;x\nlooks@b.com\n"},
        {kValid | kLooksValid | kSourceLines, "1,0,0,0,0", "\t", "E-mail Address\t\n1;valid@a.com;x\nlooks@b.com\n"},
        {kBad | kSourceLines | kRemoveExported, "0,0,0,0,0", ";", "\nbad@c.com\n"},
        {kSourceLines | kClassBits, "0,0,0,0,1", ":",
         "Comment\n1;valid@a.com;x\nlooks@b.com\nbad@c.com\nlooksbad@d.com\nnew@e.com\nerror@f.com\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.custom);
        SCOPED_TRACE(c.delimiter);
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(exportToFile(list, choices(c.filter, c.custom, c.delimiter)), QByteArray(c.file));
    }
}

TEST(ExportFile, AnEmptyListGivesTheTitleLineOnly)
{
    QueueListModel list;
    EXPECT_EQ(exportToFile(list, choices(kClassBits, "1,1,0,0,0", ",")), QByteArray("E-mail Address,Email Type,\n"));
}

// What a mail server replied can never shape the file: every entry stays
// one line of exactly the chosen columns.
TEST(ExportFile, HostileRepliesNeverAddAColumnOrALine)
{
    QueueListModel list;
    fill(list, {
                   {"a@x.com", "-2", "--", "550-5.1.1 \"no\", sorry;\r\n550 5.1.1 gone:\tbye\n", "a,b;c:d\te"},
                   {"b@x.com", "2", "--", "\r\n\r\n", "\"\""},
               });
    for (const char *delimiter : {",", "\t", ":", ";"}) {
        SCOPED_TRACE(delimiter);
        const QByteArray file = exportToFile(list, choices(kValid | kBad, "1,1,1,1,1", delimiter));
        const QList<QByteArray> lines = file.split('\n');
        ASSERT_EQ(lines.size(), 4); // title, two entries, nothing after the last line feed
        EXPECT_TRUE(lines[3].isEmpty());
        if (QByteArray(delimiter) == ",") {
            // RFC 4180: five quoted fields, inner quotes doubled.
            EXPECT_EQ(lines[1], QByteArray("\"a@x.com\",\"--\",\"550-5.1.1 \"\"no\"\", sorry; 550 5.1.1 gone:\tbye \","
                                           "\"Bad\",\"a,b;c:d\te\""));
            EXPECT_EQ(lines[2], QByteArray("\"b@x.com\",\"--\",\"  \",\"Valid\",\"\"\"\"\"\""));
        } else {
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(lines[i].count(delimiter), 4) << lines[i].constData();
        }
    }
    EXPECT_EQ(exportToFile(list, choices(kBad, "0,0,1,0,1", "\t")),
              QByteArray("Test Response\tComment\n550-5.1.1 \"no\", sorry; 550 5.1.1 gone: bye \ta,b;c:d e\n"));
}

// The rows written are found again afterwards, even after a sort, unless
// they changed in between; rows of no class are never among them.
TEST(ExportRows, WrittenRowsAreTheUnchangedEntriesWritten)
{
    QueueListModel list;
    fill(list, everyClass());
    ResultsWriter writer(choices(kClassBits | kRemoveExported, "1,1,1,1,1", "\t"));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(writer.write(buffer, list));
    EXPECT_EQ(writer.writtenCount(), 6);
    EXPECT_EQ(writer.writtenRows(list), (std::vector<qint64>{0, 1, 2, 3, 4, 5}));

    // A result comes in for one row, another row's cells are reset, then the
    // list is sorted by address.
    list.setCell(4, EntryCell::kResultCode, QStringLiteral("2"));
    list.updateEntries([](qint64 row, QueueEntry &entry) {
        if (row != 1)
            return false;
        entry.reset();
        return true;
    });
    list.sortByCell(EntryCell::kAddress);
    std::vector<QString> kept;
    for (qint64 row : writer.writtenRows(list))
        kept.push_back(list.cell(row, EntryCell::kAddress));
    EXPECT_EQ(kept, (std::vector<QString>{QStringLiteral("bad@c.com"), QStringLiteral("error@f.com"),
                                          QStringLiteral("looksbad@d.com"), QStringLiteral("valid@a.com")}));

    // A filter that exports nothing names no row.
    ResultsWriter none(choices(kSourceLines, "", "\t"));
    ASSERT_TRUE(none.write(buffer, list));
    EXPECT_TRUE(none.writtenRows(list).empty());
}

TEST(ExportFile, ADeviceThatRefusesWritesIsReported)
{
    QueueListModel list;
    fill(list, everyClass());
    QFile closed; // never opened: every write fails
    ResultsWriter writer(choices(kClassBits, "1,1,1,1,1", ","));
    EXPECT_FALSE(writer.write(closed, list));
}

// Progress is reported for the exported rows whose index is a multiple of
// 100, with the list's row count.
TEST(ExportFile, ProgressComesEveryHundredExportedRows)
{
    QueueListModel list;
    std::vector<Row> rows;
    std::vector<std::string> addresses;
    for (int i = 0; i < 350; ++i)
        addresses.push_back("user" + std::to_string(i) + "@x.com");
    for (int i = 0; i < 350; ++i)
        rows.push_back({addresses[size_t(i)].c_str(), i == 200 ? "-2" : "2"});
    fill(list, rows);
    ResultsWriter writer(choices(kValid, "1", ","));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    std::vector<std::pair<qint64, qint64>> reports;
    ASSERT_TRUE(writer.write(buffer, list, [&](qint64 row, qint64 count) { reports.emplace_back(row, count); }));
    EXPECT_EQ(reports, (std::vector<std::pair<qint64, qint64>>{{0, 350}, {100, 350}, {300, 350}}));
    EXPECT_EQ(writer.writtenCount(), 349);
}
