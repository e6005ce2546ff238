#include "model/document_format.h"

#include "texts/address_syntax.h"
#include "texts/internet.h"

#include <QHash>
#include <QIODevice>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace docfile {

namespace {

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

bool keyIs(QStringView key, QLatin1StringView name)
{
    return key.compare(name, Qt::CaseInsensitive) == 0;
}

QStringView fieldAt(const QList<QStringView> &fields, qsizetype index)
{
    return index < fields.size() ? fields.at(index) : QStringView();
}

bool isResultCode(const QString &code)
{
    return code.isEmpty() || code == u"2" || code == u"1" || code == u"-1" || code == u"-2" || code == u"3";
}

bool isFinalCode(const QString &code)
{
    return !code.isEmpty();
}

} // namespace

QString encodeValue(const QString &value)
{
    if (!needsEncoding(value))
        return value;
    return kEncodedMark + QString::fromLatin1(value.toUtf8().toBase64());
}

QString decodeValue(QStringView field)
{
    if (field.isEmpty() || field.front() != kEncodedMark)
        return field.toString();
    const QByteArray base64 = field.sliced(1).toLatin1();
    auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return field.toString();
    return QString::fromUtf8(*decoded);
}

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
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    return negative ? -value : value;
}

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
        if (c == u'\r' && i + 1 < n && log.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    lines.append(log.mid(start));
    return lines;
}

// ---- Writing ---------------------------------------------------------------------------

DocumentWriter::DocumentWriter(QIODevice &device, qsizetype chunkBytes)
    : m_device(device), m_chunkBytes(qMax<qsizetype>(chunkBytes, 1))
{
    m_buffer.reserve(m_chunkBytes + 64 * 1024);
}

void DocumentWriter::writeRecord(const QString &record)
{
    if (m_failed)
        return;
    m_buffer.append(record.toUtf8());
    m_buffer.append('\n');
    flushWhenFull();
}

void DocumentWriter::flushWhenFull()
{
    if (m_buffer.size() >= m_chunkBytes)
        flush();
}

void DocumentWriter::appendValue(const QString &value)
{
    const QStringView parts[1] = {QStringView(value)};
    appendParts(parts);
}

namespace {

// Copies the characters of a text to `to` as bytes while they are ASCII
// other than Tab, CR and LF (their own bytes in UTF-8, and nothing the
// format encodes); returns how many it copied: the text's size when it
// copied them all.
qsizetype copyPlainAscii(QStringView text, char *to)
{
    const char16_t *from = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    // Eight characters at a time.
    const __m128i notAscii = _mm_set1_epi16(short(0xFF80));
    const __m128i tab = _mm_set1_epi16(u'\t');
    const __m128i lf = _mm_set1_epi16(u'\n');
    const __m128i cr = _mm_set1_epi16(u'\r');
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i));
        const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(v, notAscii), zero);
        const __m128i marked =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, tab), _mm_cmpeq_epi16(v, lf)), _mm_cmpeq_epi16(v, cr));
        if (_mm_movemask_epi8(_mm_andnot_si128(marked, ascii)) != 0xFFFF)
            break;
        _mm_storel_epi64(reinterpret_cast<__m128i *>(to + i), _mm_packus_epi16(v, v));
    }
#endif
    for (; i < n; ++i) {
        const char16_t u = from[i];
        if (u >= 0x80 || u == u'\t' || u == u'\r' || u == u'\n')
            return i;
        to[i] = char(u);
    }
    return n;
}

} // namespace

void DocumentWriter::appendParts(std::span<const QStringView> parts, char lead)
{
    // The common value is ASCII without a Tab, CR or LF, and its characters
    // are its bytes: they are copied as they are looked at, and anything
    // else (rare) goes the long way through the joined text.
    qsizetype length = 0;
    for (const QStringView part : parts)
        length += part.size();
    qsizetype at = m_buffer.size();
    m_buffer.resize(at + (lead ? 1 : 0) + length);
    char *to = m_buffer.data() + at;
    if (lead) {
        *to++ = lead;
        ++at;
    }
    bool plain = true;
    for (const QStringView part : parts) {
        const qsizetype copied = copyPlainAscii(part, to);
        to += copied;
        if (copied != part.size()) {
            plain = false;
            break;
        }
    }
    if (plain && (length == 0 || m_buffer.at(at) != char(kEncodedMark)))
        return;
    m_buffer.truncate(at);
    QString value;
    value.reserve(length);
    for (const QStringView part : parts)
        value.append(part);
    const QByteArray utf8 = value.toUtf8();
    if (!needsEncoding(value)) {
        m_buffer.append(utf8);
        return;
    }
    // encodeValue's text as bytes: the mark is one byte in UTF-8, Base64
    // is ASCII.
    m_buffer.append(char(kEncodedMark));
    m_buffer.append(utf8.toBase64());
}

