#include "model/row_order.h"

#include "model/queue_model.h"

#include <QStringView>

#include <algorithm>
#include <deque>
#include <thread>

namespace roworder {

using platform::LargeVector;

listdisplay::SortRule ruleFor(int column, bool domainKey)
{
    return listdisplay::sortRuleFor(column, domainKey);
}

int cellFor(int column, bool)
{
    // The table's sort cell: the result code (15) for column 0, the address
    // (2) for column 2 with or without the domain key, the column's own cell
    // otherwise.
    const listcolumns::Column *described = listcolumns::at(column);
    return described ? described->sortCell : column;
}

Keys keysOf(const std::vector<QueueEntry> &entries, listdisplay::SortRule rule, int cell)
{
    Keys keys;
    keys.rule = rule;
    keys.cell = cell;
    keys.rows.resize(entries.size());
    for (size_t row = 0; row < entries.size(); ++row)
        keys.rows[row] = entries[row].cells().constData();
    return keys;
}

Keys keysOf(const QueueListModel &list, int column, bool domainKey)
{
    return keysOf(list.entries(), ruleFor(column, domainKey), cellFor(column, domainKey));
}

namespace {

// Leaves a sort that has been cancelled, from wherever it has got to.
struct Cancelled {
};

// Checked often enough for a cancelled sort to stop within moments: every
// few thousand rows, and at each comparison of the main sort.
class CancelCheck {
public:
    explicit CancelCheck(const std::atomic<bool> *cancelled) : m_cancelled(cancelled) {}
    // A check of the same flag for another thread (with a count of its own).
    CancelCheck forAnotherThread() const { return CancelCheck(m_cancelled); }
    void now() const
    {
        if (m_cancelled && m_cancelled->load(std::memory_order_relaxed))
            throw Cancelled();
    }
    // At every 4096th call.
    void often()
    {
        if ((++m_calls & 4095) == 0)
            now();
    }

private:
    const std::atomic<bool> *m_cancelled;
    quint32 m_calls = 0;
};

// Many rows are worked on in parts, each on a thread of its own (at most
// four, this thread one of them); few rows in one part on this thread.
constexpr size_t kRowsForParts = 200'000;

size_t partsFor(size_t rows)
{
    if (rows < kRowsForParts)
        return 1;
    return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
}

// Calls work(part, begin, end, check) for parts of 0 to rows, each part on
// a thread of its own; cancelled in any part, it is cancelled as a whole once
// every part has ended.
template <class Work>
void inParts(size_t rows, size_t parts, CancelCheck &check, const Work &work)
{
    if (parts <= 1) {
        work(size_t(0), size_t(0), rows, check);
        return;
    }
    std::atomic<bool> partCancelled{false};
    const auto part = [&](size_t p, CancelCheck &own) {
        try {
            work(p, rows * p / parts, rows * (p + 1) / parts, own);
        } catch (const Cancelled &) {
            partCancelled.store(true);
        }
    };
    std::vector<std::thread> threads;
    for (size_t p = 1; p < parts; ++p) {
        threads.emplace_back([&, p] {
            CancelCheck own = check.forAnotherThread();
            part(p, own);
        });
    }
    part(0, check);
    for (std::thread &thread : threads)
        thread.join();
    if (partCancelled.load())
        throw Cancelled();
}

const QString &textOf(const EntryCells *cells, int cell)
{
    static const QString empty;
    return cells && EntryCell::isCell(cell) ? cells->cell(cell) : empty;
}

// Reading the rows' texts one after another waits on memory three times a
// row (the row's block of texts, the text, its characters), each at a place
// of its own: asked for a few rows ahead, the three are on their way while
// earlier rows are read. Call at(row) before reading row, rows in order.
class ReadAhead {
public:
    ReadAhead(const Keys &keys, size_t end) : m_keys(keys), m_end(end) {}
    void at(size_t row) const
    {
        if (row + 24 < m_end) {
            if (const EntryCells *cells = m_keys.rows[row + 24])
                __builtin_prefetch(cells);
        }
        if (row + 12 < m_end) {
            if (const EntryCells *cells = m_keys.rows[row + 12])
                __builtin_prefetch(&textOf(cells, m_keys.cell));
        }
        if (row + 4 < m_end) {
            if (const EntryCells *cells = m_keys.rows[row + 4])
                __builtin_prefetch(textOf(cells, m_keys.cell).constData());
        }
    }

private:
    const Keys &m_keys;
    size_t m_end;
};

// The inverse of rowAt.
Order orderOf(LargeVector<quint32> rowAt)
{
    Order order;
    order.placeOf.resize(rowAt.size());
    for (size_t i = 0; i < rowAt.size(); ++i)
        order.placeOf[rowAt[i]] = quint32(i);
    order.rowAt = std::move(rowAt);
    return order;
}

// ---- Rows placed by rank ------------------------------------------------------

// The order of rows ranked 0 to ranks - 1 (equal keys, equal rank): by rank
// (from the highest when descending), and by row within a rank.
LargeVector<quint32> placeByRank(const LargeVector<quint32> &rank, quint32 ranks, bool descending, CancelCheck &check)
{
    std::vector<size_t> next(size_t(ranks) + 1, 0);
    const auto bucket = [&](quint32 r) { return descending ? ranks - 1 - r : r; };
    for (const quint32 r : rank)
        ++next[bucket(r)];
    size_t sum = 0;
    for (size_t &n : next) {
        const size_t count = n;
        n = sum;
        sum += count;
    }
    LargeVector<quint32> rowAt(rank.size());
    for (size_t row = 0; row < rank.size(); ++row) {
        check.often();
        rowAt[next[bucket(rank[row])]++] = quint32(row);
    }
    return rowAt;
}

// ---- Numbers --------------------------------------------------------------------

LargeVector<quint32> numberOrder(const Keys &keys, bool descending, CancelCheck &check)
{
    const size_t n = keys.rows.size();
    LargeVector<qint64> numbers(n);
    const ReadAhead ahead(keys, n);
    for (size_t row = 0; row < n; ++row) {
        check.often();
        ahead.at(row);
        numbers[row] = listdisplay::leadingNumber(textOf(keys.rows[row], keys.cell));
    }
    const auto [low, high] = std::minmax_element(numbers.begin(), numbers.end());
    if (quint64(*high) - quint64(*low) < 4096) {
        // Result codes: a handful of values, the rows placed by a count.
        std::vector<quint32> rankOf(size_t(quint64(*high) - quint64(*low)) + 1, 0);
        for (const qint64 number : numbers)
            rankOf[size_t(quint64(number) - quint64(*low))] = 1;
        quint32 ranks = 0;
        for (quint32 &r : rankOf)
            r = r ? ranks++ : 0;
        LargeVector<quint32> rank(n);
        for (size_t row = 0; row < n; ++row)
            rank[row] = rankOf[size_t(quint64(numbers[row]) - quint64(*low))];
        return placeByRank(rank, ranks, descending, check);
    }
    LargeVector<quint32> rowAt(n);
    for (size_t row = 0; row < n; ++row)
        rowAt[row] = quint32(row);
    std::sort(rowAt.begin(), rowAt.end(), [&](quint32 a, quint32 b) {
        check.often();
        if (numbers[a] != numbers[b])
            return descending ? numbers[a] > numbers[b] : numbers[a] < numbers[b];
        return a < b;
    });
    return rowAt;
}

// ---- Texts ------------------------------------------------------------------------

// A key text as it is compared. Letters A to Z are folded as they are read;
// a text with characters beyond ASCII is folded beforehand.
struct View {
    const char16_t *data = nullptr;
    quint32 size = 0;
};

inline char16_t folded(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

QStringView domainOf(const QString &address)
{
    const qsizetype at = address.indexOf(u'@');
    if (at < 0)
        return QStringView();
    const qsizetype next = address.indexOf(u'@', at + 1);
    return QStringView(address).mid(at + 1, next < 0 ? address.size() - at - 1 : next - at - 1);
}

// Whether a text has a character beyond U+00FF.
bool isWide(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xff; });
}

// The view of a row's key; a folded copy of a text that is not ASCII is
// kept in store (whose elements never move). wide becomes true for a key
// with a character beyond U+00FF.
View viewOf(const Keys &keys, size_t row, std::deque<QString> &store, bool &wide)
{
    const QString &text = textOf(keys.rows[row], keys.cell);
    QStringView key = keys.rule == listdisplay::SortRule::Domain ? domainOf(text) : QStringView(text);
    if (!QtPrivate::isAscii(key)) {
        // The very folding of QString::toCaseFolded on the key's text.
        store.push_back(key.toString().toCaseFolded());
        key = store.back();
        wide = wide || isWide(key);
    }
    return View{key.utf16(), quint32(key.size())};
}

// One text being sorted: a window of its characters from the depth reached,
// packed into three numbers so that the numbers compare as the characters
// do (past its end a text reads 0), and how many characters it has from that
// depth on, at most one more than the window holds (more follow). Texts with
// equal pieces and tails are equal up to the depth + the window, or equal.
//
// Where no text of the sort has a character beyond U+00FF (addresses,
// mostly) a character takes 8 bits and the window 24 characters; otherwise
// 16 bits and 12 characters. All texts of one sort are read alike.
struct Window {
    quint32 bits;  // 8 or 16
    quint32 width; // characters: 24 or 12
};

constexpr Window kNarrow{8, 24};
constexpr Window kWide{16, 12};

struct Item {
    quint64 piece[3];
    quint32 tail;
    quint32 index; // of the view
};

inline void readWindow(Item &item, const View &view, quint32 depth, Window window)
{
    const quint32 each = window.width / 3;
    for (quint32 w = 0; w < 3; ++w) {
        quint64 piece = 0;
        const quint32 from = depth + each * w;
        for (quint32 i = from; i < from + each; ++i)
            piece = (piece << window.bits) | (i < view.size ? folded(view.data[i]) : 0);
        item.piece[w] = piece;
    }
    item.tail = view.size > depth ? std::min<quint32>(view.size - depth, window.width + 1) : 0;
}

// -1, 0 or 1: the windows of two items compared.
inline int compareWindows(const Item &a, const Item &b)
{
    for (int w = 0; w < 3; ++w) {
        if (a.piece[w] != b.piece[w])
            return a.piece[w] < b.piece[w] ? -1 : 1;
    }
    return a.tail < b.tail ? -1 : (a.tail > b.tail ? 1 : 0);
}

// Orders two items by their windows in the direction asked, items whose
// windows tie by index.
struct ItemLess {
    bool descending;
    CancelCheck *check;
    bool operator()(const Item &a, const Item &b) const
    {
        check->often();
        const int c = compareWindows(a, b);
        if (c != 0)
            return descending ? c > 0 : c < 0;
        return a.index < b.index;
    }
};

// Sorts items[low, high) by their windows: in parts on several threads for
// many items, the sorted parts then merged.
void sortItems(LargeVector<Item> &items, size_t low, size_t high, bool descending, CancelCheck &check)
{
    const size_t n = high - low;
    const auto at = [&](size_t i) { return items.begin() + qsizetype(low + i); };
    const size_t parts = partsFor(n);
    inParts(n, parts, check, [&](size_t, size_t begin, size_t end, CancelCheck &own) {
        std::sort(at(begin), at(end), ItemLess{descending, &own});
    });
    if (parts <= 1)
        return;
    // Sorted runs, merged two by two into the other buffer until one is
    // left; the last merge goes back into items.
    std::vector<size_t> bounds;
    for (size_t p = 0; p <= parts; ++p)
        bounds.push_back(n * p / parts);
    LargeVector<Item> other(n);
    bool inOther = false;
    while (bounds.size() > 2) {
        check.now();
        const auto from = [&](size_t i) { return inOther ? other.begin() + qsizetype(i) : at(i); };
        const auto to = [&](size_t i) { return inOther ? at(i) : other.begin() + qsizetype(i); };
        std::vector<size_t> merged{0};
        for (size_t b = 0; b + 1 < bounds.size(); b += 2) {
            const size_t last = b + 2 < bounds.size() ? bounds[b + 2] : bounds[b + 1];
            std::merge(from(bounds[b]), from(bounds[b + 1]), from(bounds[b + 1]), from(last), to(bounds[b]),
                       ItemLess{descending, &check});
            merged.push_back(last);
        }
        bounds = std::move(merged);
        inOther = !inOther;
    }
    if (inOther)
        std::copy(other.begin(), other.end(), at(0));
}

// Runs of items whose texts agree up to depth and go on after it.
struct Run {
    size_t low;
    size_t high;
    quint32 depth;
};

// The runs of items[low, high) that still tie once their windows are read
// at depth.
void findTies(const LargeVector<Item> &items, const Run &run, Window window, std::vector<Run> &ties)
{
    for (size_t i = run.low; i < run.high;) {
        size_t j = i + 1;
        while (j < run.high && compareWindows(items[j], items[i]) == 0)
            ++j;
        if (j - i > 1 && items[i].tail > window.width)
            ties.push_back({i, j, run.depth + window.width});
        i = j;
    }
}

// Sorts each run (and what ties in it) by the characters after its depth.
void sortTies(LargeVector<Item> &items, const LargeVector<View> &views, std::vector<Run> runs, Window window,
              bool descending, CancelCheck &check)
{
    while (!runs.empty()) {
        check.now();
        const Run run = runs.back();
        runs.pop_back();
        for (size_t i = run.low; i < run.high; ++i)
            readWindow(items[i], views[items[i].index], run.depth, window);
        sortItems(items, run.low, run.high, descending, check);
        findTies(items, run, window, runs);
    }
}

// The order of the items (their windows read at depth 0): by text in the
// direction asked, equal texts by index.
LargeVector<quint32> orderOfItems(LargeVector<Item> &items, const LargeVector<View> &views, Window window,
                                  bool descending, CancelCheck &check)
{
    sortItems(items, 0, items.size(), descending, check);
    // Runs that tie over the first window are sorted by their next
    // characters; many of them are shared out over several threads.
    std::vector<Run> ties;
    findTies(items, {0, items.size(), 0}, window, ties);
    size_t tied = 0;
    for (const Run &run : ties)
        tied += run.high - run.low;
    const size_t parts = std::min(partsFor(tied), ties.size());
    inParts(ties.size(), parts, check, [&](size_t, size_t begin, size_t end, CancelCheck &own) {
        sortTies(items, views, std::vector<Run>(ties.begin() + qsizetype(begin), ties.begin() + qsizetype(end)),
                 window, descending, own);
    });
    LargeVector<quint32> order(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        order[i] = items[i].index;
    return order;
}

// The order of the views' texts: by text in the direction asked, equal
// texts by index. wide: some text has a character beyond U+00FF.
LargeVector<quint32> orderOfViews(const LargeVector<View> &views, bool wide, bool descending, CancelCheck &check)
{
    const Window window = wide ? kWide : kNarrow;
    LargeVector<Item> items(views.size());
    inParts(views.size(), partsFor(views.size()), check, [&](size_t, size_t begin, size_t end, CancelCheck &own) {
        for (size_t i = begin; i < end; ++i) {
            own.often();
            items[i].index = quint32(i);
            readWindow(items[i], views[i], 0, window);
        }
    });
    return orderOfItems(items, views, window, descending, check);
}

// ---- Texts that many rows share -----------------------------------------------------

inline quint64 hashOf(const View &view)
{
    quint64 h = 1469598103934665603ull;
    for (quint32 i = 0; i < view.size; ++i)
        h = (h ^ folded(view.data[i])) * 1099511628211ull;
    return h ^ (h >> 29);
}

inline bool sameText(const View &a, const View &b)
{
    if (a.size != b.size)
        return false;
    for (quint32 i = 0; i < a.size; ++i) {
        if (folded(a.data[i]) != folded(b.data[i]))
            return false;
    }
    return true;
}

// Numbers the distinct texts (letter case folded) of the first rows of
// views: unitOf gives each row the number of its text, units the texts.
// False as soon as there are more than most of them.
bool distinctTexts(const LargeVector<View> &views, size_t rows, size_t most, LargeVector<quint32> &unitOf,
                   LargeVector<View> &units, CancelCheck &check)
{
    size_t capacity = 64;
    while (capacity < 2 * most + 2)
        capacity *= 2;
    LargeVector<quint32> table(capacity, 0); // unit + 1; 0: free
    // Rows that hold one string share its characters: the unit of the last
    // text seen at each address is remembered, so most rows are numbered
    // without reading their text.
    constexpr size_t kRecent = 1024;
    std::vector<std::pair<const char16_t *, quint32>> recent(kRecent, {nullptr, 0});
    unitOf.resize(rows);
    units.clear();
    for (size_t row = 0; row < rows; ++row) {
        check.often();
        const View &view = views[row];
        auto &seen = recent[(quintptr(view.data) >> 4) & (kRecent - 1)];
        if (view.data && seen.first == view.data && units[seen.second].size == view.size) {
            unitOf[row] = seen.second;
            continue;
        }
        size_t slot = size_t(hashOf(view)) & (capacity - 1);
        while (table[slot] != 0 && !sameText(units[table[slot] - 1], view))
            slot = (slot + 1) & (capacity - 1);
        if (table[slot] == 0) {
            if (units.size() >= most)
                return false;
            units.push_back(view);
            table[slot] = quint32(units.size());
        }
        unitOf[row] = table[slot] - 1;
        seen = {view.data, unitOf[row]};
    }
    return true;
}

LargeVector<quint32> textOrder(const Keys &keys, bool descending, CancelCheck &check)
{
    const size_t n = keys.rows.size();
    const size_t parts = partsFor(n);
    // Folded copies of the texts beyond ASCII, a store for each part.
    std::vector<std::deque<QString>> stores(parts + 1);
    LargeVector<View> views(n);
    // A sample of the rows shows whether they share few distinct texts:
    // then each distinct text is sorted once and the rows are placed by a
    // count.
    const size_t sample = std::min<size_t>(n, 65536);
    // Whether a key has a character beyond U+00FF, for each part (and the
    // sample).
    std::vector<char> wideIn(parts + 1, 0);
    const auto anyWide = [&] { return std::any_of(wideIn.begin(), wideIn.end(), [](char w) { return w != 0; }); };
    const ReadAhead ahead(keys, n);
    for (size_t row = 0; row < sample; ++row) {
        check.often();
        ahead.at(row);
        bool wide = false;
        views[row] = viewOf(keys, row, stores[parts], wide);
        wideIn[parts] |= char(wide);
    }
    LargeVector<quint32> unitOf;
    LargeVector<View> units;
    if (n >= 64 && distinctTexts(views, sample, sample / 8, unitOf, units, check)) {
        inParts(n - sample, parts, check, [&](size_t part, size_t begin, size_t end, CancelCheck &own) {
            std::deque<QString> &store = stores[part];
            bool wide = false;
            for (size_t row = sample + begin; row < sample + end; ++row) {
                own.often();
                ahead.at(row);
                views[row] = viewOf(keys, row, store, wide);
            }
            wideIn[part] |= char(wide);
        });
        if (distinctTexts(views, n, n / 4, unitOf, units, check)) {
            // The distinct texts differ: each one's place is its rank.
            const LargeVector<quint32> unitOrder = orderOfViews(units, anyWide(), false, check);
            LargeVector<quint32> unitRank(units.size());
            for (size_t i = 0; i < unitOrder.size(); ++i)
                unitRank[unitOrder[i]] = quint32(i);
            LargeVector<quint32> rank(n);
            for (size_t row = 0; row < n; ++row)
                rank[row] = unitRank[unitOf[row]];
            return placeByRank(rank, quint32(units.size()), descending, check);
        }
        return orderOfViews(views, anyWide(), descending, check);
    }
    // Mostly distinct texts: each row's view and first window in one pass,
    // while its text is at hand, read as narrow characters unless the sample
    // showed wide ones; where a wide one turns up after the sample, the
    // windows are read again.
    LargeVector<Item> items(n);
    const Window first = anyWide() ? kWide : kNarrow;
    inParts(n, parts, check, [&](size_t part, size_t begin, size_t end, CancelCheck &own) {
        std::deque<QString> &store = stores[part];
        bool wide = false;
        for (size_t row = begin; row < end; ++row) {
            own.often();
            if (row >= sample) {
                ahead.at(row);
                views[row] = viewOf(keys, row, store, wide);
            }
            items[row].index = quint32(row);
            readWindow(items[row], views[row], 0, first);
        }
        wideIn[part] |= char(wide);
    });
    const Window window = anyWide() ? kWide : kNarrow;
    if (window.bits != first.bits) {
        inParts(n, parts, check, [&](size_t, size_t begin, size_t end, CancelCheck &own) {
            for (size_t row = begin; row < end; ++row) {
                own.often();
                readWindow(items[row], views[row], 0, window);
            }
        });
    }
    return orderOfItems(items, views, window, descending, check);
}

} // namespace

Order stableOrder(const Keys &keys, bool descending, const std::atomic<bool> *cancelled)
{
    if (keys.rows.empty())
        return {};
    CancelCheck check(cancelled);
    try {
        LargeVector<quint32> rowAt = keys.rule == listdisplay::SortRule::ResultCode
            ? numberOrder(keys, descending, check)
            : textOrder(keys, descending, check);
        check.now();
        return orderOf(std::move(rowAt));
    } catch (const Cancelled &) {
        return {};
    }
}

} // namespace roworder
