/*
 * Encodes and decodes the document file's text, in which each record is one line of tab-separated
 * fields and the first field is a key. DocumentWriter buffers records as UTF-8 and hands them to a
 * device in chunks. readDocument splits a whole text, as characters or as UTF-8 bytes, into lines
 * and records and builds a DocumentContent from them. A field value that holds a tab, CR or LF, or
 * that starts with kEncodedMark, is written as the mark followed by Base64 of its UTF-8, so it
 * cannot break a line or a field; decodeValue undoes this. The reader takes keys in any order,
 * skips unknown keys and passes each entry through checkEntry.
 */
#include "docfile/document_format.h"

#include "texts/address_syntax.h"
#include "texts/internet.h"

#include <QIODevice>

#include <limits>

namespace docfile {

namespace {

// Chunks handed to the device at once.
constexpr qsizetype kChunkBytes = 1 << 20;

// A value starting with the mark must be encoded too, or the reader would take it for an encoded
// one; a tab would split a field, and CR or LF would split a line.
bool needsEncoding(QStringView value)
{
    if (!value.isEmpty() && value.front() == kEncodedMark)
        return true;
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u == u'\t' || u == u'\r' || u == u'\n')
            return true;
    }
    return false;
}

// Keys match without regard to letter case, so "fileversion" reads as FileVersion.
bool keyIs(QStringView key, QLatin1StringView name)
{
    return key.compare(name, Qt::CaseInsensitive) == 0;
}

// A missing field reads as empty, so a short record leaves the rest of the entry's cells unset.
QStringView fieldAt(const QList<QStringView> &fields, qsizetype index)
{
    return index < fields.size() ? fields.at(index) : QStringView();
}

// The result codes a read entry may keep, the empty code among them; checkEntry clears any other
// text.
bool isResultCode(const QString &code)
{
    return code.isEmpty() || code == u"2" || code == u"1" || code == u"-1" || code == u"-2" || code == u"3";
}

// Any non-empty kept code counts here; checkEntry uses this to decide whether the lookup cells
// survive a bad exchanger list.
bool isFinalCode(const QString &code)
{
    return !code.isEmpty();
}

} // namespace

// A value with no tab, CR or LF and no leading mark is written as it stands; "a\tb" becomes the
// mark followed by the Base64 of its three UTF-8 bytes.
QString encodeValue(const QString &value)
{
    if (!needsEncoding(value))
        return value;
    return kEncodedMark + QString::fromLatin1(value.toUtf8().toBase64());
}

QString decodeValue(QStringView field)
{
    // Unmarked text is the value itself, and so is an empty field.
    if (field.isEmpty() || field.front() != kEncodedMark)
        return field.toString();
    const QByteArray base64 = field.sliced(1).toLatin1();
    auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    // A marked field whose rest is not valid Base64 is kept whole, mark included, as the value.
    if (!decoded)
        return field.toString();
    return QString::fromUtf8(*decoded);
}

// Skips spaces and tabs, takes one optional sign, then reads digits up to the first other
// character; no digits give 0. Values past the qint64 maximum saturate at it. Examples: " 42x"
// gives 42, and "-" gives 0.
qint64 leadingInteger(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            break;
        const int digit = c - u'0';
        // The test keeps value * 10 + digit from overflowing: once the next step would pass kMax,
        // value stays at kMax.
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    return negative ? -value : value;
}