bool DocumentWriter::flush()
{
    if (!m_failed && !m_buffer.isEmpty()) {
        errno = 0;
        if (m_device.write(m_buffer) != m_buffer.size()) {
            m_failed = true;
            m_systemError = errno;
        }
        // Emptied, its room kept: clear() would give the room back, and the
        // next chunk would grow it again a step at a time.
        m_buffer.resize(0);
    }
    return !m_failed;
}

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
    // The bytes of entryRecord's text, made without the text.
    if (m_failed)
        return;
    m_buffer.append("/emailAddress");
    for (int c = 0; c < EntryCell::kCount; ++c) {
        const QStringView cell[1] = {QStringView(entry.cellText(c))};
        appendParts(cell, '\t');
        const std::array<QStringView, 3> tag = entry.tagParts(c);
        appendParts(tag, '\t');
    }
    m_buffer.append('\n');
    flushWhenFull();
}

void DocumentWriter::writeLogLine(const QString &line)
{
    if (m_failed)
        return;
    m_buffer.append("/log\t");
    appendValue(line);
    m_buffer.append('\n');
    flushWhenFull();
}

// ---- Reading ---------------------------------------------------------------------------

QueueEntry entryFromFields(const QList<QStringView> &fields)
{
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

namespace {

// Whether every mail exchanger of a list (names joined by ",") is a strict
// host name.
bool exchangersSound(const QString &exchangers)
{
    for (const QStringView host : QStringView(exchangers).split(u',')) {
        if (!reDevuvod::Internet_isValidHostName(host.toString()))
            return false;
    }
    return true;
}

// Exchanger lists already checked by one reader: the rows of a domain carry
// the same list.
class ExchangerChecks {
public:
    bool sound(const QString &exchangers)
    {
        const auto known = m_checked.constFind(exchangers);
        if (known != m_checked.cend())
            return known.value();
        const bool result = exchangersSound(exchangers);
        if (m_checked.size() < kMostRemembered)
            m_checked.insert(exchangers, result);
        return result;
    }

private:
    static constexpr qsizetype kMostRemembered = 4096;
    QHash<QString, bool> m_checked;
};

bool checkEntryWith(QueueEntry &entry, ExchangerChecks *checks)
{
    const QString address = entry.cell(EntryCell::kAddress);
    if (!ZovaVizozirAda_v1_Lite::ValidMailAddress(address))
        return false;
    const QString domain = reDevuvod::Internet_GetDomainNameFromEmailAddress(address, true);
    if (entry.cell(EntryCell::kDomain) != domain)
        entry.setCell(EntryCell::kDomain, domain);

    QString code = entry.cell(EntryCell::kResultCode);
    if (!isResultCode(code)) {
        code.clear();
        entry.setCell(EntryCell::kResultCode, QString());
    }

    const QString exchangers = entry.cell(EntryCell::kExchangers);
    if (!exchangers.isEmpty() && !(checks ? checks->sound(exchangers) : exchangersSound(exchangers))) {
        entry.setCell(EntryCell::kExchangers, QString());
        if (!isFinalCode(code)) {
            entry.setCell(EntryCell::kLookupOutcome, QString());
            entry.setCell(EntryCell::kLookupDone, QString());
        }
    }
    // A row that a stopped run marked cancelled holds code 3 but no result:
    // it opens untested, as the stop left it.
    entry.setPicture(isCancelledEntry(entry) ? EntryPicture::Icon_Recipient_Generic
                                             : entryPictureForResultCode(leadingInteger(code)));
    return true;
}

} // namespace

bool checkEntry(QueueEntry &entry)
{
    return checkEntryWith(entry, nullptr);
}

namespace {

// Pieces the device reader reads at once.
constexpr qsizetype kReadChunkBytes = 4 << 20;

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
char16_t unitAt(QByteArrayView text, qsizetype i) { return char16_t(uchar(text[i])); }
// The index of the first c at or after from; -1 when there is none.
qsizetype indexIn(QStringView text, char c, qsizetype from) { return text.indexOf(QChar(c), from); }
qsizetype indexIn(QByteArrayView text, char c, qsizetype from)
{
    if (from >= text.size())
        return -1;
    const void *found = std::memchr(text.data() + from, c, size_t(text.size() - from));
    return found ? static_cast<const char *>(found) - text.data() : -1;
}
bool keyIs(QByteArrayView key, QLatin1StringView name)
{
    return key.size() == name.size() && qstrnicmp(key.data(), name.data(), size_t(key.size())) == 0;
}

// Calls onLine with each line of the text, in order; a line ends at CR LF,
// a lone CR or a lone LF. With last, what follows the last line end is a
// line too (empty when the text ends with a line end) and the text's size
// is returned; without it, that rest is left alone and its start returned.
// Each character is looked at once, whatever mix of line ends the text has.
template <class View, class F>
qsizetype forEachLine(View text, bool last, F &&onLine)
{
    const qsizetype n = text.size();
    qsizetype start = 0;
    // The next LF and CR at or after start; -2 not looked for yet, -1 none.
    qsizetype nextLf = -2;
    qsizetype nextCr = -2;
    for (;;) {
        if (nextLf != -1 && nextLf < start)
            nextLf = indexIn(text, '\n', start);
        if (nextCr != -1 && nextCr < start)
            nextCr = indexIn(text, '\r', start);
        const qsizetype end = nextLf < 0 ? nextCr : nextCr < 0 ? nextLf : std::min(nextLf, nextCr);
        if (end < 0)
            break;
        onLine(text.sliced(start, end - start));
        start = end + 1;
        if (end == nextCr && start < n && unitAt(text, start) == u'\n')
            ++start;
    }
    if (!last)
        return start;
    onLine(text.sliced(start));
    return n;
}

// The same over what a device gives from its current position to its end,
// read a piece at a time into one buffer that holds a piece and the line
// not yet complete (a line longer than a piece makes it grow). False when a
// read failed.
template <class F>
bool forEachDeviceLine(QIODevice &device, qsizetype chunkBytes, F &&onLine,
                       const std::function<bool()> &stopRequested = {})
{
    QByteArray buffer;
    qsizetype held = 0; // the start of a line not yet ended, at the front
    for (;;) {
        if (stopRequested && stopRequested())
            return false;
        if (buffer.size() - held < chunkBytes)
            buffer.resize(std::max(buffer.size() * 2, held + chunkBytes));
        const qint64 got = device.read(buffer.data() + held, buffer.size() - held);
        if (got < 0)
            return false;
        if (got == 0) {
            forEachLine(QByteArrayView(buffer.constData(), held), true, onLine);
            return true;
        }
        held += qsizetype(got);
        QByteArrayView text(buffer.constData(), held);
        // A CR at the end may be the first half of a CR LF: it waits for
        // the next piece.
        if (text.back() == '\r')
            text.chop(1);
        const qsizetype rest = forEachLine(text, false, onLine);
        held -= rest;
        if (held > 0)
            std::memmove(buffer.data(), buffer.constData() + rest, size_t(held));
    }
}

// Whether a line may be an entry record: its key begins "/e" (any case).
template <class View>
bool mayBeEntry(View line)
{
    return line.size() >= 2 && unitAt(line, 0) == u'/' && (unitAt(line, 1) | 0x20) == u'e';
}

// The texts of entry fields that repeat from row to row (types, outcomes,
// result texts and codes, domains, exchanger lists, DNS replies) are made
// once and shared by every entry that holds them, as the rows of a run
// share them: fewer allocations while reading, less memory afterwards. A
// field whose texts hardly repeat (addresses, source records, server
// replies) soon stops being looked up. Only for the reader of bytes.
class SharedTexts {
public:
    QString value(int field, QStringView text) { return valueOf(text); }
    QString value(int field, QByteArrayView bytes)
    {
        Field &f = m_fields[size_t(field)];
        if (f.off || bytes.size() > kLongestShared)
            return valueOf(bytes);
        const auto known = f.texts.constFind(QByteArray::fromRawData(bytes.data(), bytes.size()));
        const bool hit = known != f.texts.cend();
        QString text = hit ? known.value() : valueOf(bytes);
        if (!hit && f.texts.size() < kMostPerField && m_bytesHeld + bytes.size() <= kMostBytesHeld) {
            f.texts.insert(bytes.toByteArray(), text);
            m_bytesHeld += bytes.size();
        }
        // Every so many look-ups, a field that found less than a quarter of
        // its texts is no longer looked up.
        f.hits += hit ? 1 : 0;
        if (++f.lookups == kTrialLookups) {
            if (f.hits * 4 < f.lookups) {
                f.off = true;
                for (auto it = f.texts.cbegin(); it != f.texts.cend(); ++it)
                    m_bytesHeld -= it.key().size();
                f.texts = {};
            }
            f.lookups = 0;
            f.hits = 0;
        }
        return text;
    }

private:
    static constexpr qsizetype kLongestShared = 4096;
    static constexpr qsizetype kMostPerField = 1024;
    static constexpr qsizetype kMostBytesHeld = 4 << 20;
    static constexpr qint64 kTrialLookups = 2048;
    struct Field {
        QHash<QByteArray, QString> texts;
        qint64 lookups = 0;
        qint64 hits = 0;
        bool off = false;
    };
    std::array<Field, 2 * EntryCell::kCount> m_fields;
    qsizetype m_bytesHeld = 0;
};

template <class View>
QueueEntry entryFromRecord(View rest, SharedTexts &shared)
{
    // rest: the fields after the key.
    QueueEntry entry;
    qsizetype start = 0;
    for (int field = 0; field < 2 * EntryCell::kCount && start <= rest.size(); ++field) {
        qsizetype end = indexIn(rest, '\t', start);
        if (end < 0)
            end = rest.size();
        const View value = rest.sliced(start, end - start);
        if (!value.isEmpty()) {
            if (field % 2 == 0)
                entry.setCell(field / 2, shared.value(field, value));
            else
                entry.setTag(field / 2, shared.value(field, value));
        }
        start = end + 1;
    }
    return entry;
}

// What the lines of a document mean, taken one line at a time in file
// order; the progress is given after the lines the steps ask for.
template <class View>
class RecordReader {
public:
    RecordReader(qint64 lines, qint64 entryLines, const ReadProgress &progress,
                 const std::function<void(QueueEntry &&)> &entrySink = {})
        : m_lastLine(lines - 1), m_step(m_lastLine / 10), m_progress(progress), m_entrySink(entrySink)
    {
        if (!m_entrySink)
            content.entries.reserve(size_t(std::max<qint64>(entryLines, 0)));
    }

    void operator()(View line)
    {
        m_charactersRead += line.size();
        // The last line is what follows the last line end: empty unless the
        // file ends in a cut record.
        if (m_index == m_lastLine && !line.isEmpty() && content.version == kFormatVersion && content.entryCount)
            content.lastRecordCut = true;
        else if (!line.isEmpty())
            record(line);
        if (m_progress && (m_step == 0 || m_index % m_step == 0))
            m_progress(m_index, m_lastLine, m_charactersRead);
        ++m_index;
    }

    DocumentContent content;

private:
    void record(View line)
    {
        const qsizetype tab = indexIn(line, '\t', 0);
        const View key = tab < 0 ? line : line.first(tab);
        const View rest = tab < 0 ? View() : line.sliced(tab + 1);
        if (keyIs(key, QLatin1StringView("/emailAddress"))) {
            ++content.entryRecords;
            QueueEntry entry = entryFromRecord(rest, m_shared);
            if (!checkEntryWith(entry, &m_exchangers))
                ++content.refusedEntries;
            else if (m_entrySink)
                m_entrySink(std::move(entry));
            else
                content.entries.push_back(std::move(entry));
            return;
        }
        const qsizetype tab2 = indexIn(rest, '\t', 0);
        const View field2 = tab2 < 0 ? rest : rest.first(tab2);
        if (keyIs(key, QLatin1StringView("/log"))) {
            // Every line counts, the leading empty ones too.
            if (m_logStarted)
                content.log += u'\n';
            content.log += valueOf(field2);
            m_logStarted = true;
        } else if (keyIs(key, QLatin1StringView("FileVersion"))) {
            content.version = leadingInteger(valueOf(field2));
        } else if (keyIs(key, QLatin1StringView("EmailCount"))) {
            content.entryCount = leadingInteger(valueOf(field2));
        } else if (keyIs(key, QLatin1StringView("ListTesting"))) {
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

    const qint64 m_lastLine;
    const qint64 m_step;
    const ReadProgress &m_progress;
    const std::function<void(QueueEntry &&)> m_entrySink;
    SharedTexts m_shared;
    ExchangerChecks m_exchangers;
    qint64 m_index = 0;
    qint64 m_charactersRead = 0;
    bool m_logStarted = false;
};

// The lines of a text, and those of them that may be entry records.
struct LineCount {
    qint64 lines = 0;
    qint64 entryLines = 0;

    template <class View>
    void operator()(View line)
    {
        ++lines;
        if (mayBeEntry(line))
            ++entryLines;
    }
};

template <class View>
DocumentContent readText(View text, const ReadProgress &progress)
{
    // Two passes over the text: the progress steps need the number of
    // lines before the first line is read.
    LineCount count;
    forEachLine(text, true, [&count](View line) { count(line); });
    RecordReader<View> reader(count.lines, count.entryLines, progress);
    forEachLine(text, true, [&reader](View line) { reader(line); });
    return std::move(reader.content);
}

} // namespace

qint64 missingEntries(const DocumentContent &content)
{
    if (content.version != kFormatVersion || !content.entryCount || *content.entryCount <= content.entryRecords)
        return 0;
    return *content.entryCount - content.entryRecords;
}

bool isCutShort(const DocumentContent &content)
{
    return content.lastRecordCut || missingEntries(content) > 0;
}

DocumentContent readDocument(QStringView text, const ReadProgress &progress)
{
    return readText(text, progress);
}

DocumentContent readDocument(QByteArrayView utf8, const ReadProgress &progress)
{
    return readText(utf8, progress);
}

std::optional<DocumentContent> readDocument(QIODevice &device, const ReadProgress &progress, qsizetype chunkBytes)
{
    if (chunkBytes <= 0)
        chunkBytes = kReadChunkBytes;
    // The lines are counted in a first pass over the device, then read in a
    // second one from the same place.
    const qint64 origin = device.pos();
    LineCount count;
    if (!forEachDeviceLine(device, chunkBytes, [&count](QByteArrayView line) { count(line); }))
        return std::nullopt;
    if (!device.seek(origin))
        return std::nullopt;
    RecordReader<QByteArrayView> reader(count.lines, count.entryLines, progress);
    if (!forEachDeviceLine(device, chunkBytes, [&reader](QByteArrayView line) { reader(line); }))
        return std::nullopt;
    return std::move(reader.content);
}

bool readDocumentLines(QIODevice &device, const LineSinks &sinks, qsizetype batchBytes, qsizetype chunkBytes)
{
    if (chunkBytes <= 0)
        chunkBytes = kReadChunkBytes;
    const qint64 origin = device.pos();
    LineCount count;
    if (!forEachDeviceLine(
            device, chunkBytes, [&count](QByteArrayView line) { count(line); }, sinks.stopRequested))
        return false;
    if (!device.seek(origin))
        return false;
    if (sinks.counted)
        sinks.counted(count.lines, count.entryLines);
    QByteArray batch;
    batch.reserve(batchBytes + 4096);
    const auto handOn = [&] {
        if (!batch.isEmpty() && sinks.lines)
            sinks.lines(std::exchange(batch, QByteArray()));
        batch.reserve(batchBytes + 4096);
    };
    const bool read = forEachDeviceLine(
        device, chunkBytes,
        [&](QByteArrayView line) {
            batch.append(line);
            batch.append('\n');
            if (batch.size() >= batchBytes)
                handOn();
        },
        sinks.stopRequested);
    if (!read)
        return false;
    handOn();
    return true;
}

class DocumentLines::Reader {
public:
    Reader(qint64 lines, qint64 entryLines, ReadProgress progress, const std::function<void(QueueEntry &&)> &entry)
        : m_progress(std::move(progress)), records(lines, entryLines, m_progress, entry)
    {
    }
    // The records' reader refers to it.
    const ReadProgress m_progress;
    RecordReader<QByteArrayView> records;
};

DocumentLines::DocumentLines(qint64 lines, qint64 entryLines, ReadProgress progress,
                             std::function<void(QueueEntry &&entry)> entry)
    : m_reader(std::make_unique<Reader>(lines, entryLines, std::move(progress), std::move(entry)))
{
}

DocumentLines::~DocumentLines() = default;

void DocumentLines::read(QByteArrayView batch)
{
    qsizetype start = 0;
    while (start < batch.size()) {
        const qsizetype end = indexIn(batch, '\n', start);
        if (end < 0) {
            m_reader->records(batch.sliced(start));
            return;
        }
        m_reader->records(batch.sliced(start, end - start));
        start = end + 1;
    }
}

DocumentContent DocumentLines::takeContent()
{
    return std::exchange(m_reader->records.content, DocumentContent());
}

} // namespace docfile
