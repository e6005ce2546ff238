#pragma once

// What the document window shows of its address list and its counters,
// decided apart from any widget: the colours of the list's cells, the row
// number fitted to its column, the order of a sort by column, the text that
// Copy puts on the clipboard, the counts of results the list holds, the
// texts of the counters and the item count, and the cut of a typed address
// at its first line break. The window's handlers only draw or write what
// these give.

#include "model/queue_model.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace listdisplay {

// ---- Colours (opaque, the same in light and dark appearance) -------------------
// A colour as 0xRRGGBB (QRgb's value without alpha: QColor::fromRgb draws it
// opaque).
using Rgb = quint32;

inline constexpr Rgb kSelectedRow = 0x2E8AF7;
inline constexpr Rgb kEvenRow = 0xF5F5F5;
inline constexpr Rgb kOddRow = 0xFFFFFF;
inline constexpr Rgb kSelectedText = 0xFFFFFF;
inline constexpr Rgb kRowNumber = 0x3D80DF;
inline constexpr Rgb kBadText = 0xF64641;
inline constexpr Rgb kValidText = 0x21C817;
inline constexpr Rgb kUnableText = 0xFF9A00;
inline constexpr Rgb kPlainText = 0x000000;
inline constexpr Rgb kPending = 0xC8C8C8;

// The background of every cell of the row: selected rows blue, the others
// alternating light grey (rows 0, 2, 4 ...) and white.
Rgb rowBackground(bool selected, qint64 row);

// The words an outcome cell is compared with, in the interface language.
struct OutcomeWords {
    QStringList bad;    // "Bad", "Looks Bad", "Not found", "Unknown"
    QStringList valid;  // "Valid", "Looks valid"
    QStringList unable; // "Unable to test"
    QStringList errors; // found anywhere in the text: "Error", "Timeout", "Timed out"

    static OutcomeWords fromCatalogue();
    // Read from the catalogue once, at the first call: the catalogue does
    // not change once the program has started.
    static const OutcomeWords &current();
};

// The colour of a Server or Result cell's text in an unselected row: the
// whole text (letter case ignored) compared with the bad, valid and unable
// words in that order, then the error words searched anywhere; black for
// anything else (empty, progress words, a retry notice, a word with a suffix).
Rgb outcomeColor(const QString &text, const OutcomeWords &words = OutcomeWords::current());

// The text colour of a cell other than the row number: white in a selected
// row, the outcome colour in the columns whose colour rule is Outcome
// (columns 4 and 5, list_columns.h), black elsewhere.
Rgb cellTextColor(bool selected, int column, const QString &text,
                   const OutcomeWords &words = OutcomeWords::current());

// The row number shown in a cell of the given width: the whole number when
// it fits with 5 pixels to spare, otherwise "…" and as many of its last
// characters as the longest fitting prefix allows; empty when not even one
// character fits. width measures a text.
QString fittedRowNumber(const QString &number, int cellWidth, const std::function<int(const QString &)> &width);

// ---- Sorting ------------------------------------------------------------------
// The decimal number at the start of the text ("-2" -2, "" 0, "3x" 3).
qint64 leadingNumber(const QString &text);
// The second "@"-separated field of an address: the text after the first
// "@" up to the next "@" or the end; empty without "@".
QString domainField(const QString &address);

// How a column sorts, as the list's table (list_columns.h) says: column 0
// by the result code's number (bad, looks bad, untested, looks valid,
// valid, unable to test), column 2 by the domain field when the domain key
// is down, every other column (column 2 without the key) by its text with
// letter case ignored; a column outside the table by its text.
using SortRule = listcolumns::SortRule;
SortRule sortRuleFor(int column, bool domainKey);

// The order of two entries for a sort by the column: -1, 0 or 1. The rule
// reads the column's sort cell (a column outside the table: the cell of
// that number).
int compareEntries(const QueueEntry &a, const QueueEntry &b, int column, bool domainKey);

// The order of the rows after a stable sort by the column: element i is the
// row (as it stands now) that comes i-th. Keys are computed once per row.
std::vector<qint64> sortedOrder(const QueueListModel &list, int column, bool domainKey, bool descending);

// ---- Copy -----------------------------------------------------------------------
// The cells of the copied columns (list_columns.h: cells 2 to 5) of each row
// (rows in ascending order) joined by Tab, always three Tabs, the lines
// joined by eol, none after the last line; the empty text for no row.
QString copiedRows(const QueueListModel &list, const std::vector<qint64> &rows, const QString &eol);