// Splits the log the way readText splits the file, with CR LF, CR and LF each ending a line. An
// empty log gives no lines, and "a\r\nb\n" gives "a", "b" and a last empty line.
QStringList logLines(const QString &log)
{
    QStringList lines;
    if (log.isEmpty())
        return lines;
    qsizetype start = 0;
    const qsizetype n = log.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = log.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(log.mid(start, i - start));
        // CR followed by LF is one line end, not two.
        if (c == u'\r' && i + 1 < n && log.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    lines.append(log.mid(start));
    return lines;
}

// ---- Writing ---------------------------------------------------------------------------

DocumentWriter::DocumentWriter(QIODevice &device) : m_device(device)
{
    // Room for one chunk plus a record that crosses the chunk size, so the buffer seldom has to
    // grow.
    m_buffer.reserve(kChunkBytes + 64 * 1024);
}

// After a failed write, later records are dropped, and the caller learns of the failure from
// flush. Records leave the buffer only when it reaches kChunkBytes, so the last part reaches the
// device only through a final flush().
void DocumentWriter::writeRecord(const QString &record)
{
    if (m_failed)
        return;
    m_buffer.append(record.toUtf8());
    m_buffer.append('\n');
    if (m_buffer.size() >= kChunkBytes)
        flush();
}

bool DocumentWriter::flush()
{
    if (!m_failed && !m_buffer.isEmpty()) {
        // A short write counts as a failure; the buffer is cleared either way, so a failed writer
        // never retries.
        if (m_device.write(m_buffer) != m_buffer.size())
            m_failed = true;
        m_buffer.clear();
    }
    return !m_failed;
}

// Each header record is key, tab, value. WindowMaximized is always written as 0, and readText does
// not read EmailCount back.
void DocumentWriter::writeHeader(const DocumentHeader &header)
{
    const auto record = [this](const char *key, const QString &value) {
        writeRecord(QLatin1String(key) + u'\t' + value);
    };
    record("FileVersion", QString::number(kFormatVersion));
    record("WindowMaximized", QStringLiteral("0"));
    record("WindowWidth", QString::number(header.width));
    record("WindowHeight", QString::number(header.height));
    record("WindowLeft", QString::number(header.left));
    record("WindowTop", QString::number(header.top));
    record("ListTesting", header.listMode ? QStringLiteral("1") : QStringLiteral("0"));
    record("EmailCount", QString::number(header.entryCount));
}

// After the key come kCount pairs of cell and tag, each one encoded, so every record has 1 + 2 *
// kCount fields even when cells are empty; entryFromRecord reads them in the same order.
QString DocumentWriter::entryRecord(const QueueEntry &entry)
{
    QString record = QStringLiteral("/emailAddress");
    for (int c = 0; c < EntryCell::kCount; ++c) {
        record += u'\t';
        record += encodeValue(entry.cell(c));
        record += u'\t';
        record += encodeValue(entry.tag(c));
    }
    return record;
}

void DocumentWriter::writeEntry(const QueueEntry &entry)
{
    writeRecord(entryRecord(entry));
}

// Each log line becomes one /log record; readText joins them again with LF.
void DocumentWriter::writeLogLine(const QString &line)
{
    writeRecord(QStringLiteral("/log\t") + encodeValue(line));
}

// ---- Reading ---------------------------------------------------------------------------

QueueEntry entryFromFields(const QList<QStringView> &fields)
{
    // fields holds the whole record with the key at index 0, so cell n is at 1 + 2n and its tag at
    // 2 + 2n; empty or missing fields leave the entry's defaults.
    QueueEntry entry;
    for (int n = 0; n < EntryCell::kCount; ++n) {
        const QStringView cell = fieldAt(fields, 1 + 2 * n);
        if (!cell.isEmpty())
            entry.setCell(n, decodeValue(cell));
        const QStringView tag = fieldAt(fields, 2 + 2 * n);
        if (!tag.isEmpty())
            entry.setTag(n, decodeValue(tag));
    }
    return entry;
}

// Returns false for an entry whose address cell is no valid address. Otherwise it repairs the
// derived cells in place and returns true: the domain is recomputed from the address, an unknown
// result code is cleared, and an exchanger list with any invalid host name is cleared.
bool checkEntry(QueueEntry &entry)
{
    const QString address = entry.cell(EntryCell::kAddress);
    if (!ZovaVizozirAda_v1_Lite::ValidMailAddress(address))
        return false;
    const QString domain = reDevuvod::Internet_GetDomainNameFromEmailAddress(address, true);
    // The domain cell always ends up equal to the domain derived from the address; a stored value
    // that differs is overwritten.
    if (entry.cell(EntryCell::kDomain) != domain)
        entry.setCell(EntryCell::kDomain, domain);

    QString code = entry.cell(EntryCell::kResultCode);
    if (!isResultCode(code)) {
        code.clear();
        entry.setCell(EntryCell::kResultCode, QString());
    }

    const QString exchangers = entry.cell(EntryCell::kExchangers);
    if (!exchangers.isEmpty()) {
        bool sound = true;
        // Hosts are split on commas with no trimming, and one bad name discards the whole list.
        for (const QStringView host : QStringView(exchangers).split(u',')) {
            if (!reDevuvod::Internet_isValidHostName(host.toString())) {
                sound = false;
                break;
            }
        }
        if (!sound) {
            entry.setCell(EntryCell::kExchangers, QString());
            // When no result code is kept, the lookup outcome and done cells are cleared along
            // with the exchangers; an entry with a code keeps them.
            if (!isFinalCode(code)) {
                entry.setCell(EntryCell::kLookupOutcome, QString());
                entry.setCell(EntryCell::kLookupDone, QString());
            }
        }
    }
    // The picture follows the kept code; an empty code reads as 0 through leadingInteger.
    entry.setPicture(entryPictureForResultCode(leadingInteger(code)));
    return true;
}

namespace {

// The two kinds of text the reader takes: characters, or UTF-8 bytes.
QString valueOf(QStringView field) { return decodeValue(field); }
QString valueOf(QByteArrayView field)
{
    // A marked field that is no Base64 stands as the UTF-8 text it is.
    if (!field.isEmpty() && field.front() == char(kEncodedMark))
        return decodeValue(QString::fromUtf8(field));
    return QString::fromUtf8(field);
}
char16_t unitAt(QStringView text, qsizetype i) { return text[i].unicode(); }
// Bytes are widened through uchar, so a byte above 0x7F keeps its own value. A byte of a
// multi-byte UTF-8 character never equals a tab, CR or LF, so splitting the bytes gives the same
// lines and fields as splitting the characters.
char16_t unitAt(QByteArrayView text, qsizetype i) { return char16_t(uchar(text[i])); }
qsizetype tabIn(QStringView text) { return text.indexOf(u'\t'); }
qsizetype tabIn(QByteArrayView text) { return text.indexOf('\t'); }
// The sizes are compared first, then just those bytes without regard to case, so the key view need
// not be null-terminated.
bool keyIs(QByteArrayView key, QLatin1StringView name)
{
    return key.size() == name.size() && qstrnicmp(key.data(), name.data(), size_t(key.size())) == 0;
}

// rest holds 2 * kCount tab-separated fields, each cell followed by its tag, from cell 0; further
// fields are ignored, and missing ones leave the defaults.
template <class View>
QueueEntry entryFromRecord(View rest)
{
    // rest: the fields after the key.
    QueueEntry entry;
    qsizetype start = 0;
    // The test start <= rest.size() lets a trailing empty field be read, and after the last field
    // start passes the end, which stops the loop. For example, rest "a\t" gives cell 0 "a" and an
    // empty tag.
    for (int field = 0; field < 2 * EntryCell::kCount && start <= rest.size(); ++field) {
        qsizetype end = start;
        while (end < rest.size() && unitAt(rest, end) != u'\t')
            ++end;
        const View value = rest.sliced(start, end - start);
        if (!value.isEmpty()) {
            if (field % 2 == 0)
                entry.setCell(field / 2, valueOf(value));
            else
                entry.setTag(field / 2, valueOf(value));
        }
        start = end + 1;
    }
    return entry;
}

template <class View>
DocumentContent readText(View text, const ReadProgress &progress)
{
    DocumentContent content;

    // The lines: one pass, CR LF, CR and LF alike; a line end as the last
    // character gives a last, empty line.
    std::vector<View> lines;
    // Assumes about one line per 200 units, plus a margin, to limit regrowth; the vector holds
    // views into text, so text must outlive the loop.
    lines.reserve(size_t(text.size() / 200 + 16));
    {
        qsizetype start = 0;
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = unitAt(text, i);
            if (c != u'\r' && c != u'\n')
                continue;
            lines.push_back(text.sliced(start, i - start));
            if (c == u'\r' && i + 1 < n && unitAt(text, i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
        lines.push_back(text.sliced(start));
    }

    // Progress is reported on every step-th line, and a text of fewer than 11 lines (step 0)
    // reports every line. For example, 101 lines give lastLine 100 and step 10, with reports at 0,
    // 10, ..., 100.
    const qint64 lastLine = qint64(lines.size()) - 1;
    const qint64 step = lastLine / 10;
    qint64 charactersRead = 0;
    bool logStarted = false;

    for (qint64 index = 0; index <= lastLine; ++index) {
        const View line = lines[size_t(index)];
        // Line-end characters are not counted, so the total falls short of text.size() by the line
        // ends.
        charactersRead += line.size();
        if (!line.isEmpty()) {
            const qsizetype tab = tabIn(line);
            // A line without a tab is all key and has no fields.
            const View key = tab < 0 ? line : line.first(tab);
            const View rest = tab < 0 ? View() : line.sliced(tab + 1);
            const qsizetype tab2 = tabIn(rest);
            // Header and log records take only their first field; any more fields are ignored.
            const View field2 = tab2 < 0 ? rest : rest.first(tab2);
            if (keyIs(key, QLatin1StringView("/emailAddress"))) {
                QueueEntry entry = entryFromRecord(rest);
                if (checkEntry(entry))
                    content.entries.push_back(std::move(entry));
                else
                    ++content.refusedEntries;
            } else if (keyIs(key, QLatin1StringView("/log"))) {
                // Every line counts, the leading empty ones too.
                if (logStarted)
                    content.log += u'\n';
                // The log is rebuilt with LF between lines whatever line ends the file used, and
                // an empty /log line still adds its line break.
                content.log += valueOf(field2);
                logStarted = true;
            } else if (keyIs(key, QLatin1StringView("FileVersion"))) {
                // A missing FileVersion leaves content.version at its default, and the value is
                // not checked here.
                content.version = leadingInteger(valueOf(field2));
            } else if (keyIs(key, QLatin1StringView("ListTesting"))) {
                // List mode is on only when the value reads as exactly 1.
                content.listMode = leadingInteger(valueOf(field2)) == 1;
            } else if (keyIs(key, QLatin1StringView("WindowWidth"))) {
                content.width = leadingInteger(valueOf(field2));
            } else if (keyIs(key, QLatin1StringView("WindowHeight"))) {
                content.height = leadingInteger(valueOf(field2));
            } else if (keyIs(key, QLatin1StringView("WindowLeft"))) {
                content.left = leadingInteger(valueOf(field2));
            } else if (keyIs(key, QLatin1StringView("WindowTop"))) {
                content.top = leadingInteger(valueOf(field2));
            }
        }
        if (progress && (step == 0 || index % step == 0))
            progress(index, lastLine, charactersRead);
    }
    return content;
}

} // namespace

// Both forms share readText; the byte form turns a field into text only when that field is used.
DocumentContent readDocument(QStringView text, const ReadProgress &progress)
{
    return readText(text, progress);
}

DocumentContent readDocument(QByteArrayView utf8, const ReadProgress &progress)
{
    return readText(utf8, progress);
}

} // namespace docfile
