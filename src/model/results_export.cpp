/*
 * Turns result codes into class bits and result words, converts the column and delimiter settings,
 * and writes the bytes of export lines. A caller builds Choices with fromSettings, writes
 * titleLine once, then calls appendEntryLine per entry. appendEntryLine either writes the decoded
 * source record or passes a per-column value getter to appendColumns. appendColumns then writes
 * each value through appendColumnValue, which copies plain values straight in and sends the rest
 * through columnValue.
 */
#include "model/results_export.h"

#include "model/queue_entry.h"
#include "texts/catalogue.h"

#include <QStringList>

#include <cmath>

namespace resultsexport {

namespace {

const QString kTab = QStringLiteral("\t");
const QString kComma = QStringLiteral(",");
const QString kColon = QStringLiteral(":");
const QString kSemicolon = QStringLiteral(";");

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Each line break (CR LF, CR or LF) of the text becomes one blank.
void blankLineBreaks(QString &text)
{
    // Most values hold no line break; returning here skips three replace passes over them.
    if (!text.contains(u'\r') && !text.contains(u'\n'))
        return;
    // CR LF is replaced first so that a pair becomes one blank, not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
}

} // namespace

qint64 resultNumber(const QString &code)
{
    // The codes a run writes, at once.
    if (code.isEmpty())
        return 0;
    // Shortcut for the usual one-character codes: "7" gives 7 and "-2" gives -2, while "12" or
    // "+1" go on to the general parse.
    if (code.size() <= 2) {
        const bool negative = code.size() == 2 && code.at(0) == u'-';
        const QChar digit = code.at(code.size() - 1);
        if ((code.size() == 1 || negative) && isDigit(digit))
            return negative ? -qint64(digit.unicode() - u'0') : qint64(digit.unicode() - u'0');
    }
    // The number at the start of the text: blanks, a sign, digits, a
    // fraction and an exponent; anything after it is ignored.
    qsizetype i = 0;
    const qsizetype n = code.size();
    while (i < n && (code.at(i) == u' ' || code.at(i) == u'\t'))
        ++i;
    const qsizetype start = i;
    if (i < n && (code.at(i) == u'+' || code.at(i) == u'-'))
        ++i;
    const qsizetype digitsStart = i;
    while (i < n && isDigit(code.at(i)))
        ++i;
    bool digits = i > digitsStart;
    // A fraction counts as digits on its own, so ".5" reads as 0.5, but a lone "." or "-" reads as
    // nothing.
    if (i < n && code.at(i) == u'.') {
        const qsizetype fractionStart = ++i;
        while (i < n && isDigit(code.at(i)))
            ++i;
        digits = digits || i > fractionStart;
    }
    // No digits at all, as in "abc" or "", gives 0, the not-tested class.
    if (!digits)
        return 0;
    qsizetype end = i;
    // The exponent is kept only when digits follow it: "1e3" reads as 1000, but "2e" and "2e+"
    // read as 2.
    if (i < n && (code.at(i) == u'e' || code.at(i) == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (code.at(j) == u'+' || code.at(j) == u'-'))
            ++j;
        const qsizetype exponentStart = j;
        while (j < n && isDigit(code.at(j)))
            ++j;
        if (j > exponentStart)
            end = j;
    }
    bool ok = false;
    const double value = code.mid(start, end - start).toDouble(&ok);
    // A text that fails to convert or is infinite becomes -1000 or 1000 by its sign; no class
    // matches either.
    if (!ok || !std::isfinite(value))
        return value < 0 ? -1000 : 1000; // far outside every class
    // Truncation goes toward zero: "2.9" gives 2 and "-1.5" gives -1. The 1e15 bound keeps the
    // cast to qint64 in range.
    const double truncated = std::trunc(value);
    if (truncated > 1e15 || truncated < -1e15)
        return truncated < 0 ? -1000 : 1000;
    return qint64(truncated);
}

qint64 classBitOf(const QString &code)
{
    switch (resultNumber(code)) {
    case 2:
        return kValid;
    case 1:
        return kLooksValid;
    case -2:
        return kBad;
    case -1:
        return kLooksBad;
    case 0:
        return kUntested;
    case 3:
        return kUnableToTest;
    default:
        return 0;
    }
}

qint64 classBitOf(const QueueEntry &entry, const QString &cancelled)
{
    return isCancelledEntry(entry, cancelled) ? kUntested : classBitOf(entry.cellText(EntryCell::kResultCode));
}

QString resultText(qint64 classBit)
{
    switch (classBit) {
    case kValid:
        return Multilingua::kGood();
    case kLooksValid:
        return Multilingua::kLooksGood();
    case kBad:
        return Multilingua::kBad();
    case kLooksBad:
        return Multilingua::kLooksBad();
    case kUntested:
        return Multilingua::kNotTested();
    case kUnableToTest:
        return Multilingua::kUnableToTest();
    default:
        return QString();
    }
}

ColumnFlags columnsFromSetting(const QString &custom)
{
    ColumnFlags columns{};
    const QStringList fields = custom.split(u',');
    // Missing fields stay false and fields past the last column are ignored. A field counts when
    // it reads as 1, so "1.0" and " 1" are chosen but "2" is not.
    for (int column = 0; column < kColumnCount && column < fields.size(); ++column)
        columns[column] = resultNumber(fields.at(column)) == 1;
    return columns;
}

QString settingFromColumns(const ColumnFlags &columns)
{
    QString setting;
    // One flag per column joined by commas, so five columns give e.g. "1,0,1,1,0", which
    // columnsFromSetting reads back unchanged.
    for (bool chosen : columns) {
        if (!setting.isEmpty())
            setting += u',';
        setting += chosen ? u'1' : u'0';
    }
    return setting;
}

namespace {

// The list column that is export column column.
const listcolumns::Column &listColumnOf(int column)
{
    // Export column index goes through kExportOrder to the table's column.
    return listcolumns::kColumns[listcolumns::kExportOrder[size_t(column)]];
}

// The export column that is written last, with no delimiter after it.
constexpr int kLastColumn = kColumnCount - 1;

// The five named columns are the table's first five export columns.
constexpr bool exports(int column, int cell, listcolumns::ExportValue value)
{
    const listcolumns::Column &described = listcolumns::kColumns[listcolumns::kExportOrder[size_t(column)]];
    return described.cell == cell && described.exportValue == value;
}
// Ties the enum names to the table at compile time; reordering kExportOrder so that these five no
// longer match fails the build.
static_assert(exports(kColumnAddress, EntryCell::kAddress, listcolumns::ExportValue::CellText)
              && exports(kColumnType, EntryCell::kType, listcolumns::ExportValue::CellText)
              && exports(kColumnResponse, EntryCell::kVerifierStatus, listcolumns::ExportValue::CellTag)
              && exports(kColumnResult, EntryCell::kResultCode, listcolumns::ExportValue::ResultText)
              && exports(kColumnComment, EntryCell::kDetail, listcolumns::ExportValue::CellText));

} // namespace

QString columnTitle(int column)
{
    // A column outside the export columns has an empty title.
    if (column < 0 || column >= kColumnCount)
        return QString();
    return listColumnOf(column).exportTitle(QString());
}

QString effectiveDelimiter(const QString &delimiter)
{
    // Only these three pass through; any other setting, the empty one included, gives Tab.
    if (delimiter == kComma || delimiter == kColon || delimiter == kSemicolon)
        return delimiter;
    return kTab;
}

QString extensionFor(const QString &delimiter)
{
    return effectiveDelimiter(delimiter) == kComma ? QStringLiteral(".csv") : QStringLiteral(".txt");
}

Choices Choices::fromSettings(qint64 filter, const QString &custom, const QString &delimiter)
{
    Choices choices;
    choices.filter = filter;
    choices.columns = columnsFromSetting(custom);
    choices.delimiter = effectiveDelimiter(delimiter);
    return choices;
}

QString columnValue(const QString &value, const QString &delimiter)
{
    QString text = value;
    blankLineBreaks(text);
    // CSV: a value a"b is written as "a""b", and a line break has already become a blank.
    if (delimiter == kComma) {
        text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return u'"' + text + u'"';
    }
    // Tabs always become blanks; the delimiter itself only when it is not Tab, where this line
    // already covered it.
    text.replace(u'\t', u' ');
    if (delimiter != kTab)
        text.replace(delimiter, QStringLiteral(" "));
    return text;
}

QByteArray titleLine(const Choices &choices)
{
    QString line;
    for (int column = 0; column < kColumnCount; ++column) {
        if (!choices.columns[column])
            continue;
        line += columnTitle(column);
        // The delimiter follows each chosen column except the last export column. If that column
        // is not chosen, the line ends with a delimiter: flags 1,0,1,0,0 with ";" give "a;r;".
        if (column != kLastColumn)
            line += choices.delimiter;
    }
    QByteArray bytes = line.toUtf8();
    bytes += '\n';
    return bytes;
}

namespace {

// Appends a value as columnValue writes it. A value with none of the
// characters columnValue changes goes straight in, as UTF-8.
void appendColumnValue(QByteArray &out, const QString &value, const QString &delimiter)
{
    const bool csv = delimiter == kComma;
    // A delimiter longer than one character always goes through columnValue.
    if (delimiter.size() != 1) {
        out += columnValue(value, delimiter).toUtf8();
        return;
    }
    const char16_t own = delimiter.front().unicode();
    bool ascii = true;
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        // Any character that columnValue would change sends the whole value through it. For CSV
        // these are quotes and line breaks; otherwise Tab, line breaks and the delimiter.
        if (u == u'\r' || u == u'\n' || (csv ? u == u'"' : (u == u'\t' || u == own))) {
            out += columnValue(value, delimiter).toUtf8();
            return;
        }
        ascii = ascii && u < 0x80;
    }
    if (csv)
        out += '"';
    // Below 0x80 a UTF-16 code unit equals its UTF-8 byte, so the units are copied directly
    // without a temporary UTF-8 array.
    if (ascii) {
        const qsizetype at = out.size();
        out.resize(at + value.size());
        char *to = out.data() + at;
        for (const QChar c : value)
            *to++ = char(c.unicode());
    } else {
        out += value.toUtf8();
    }
    if (csv)
        out += '"';
}

} // namespace

