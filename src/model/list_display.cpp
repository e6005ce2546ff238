/*
 * Makes the list's display decisions as plain functions over the list and its entries: cell
 * colours, the fitted row number, sort comparison and order, copied text, result counts, counter
 * texts and the typed-address cut. Colours and sort rules come from the column table through
 * listcolumns::at, so a column outside the table falls back to plain text and text sorting.
 * ResultCountInShares keeps its counts, a set of case-folded addresses and the list's change count
 * between calls.
 */
#include "model/list_display.h"

#include "model/row_order.h"
#include "platform/thread_sync.h"

#include "texts/catalogue.h"

#include <QElapsedTimer>
#include <QRunnable>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <utility>

namespace listdisplay {

Rgb rowBackground(bool selected, qint64 row)
{
    if (selected)
        return kSelectedRow;
    return row % 2 == 0 ? kEvenRow : kOddRow;
}

OutcomeWords OutcomeWords::fromCatalogue()
{
    OutcomeWords words;
    words.bad = {Multilingua::kBad(), Multilingua::kLooksBad(), Multilingua::kNotFound(), Multilingua::kUnknown()};
    words.valid = {Multilingua::kGood(), Multilingua::kLooksGood()};
    words.unable = {Multilingua::kUnableToTest()};
    words.errors = {GenericStrings::kError(), GenericStrings::kTimeOut(), QStringLiteral("Timed out")};
    return words;
}

const OutcomeWords &OutcomeWords::current()
{
    // The function-local static is built once, at the first call, even when several threads call
    // it.
    static const OutcomeWords words = fromCatalogue();
    return words;
}

namespace {

bool equalsAny(const QString &text, const QStringList &words)
{
    // Whole-text equality with case ignored: "Bad" matches "bad" but not "Bad (retry)".
    return std::any_of(words.begin(), words.end(),
                       [&](const QString &word) { return text.compare(word, Qt::CaseInsensitive) == 0; });
}

} // namespace

Rgb outcomeColor(const QString &text, const OutcomeWords &words)
{
    if (text.isEmpty())
        return kPlainText;
    // The order decides a text found in more than one list: bad wins over valid, and valid over
    // unable.
    if (equalsAny(text, words.bad))
        return kBadText;
    if (equalsAny(text, words.valid))
        return kValidText;
    if (equalsAny(text, words.unable))
        return kUnableText;
    // Only the error words are searched inside the text; an empty one is skipped because every
    // text contains it.
    for (const QString &word : words.errors) {
        if (!word.isEmpty() && text.contains(word, Qt::CaseInsensitive))
            return kBadText;
    }
    return kPlainText;
}

Rgb cellTextColor(bool selected, int column, const QString &text, const OutcomeWords &words)
{
    if (selected)
        return kSelectedText;
    const listcolumns::Column *described = listcolumns::at(column);
    if (described && described->colour == listcolumns::Colour::Outcome)
        return outcomeColor(text, words);
    return kPlainText;
}

QString fittedRowNumber(const QString &number, int cellWidth, const std::function<int(const QString &)> &width)
{
    // Tries prefixes from the longest down, and the first narrower than cellWidth - 5 decides. At
    // 7 pixels a character in a cell 35 wide, "12345" measures 35, its 4-character prefix 28,
    // giving "…345".
    for (qsizetype n = number.size(); n > 0; --n) {
        if (width(number.left(n)) < cellWidth - 5)
            return n == number.size() ? number : QString(QChar(0x2026)) + number.right(n - 1);
    }
    return QString();
}

// ---- Sorting ------------------------------------------------------------------------

qint64 leadingNumber(const QString &text)
{
    // Leading blanks and Tabs are skipped and one sign is read; the first non-digit ends the
    // number: "  -12x" gives -12.
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        // Reading stops before a digit that could overflow qint64, keeping the value read so far.
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10)
            break;
        value = value * 10 + (text[i].unicode() - u'0');
    }
    return negative ? -value : value;
}

QString domainField(const QString &address)
{
    const qsizetype at = address.indexOf(u'@');
    if (at < 0)
        return QString();
    const qsizetype next = address.indexOf(u'@', at + 1);
    // The length runs up to the second "@": "a@b@c" gives "b", "a@b" gives "b", "a@" gives the
    // empty text.
    return address.mid(at + 1, next < 0 ? -1 : next - at - 1);
}

