#pragma once

// The results export file: which entries a filter exports, and the bytes of
// the title line and of each entry's line.
//
// The file is UTF-8 text, every line (the last one too) ended by a line
// feed: a title line of the chosen column titles, then one line per exported
// entry in list order, either the chosen columns or the entry's source line.
//
// The choices come from three settings of the application, written by the
// export options dialog:
//   - the filter, a bit mask: the six result-class bits (1 valid, 2 looks
//     valid, 4 bad, 8 looks bad, 16 not tested, 32 unable to test), 64 source
//     lines instead of columns, 128 remove the exported entries afterwards;
//     0 means the dialog was cancelled;
//   - the columns, five "1"/"0" flags joined by "," (E-mail Address, Email
//     Type, Test Response, Test Result, Comment); a missing field is "0";
//   - the delimiter: Tab, ",", ":" or ";". Anything else is taken as Tab.
//
// Column mode, per delimiter:
//   ","  every value between double quotes, a double quote inside a value
//        doubled (RFC 4180); the file is proposed as "Results.csv";
//   Tab, ":" and ";"  values without quotes; a value's own delimiter
//        characters, Tabs and line breaks each become one blank (a CR LF
//        pair one blank), so that no value can add a column or a line; the
//        file is proposed as "Results.txt".
//   Line breaks inside a CSV value become blanks too: every entry is one
//   line of the file, whatever a mail server replied.
//   Each chosen column is followed by the delimiter except the last column
//   (Comment); titles are written as they are, without quotes.
//
// Source-line mode writes the entry's source record (cell 1) decoded from
// Base64: the line the address was read from, or for an entry made from a
// vCard its given name, family name, organisation and address joined by Tab.
// A record that is not Base64 (a vCard record kept as plain text) is written
// as it stands. Line breaks in it become blanks.
//
// Result classes come from the entry's result code (cell 15), read as the
// number at its start (0 when there is none, truncated toward zero): 2
// valid, 1 looks valid, -2 bad, -1 looks bad, 0 not tested, 3 unable to
// test. A code that reads as any other number has no class: such an entry
// (only a document edited by hand holds one) is never exported and never
// removed. An entry that a stopped run marked cancelled (isCancelledEntry,
// code 3) was never tested: it is exported, and removed, as not tested, as
// the list shows and counts it.
//
// The columns of column mode are the exported columns of the address list's
// table (list_columns.h), in the order the table gives them: their titles
// and what each writes of an entry come from there.
//
// Widget-free apart from the catalogue texts; main thread.

#include "model/list_columns.h"

#include <QByteArray>
#include <QString>

#include <array>

class QueueEntry;

namespace resultsexport {

// The bits of the filter.
inline constexpr qint64 kValid = 1;
inline constexpr qint64 kLooksValid = 2;
inline constexpr qint64 kBad = 4;
inline constexpr qint64 kLooksBad = 8;
inline constexpr qint64 kUntested = 16;
inline constexpr qint64 kUnableToTest = 32;
inline constexpr qint64 kSourceLines = 64;
inline constexpr qint64 kRemoveExported = 128;
inline constexpr qint64 kClassBits = 63;

// The filter the preferences store starts with: valid, looks valid, source lines.
inline constexpr qint64 kDefaultFilter = kValid | kLooksValid | kSourceLines;

// The columns of column mode, in their fixed order (the list's table,
// listcolumns::kExportOrder); the names of the first five.
enum Column { kColumnAddress, kColumnType, kColumnResponse, kColumnResult, kColumnComment };
inline constexpr int kColumnCount = listcolumns::kExportCount;
using ColumnFlags = std::array<bool, kColumnCount>;

// The number a result code reads as.
qint64 resultNumber(const QString &code);
// The class bit of a result code; 0 for a code of no class.
qint64 classBitOf(const QString &code);
// The class bit of an entry: that of its result code (cell 15), but
// kUntested for an entry a stopped run marked cancelled. cancelled: the
// catalogue's "Cancelled" in the interface language (isCancelledEntry).
qint64 classBitOf(const QueueEntry &entry, const QString &cancelled);
// The test result text of a class bit ("Valid", "Looks valid", ...); empty
// for 0.
QString resultText(qint64 classBit);

// The column flags of the setting: a field counts when it reads as 1.
ColumnFlags columnsFromSetting(const QString &custom);
// The setting for the flags ("1,0,1,1,0").
QString settingFromColumns(const ColumnFlags &columns);
// The title of a column in the interface language.
QString columnTitle(int column);

// The delimiter the export uses for the setting: the setting when it is one
// of Tab, ",", ":" and ";", Tab otherwise.
QString effectiveDelimiter(const QString &delimiter);
// ".csv" for ",", ".txt" for the others.
QString extensionFor(const QString &delimiter);

struct Choices {
    qint64 filter = 0;
    ColumnFlags columns{};
    QString delimiter = QStringLiteral("\t");

    static Choices fromSettings(qint64 filter, const QString &custom, const QString &delimiter);
    bool sourceLines() const { return (filter & kSourceLines) != 0; }
    bool removeExported() const { return (filter & kRemoveExported) != 0; }
    // Whether an entry of the class is exported (never for class 0).
    bool exports(qint64 classBit) const { return classBit != 0 && (filter & classBit) == classBit; }
};

// What the export reads of one entry, for the five columns named above
// (the lines of an entry of the list are written from the entry itself).
struct EntryValues {
    QString address;      // cell 2
    QString type;         // cell 3
    QString response;     // the tag of cell 13, the mail server's reply
    QString detail;       // cell 11
    QString sourceRecord; // cell 1
    qint64 classBit = 0;  // the entry's class (classBitOf)
};

// One value as column mode writes it for the delimiter, quotes included.
QString columnValue(const QString &value, const QString &delimiter);
// The title line, with its line feed.
QByteArray titleLine(const Choices &choices);
// The line of an exported entry, with its line feed.
QByteArray entryLine(const Choices &choices, const EntryValues &entry);
// The same, appended to out (no line of its own made first).
void appendEntryLine(QByteArray &out, const Choices &choices, const EntryValues &entry);
// The line of an entry of the list, appended to out: each column's value
// read from the entry as the list's table says (a cell's text or tag, the
// result word of classBit, the entry's class), the source record from cell 1.
void appendEntryLine(QByteArray &out, const Choices &choices, const QueueEntry &entry, qint64 classBit);
// The source line of a record, without line end.
QByteArray sourceLine(const QString &record);

} // namespace resultsexport