// Builds a fresh array; appendEntryLine is the form for writing many lines into one buffer.
QByteArray entryLine(const Choices &choices, const EntryValues &entry)
{
    QByteArray bytes;
    appendEntryLine(bytes, choices, entry);
    return bytes;
}

namespace {

// Appends the chosen columns of a line and its line feed; valueOf(column,
// scratch) gives the value of an export column, made in scratch where it is
// not held anywhere.
template <class ValueOf>
void appendColumns(QByteArray &out, const Choices &choices, const ValueOf &valueOf)
{
    // The delimiter is one ASCII character (Choices); anything else as UTF-8.
    const bool oneByte = choices.delimiter.size() == 1 && choices.delimiter.front().unicode() < 0x80;
    // Tab here is only a placeholder; when oneByte is false the delimiter is written as UTF-8
    // below instead.
    const char delimiterByte = oneByte ? char(choices.delimiter.front().unicode()) : '\t';
    // One scratch string serves every column; a value made in it is consumed by appendColumnValue
    // before the next column overwrites it.
    QString scratch;
    for (int column = 0; column < kColumnCount; ++column) {
        if (!choices.columns[column])
            continue;
        appendColumnValue(out, valueOf(column, scratch), choices.delimiter);
        if (column != kLastColumn) {
            if (oneByte)
                out += delimiterByte;
            else
                out += choices.delimiter.toUtf8();
        }
    }
    out += '\n';
}

} // namespace