SortRule sortRuleFor(int column, bool domainKey)
{
    const listcolumns::Column *described = listcolumns::at(column);
    if (!described)
        return SortRule::Text;
    // The domain rule replaces the table's rule only on columns marked domainWithKey, and only
    // while the key is down.
    if (described->domainWithKey && domainKey)
        return SortRule::Domain;
    return described->sort;
}

namespace {

template <class T>
int order(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

int compareEntries(const QueueEntry &a, const QueueEntry &b, int column, bool domainKey)
{
    const listcolumns::Column *described = listcolumns::at(column);
    // Reads the sort cell, which may differ from the shown cell: column 0 shows the row number but
    // sorts by the result code.
    const int cell = described ? described->sortCell : column;
    switch (sortRuleFor(column, domainKey)) {
    case SortRule::ResultCode:
        return order(leadingNumber(a.cell(cell)), leadingNumber(b.cell(cell)));
    case SortRule::Domain:
        return order(domainField(a.cell(cell)).toCaseFolded(), domainField(b.cell(cell)).toCaseFolded());
    case SortRule::Text:
        break;
    }
    return order(a.cell(cell).toCaseFolded(), b.cell(cell).toCaseFolded());
}

std::vector<qint64> sortedOrder(const QueueListModel &list, int column, bool domainKey, bool descending)
{
    const roworder::Order order = roworder::stableOrder(roworder::keysOf(list, column, domainKey), descending);
    return std::vector<qint64>(order.rowAt.begin(), order.rowAt.end());
}

// ---- Copy -----------------------------------------------------------------------------

QString copiedRows(const QueueListModel &list, const std::vector<qint64> &rows, const QString &eol)
{
    const QList<int> copied = listcolumns::columnsWith(listcolumns::kCopy);
    QString text;
    bool first = true;
    for (const qint64 row : rows) {
        const QueueEntry &entry = list.entry(row);
        // The line end goes before every row but the first, so none follows the last.
        if (!first)
            text += eol;
        first = false;
        for (qsizetype i = 0; i < copied.size(); ++i) {
            if (i > 0)
                text += u'\t';
            // Each copied column adds its shown cell; four copied columns give three Tabs a line.
            text += entry.cellText(listcolumns::kColumns[copied[i]].cell);
        }
    }
    return text;
}

// ---- Counts ---------------------------------------------------------------------------

namespace {

// The counter a row's result adds to; none for a row without a result.
qint64 *counterOf(const QueueEntry &entry, ResultCounts &counts, const QString &cancelled)
{
    const QString &code = entry.cellText(EntryCell::kResultCode);
    if (code == u"2" || code == u"1")
        return &counts.good;
    if (code == u"-1" || code == u"-2")
        return &counts.bad;
    // Code 3 counts as unable unless isCancelledEntry takes the row as cancelled; any other code,
    // the empty one too, counts nowhere.
    if (code == u"3" && !isCancelledEntry(entry, cancelled))
        return &counts.unable;
    return nullptr;
}

} // namespace

void countResult(const QueueEntry &entry, ResultCounts &counts)
{
    // The catalogue's text is asked for only where it decides.
    const bool unable = entry.cellText(EntryCell::kResultCode) == u"3";
    if (qint64 *kind = counterOf(entry, counts, unable ? kStatus::kStatus_Cancelled() : QString())) {
        ++*kind;
        ++counts.verified;
    }
}

ResultCounts countResults(const QueueListModel &list, bool distinctAddresses)
{
    // With no least rows, no budget and no limit, countSome runs to the last row in this one call
    // and returns true.
    if (!distinctAddresses) {
        ResultCountInShares count;
        count.countSome(list, 0, 0, 0);
        return count.counts();
    }
    ResultCounts counts;
    const QString cancelled = kStatus::kStatus_Cancelled();
    for (const QueueEntry &entry : list.entries()) {
        if (qint64 *kind = counterOf(entry, counts, cancelled)) {
            ++counts.verified;
            ++*kind;
        }
    }
    return counts;
}

namespace {

// A set of counted addresses freed on a thread of the application's pool.
// The pool hands the task over under Qt's own lock, which the thread
// sanitizer does not see: the task marks both ends of the hand-over itself.
class LetGoTask final : public QRunnable {
public:
    explicit LetGoTask(QSet<QString> &&addresses) : m_addresses(std::move(addresses))
    {
        threadsync::handOver(this);
    }
    void run() override
    {
        threadsync::takeOver(this);
        // The addresses are freed here on the pool thread; the pool then deletes the task,
        // QRunnable's auto-delete being on by default.
        m_addresses = QSet<QString>();
    }

private:
    QSet<QString> m_addresses;
};

// Lets go of a set of counted addresses. A large one is freed on a thread of
// the application's pool: freeing 700,000 strings scattered over the heap
// held the window's step 150 ms.
void letGo(QSet<QString> &addresses)
{
    constexpr qsizetype kFreedHereUpTo = 4096;
    if (addresses.size() <= kFreedHereUpTo) {
        addresses = QSet<QString>();
        return;
    }
    // std::exchange moves the set into the task and leaves the member empty, ready for new
    // inserts.
    QThreadPool::globalInstance()->start(new LetGoTask(std::exchange(addresses, QSet<QString>())));
}

} // namespace

ResultCountInShares::~ResultCountInShares()
{
    letGo(m_addresses);
}

void ResultCountInShares::restart()
{
    m_counts = {};
    letGo(m_addresses);
    m_addressesMade = false;
    m_next = 0;
}

bool ResultCountInShares::countSome(const QueueListModel &list, qint64 leastRows, int budgetMs, qint64 limit)
{
    // A changed list restarts any count that has taken rows, a finished one included; an
    // unchanged, finished list gives true again with the same figures.
    if (m_next > 0 && list.changeCount() != m_changeCount)
        restart();
    m_changeCount = list.changeCount();
    const std::vector<QueueEntry> &entries = list.entries();
    const qint64 rows = qint64(entries.size());
    const QString cancelled = kStatus::kStatus_Cancelled();
    QElapsedTimer clock;
    if (budgetMs > 0)
        clock.start();
    // The clock is read every few hundred rows: reading it costs more than
    // counting a row.
    constexpr qint64 kRowsBetweenClockReads = 256;
    const qint64 first = m_next;
    while (m_next < rows) {
        const qint64 done = m_next - first;
        // leastRows wins over limit: with limit 100 and leastRows 500 the share stops after 500
        // rows.
        if (limit > 0 && done >= limit && done >= leastRows)
            break;
        // The clock is read only at multiples of 256 rows of this share, once leastRows are done:
        // with leastRows 1000, first at 1024.
        if (budgetMs > 0 && done >= leastRows && done > 0 && done % kRowsBetweenClockReads == 0
            && clock.elapsed() >= budgetMs)
            break;
        const QueueEntry &entry = entries[size_t(m_next++)];
        qint64 *kind = counterOf(entry, m_counts, cancelled);
        if (!kind)
            continue;
        ++m_counts.verified;
        // Made when the first result is found: a list without any (a list
        // just loaded) needs no set.
        if (!m_addressesMade) {
            m_addresses.reserve(qsizetype(rows));
            m_addressesMade = true;
        }
        // One look-up a row: the set grows only for an address not yet counted.
        const qsizetype before = m_addresses.size();
        // Case-folded, so addresses differing only in case count once; a repeated address still
        // adds to verified, but to no class.
        m_addresses.insert(entry.cell(EntryCell::kAddress).toCaseFolded());
        if (m_addresses.size() != before)
            ++*kind;
    }
    if (m_next < rows)
        return false;
    // The set is not kept once the figures are made: it is as large as the list.
    letGo(m_addresses);
    return true;
}

// ---- Counter texts --------------------------------------------------------------------

QString ratioText(double ratio)
{
    return QString::number(ratio * 100.0, 'f', 2) + u'%';
}

qint64 shownVerified(const CounterInputs &in)
{
    // Negative inputs count as 0; the list page lowers verified to the rows, so 12 verified of 10
    // rows shows 10.
    const qint64 verified = std::max<qint64>(in.verified, 0);
    return in.single ? verified : std::min(verified, std::max<qint64>(in.rows, 0));
}

CounterTexts counterTexts(const CounterInputs &in)
{
    CounterTexts out;
    const auto grouped = [](qint64 n) { return QueueListModel::groupedNumber(n); };
    // A finished flag during processing falls through to the processing texts.
    const bool finishedAndIdle = in.finished && !in.processing;
    const QString done = Multilingua::kDone();
    const QString idle = GenericStatus::kStatus_Idle();
    const qint64 rows = std::max<qint64>(in.rows, 0);

    qint64 verified = std::max<qint64>(in.verified, 0);
    if (in.single) {
        // On the single page: 1/1 after a run, verified/1 during one, otherwise Done or Idle by
        // whether anything was verified.
        if (finishedAndIdle)
            out.tested = QStringLiteral("1/1");
        else if (in.processing)
            out.tested = QString::number(verified) + QStringLiteral("/1");
        else
            out.tested = verified != 0 ? done : idle;
    } else {
        // On the list page the tested text reads verified/rows, grouped, and is Idle only with no
        // run going, none finished and nothing verified.
        if (rows < verified)
            verified = rows;
        // How many rows were tested of how many, during a run and after it
        // (a stopped run's too, also once a late result has landed).
        if (finishedAndIdle || in.processing || verified != 0)
            out.tested = grouped(verified) + u'/' + grouped(rows);
        else
            out.tested = idle;
    }
    out.verified = verified;
    Q_ASSERT(verified == shownVerified(in));

    if (finishedAndIdle)
        out.current = done;
    else if (!in.processing)
        out.current = verified != 0 ? done : idle;
    else
        out.current = grouped(in.currentEntry);
    out.retries = QString::number(in.retries);

    const qint64 counts[3] = {in.good, in.bad, in.unable};
    const CounterFigures figures = counterFigures(in);
    for (int i = 0; i < 3; ++i) {
        out.counts[i] = grouped(counts[i]);
        out.ratios[i] = ratioText(figures.ratios[i]);
        out.shares[i] = figures.shares[i];
    }
    out.percent = figures.percent;
    return out;
}

CounterFigures counterFigures(const CounterInputs &in)
{
    CounterFigures out;
    const qint64 rows = std::max<qint64>(in.rows, 0);
    const qint64 verified = shownVerified(in);
    out.verified = verified;
    const qint64 counts[3] = {in.good, in.bad, in.unable};
    for (int i = 0; i < 3; ++i) {
        // Each class is divided by verified and clamped to 0 to 1, so 5 good of 4 verified gives
        // 1; nothing verified gives 0.
        const double ratio = verified > 0 ? std::clamp(double(counts[i]) / double(verified), 0.0, 1.0) : 0.0;
        out.ratios[i] = ratio;
        out.shares[i] = ratio * 100.0;
    }
    // The typed address is one address whatever the list holds.
    if (in.single)
        out.percent = verified > 0 ? 100 : 0;
    else
        out.percent = rows > 0 ? std::min<qint64>(qint64(std::floor(double(verified) / double(rows) * 100.0)), 100) : 0;
    // The list percent above is floored and capped at 100: 2 verified of 3 rows gives 66.67, shown
    // as 66.
    return out;
}

QString itemCountText(qint64 rows, qint64 selected)
{
    if (selected > 0) {
        const QString text = catalogue::replaceFirst(GenericStrings::kItemsofCountSelected(), QStringLiteral("%1"),
                                                     QueueListModel::groupedNumber(selected));
        return catalogue::replaceFirst(text, QStringLiteral("%2"), QueueListModel::groupedNumber(rows));
    }
    return catalogue::replaceFirst(GenericStrings::kItemsCustom(), QStringLiteral("%1"),
                                   QueueListModel::groupedNumber(rows));
}

// ---- The typed address ----------------------------------------------------------------

QString cutAtLineBreak(const QString &text)
{
    QString cut = text;
    // Cutting at each mark in turn leaves the text before the earliest of the three: "a\tb\nc"
    // becomes "a\tb", then "a".
    for (const QChar mark : {QChar(13), QChar(10), QChar(9)}) {
        const qsizetype at = cut.indexOf(mark);
        if (at >= 0)
            cut.truncate(at);
    }
    return cut;
}

} // namespace listdisplay