// ---- Counts ---------------------------------------------------------------------
// The results the list holds, as a run counts them: verified counts the rows
// with a result, the three classes count addresses (letter case ignored),
// each once, by its first row with a result. Result codes 2 and 1 are valid,
// -1 and -2 bad, 3 unable to test; a row that a stopped run marked
// "Cancelled" has no result, nor a row without a code.
struct ResultCounts {
    qint64 good = 0;
    qint64 bad = 0;
    qint64 unable = 0;
    qint64 verified = 0;
    bool operator==(const ResultCounts &) const = default;
};
// distinctAddresses: the caller knows that no two rows hold the same address
// (letter case ignored), so each row with a result counts, with no set of
// the addresses counted.
ResultCounts countResults(const QueueListModel &list, bool distinctAddresses = false);
// Adds one row to counts as countResults counts a row of a list whose
// addresses are distinct.
void countResult(const QueueEntry &entry, ResultCounts &counts);

// countResults a share of the rows at a time, for a list too long to count
// in one step of the event loop: what the rows counted so far gave is kept
// between shares, and a change of the rows between two shares (the list's
// changeCount) starts the count again from the first row, so the figures
// are always those of the rows as they stand at the end.
class ResultCountInShares {
public:
    ResultCountInShares() = default;
    ~ResultCountInShares();
    ResultCountInShares(const ResultCountInShares &) = delete;
    ResultCountInShares &operator=(const ResultCountInShares &) = delete;
    // Forgets what was counted: the next share starts at the first row.
    void restart();
    // Counts on from where the last share stopped: at least leastRows rows,
    // then until budgetMs is spent (0: no time limit) or limit rows are
    // counted in this share (0: no limit). True when every row is counted.
    bool countSome(const QueueListModel &list, qint64 leastRows, int budgetMs, qint64 limit);
    // The figures once countSome has given true.
    const ResultCounts &counts() const { return m_counts; }
    // The rows counted by the shares so far (since the last start again).
    qint64 counted() const { return m_next; }

private:
    ResultCounts m_counts;
    QSet<QString> m_addresses;
    bool m_addressesMade = false;
    qint64 m_next = 0;
    quint64 m_changeCount = 0;
};

// ---- Counter texts ------------------------------------------------------------------
struct CounterInputs {
    bool single = false;     // the single-address page is shown
    bool finished = false;   // the end of a run asks for the figures
    bool processing = false; // a run is going
    qint64 verified = 0;     // rows (or the typed address) with a final result
    qint64 rows = 0;         // rows of the list
    qint64 currentEntry = 0;
    qint64 retries = 0;
    qint64 good = 0;
    qint64 bad = 0;
    qint64 unable = 0;
};

struct CounterTexts {
    qint64 verified = 0; // the verified count after lowering it to the rows (list page)
    QString tested;      // ST_Tested
    QString current;     // ST_Current
    QString retries;     // ST_Retries
    QString counts[3];   // valid, bad, unable: summary Count cells and badges
    QString ratios[3];   // summary Ratio cells
    qint64 percent = 0;  // Label_Progress's number
    double shares[3] = {0, 0, 0}; // progress picture: valid, bad, unable shares in %
};

// The texts of every counter display for the inputs. Ratios are shares of
// the verified count, each at most 100 %, 0 when nothing is verified.
CounterTexts counterTexts(const CounterInputs &in);
// Its verified count alone (CounterTexts::verified), without the texts.
qint64 shownVerified(const CounterInputs &in);
// Its figures alone (verified, percent and shares), without the texts.
struct CounterFigures {
    qint64 verified = 0;
    qint64 percent = 0;
    double ratios[3] = {0, 0, 0}; // of the verified count, 0 to 1
    double shares[3] = {0, 0, 0}; // the same in %
};
CounterFigures counterFigures(const CounterInputs &in);

// A ratio as the summary shows it: 0.75 gives "75.00%".
QString ratioText(double ratio);

// "n items" or, with rows selected, "k of n selected".
QString itemCountText(qint64 rows, qint64 selected);

// ---- The typed address ----------------------------------------------------------------
// The text before its first carriage return, then before its first line
// feed, then before its first Tab.
QString cutAtLineBreak(const QString &text);

} // namespace listdisplay