void appendEntryLine(QByteArray &out, const Choices &choices, const EntryValues &entry)
{
    // Source-line mode ignores the column flags and writes only the decoded record.
    if (choices.sourceLines()) {
        out += sourceLine(entry.sourceRecord);
        out += '\n';
        return;
    }
    // Stored values are returned by reference without copying; only the result word is made in
    // scratch. An unknown column yields an empty value.
    appendColumns(out, choices, [&entry](int column, QString &scratch) -> const QString & {
        switch (column) {
        case kColumnAddress:
            return entry.address;
        case kColumnType:
            return entry.type;
        case kColumnResponse:
            return entry.response;
        case kColumnResult:
            scratch = resultText(entry.classBit);
            return scratch;
        case kColumnComment:
            return entry.detail;
        default:
            scratch.clear();
            return scratch;
        }
    });
}

void appendEntryLine(QByteArray &out, const Choices &choices, const QueueEntry &entry, qint64 classBit)
{
    if (choices.sourceLines()) {
        out += sourceLine(entry.cellText(EntryCell::kSourceRecord));
        out += '\n';
        return;
    }
    appendColumns(out, choices, [&entry, classBit](int column, QString &scratch) -> const QString & {
        // The table decides the value: CellText reads the cell's text, CellTag reads its tag, and
        // ResultText writes the word for the given classBit.
        const listcolumns::Column &described = listColumnOf(column);
        switch (described.exportValue) {
        case listcolumns::ExportValue::CellText:
            break;
        case listcolumns::ExportValue::CellTag:
            scratch = entry.tag(described.cell);
            return scratch;
        case listcolumns::ExportValue::ResultText:
            scratch = resultText(classBit);
            return scratch;
        }
        return entry.cellText(described.cell);
    });
}

QByteArray sourceLine(const QString &record)
{
    // The Base64 alphabet is ASCII: toLatin1 turns any other character into
    // "?" or a byte above 127, which the strict decoding refuses, so a plain
    // text record is never taken for Base64.
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(record.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // When decoding fails, the record's own UTF-8 bytes are written instead.
    const bool base64 = bool(decoded);
    QByteArray line = base64 ? *decoded : record.toUtf8();
    // Line breaks are blanked in the bytes, CR LF first, so that a decoded record stays one line
    // of the file.
    if (line.contains('\r') || line.contains('\n')) {
        line.replace("\r\n", " ");
        line.replace('\r', ' ');
        line.replace('\n', ' ');
    }
    return line;
}

} // namespace resultsexport
