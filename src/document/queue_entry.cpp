/*
 * Stores the texts of one address-list entry compactly and maps result codes to row pictures.
 * EntryCells spreads the cell indexes over three arrays as kPlaces says. The address array always
 * exists. The run and spare arrays are made only when a non-empty text is first written to them,
 * and a read from a missing one gives one shared empty string. QueueEntry holds the EntryCells
 * block through m_cells, which copies share until one of them writes. It also holds optional Tags
 * that are made on the first non-empty tag. Reads accept any non-negative index and answer empty
 * past the cells; writes need an index that EntryCell::isCell accepts.
 */
#include "document/queue_entry.h"

#include "app/core/failures.h"
#include "app/named_pictures.h"

#include <QPixmap>

namespace {

// Where a cell lives inside EntryCells: which array, at which position.
enum class Part : quint8 { Address, Run, Spare };
// The array (part) and the slot within it where kPlaces puts a cell index.
struct Place {
    Part part;
    quint8 index;
};

// Indexed by cell number, with one entry for every index below EntryCell::kCount (21 here). For
// example, cell 9 is slot 3 of the address array and cell 14 is slot 3 of the spare array. cell
// and setCell index this table directly, so they need an index from 0 to kCount-1.
constexpr std::array<Place, EntryCell::kCount> kPlaces = {{
    {Part::Spare, 0},   // 0 row number (empty)
    {Part::Address, 0}, // 1 source record
    {Part::Address, 1}, // 2 address
    {Part::Address, 2}, // 3 type
    {Part::Run, 0},     // 4 lookup outcome
    {Part::Run, 1},     // 5 progress or result
    {Part::Spare, 1},   // 6
    {Part::Spare, 2},   // 7
    {Part::Run, 2},     // 8 retries
    {Part::Address, 3}, // 9 domain
    {Part::Run, 3},     // 10 lookup settled
    {Part::Run, 4},     // 11 detail
    {Part::Run, 5},     // 12 mail exchangers
    {Part::Run, 6},     // 13 verifier status
    {Part::Spare, 3},   // 14
    {Part::Run, 7},     // 15 result code
    {Part::Spare, 4},   // 16
    {Part::Spare, 5},   // 17
    {Part::Spare, 6},   // 18
    {Part::Spare, 7},   // 19
    {Part::Spare, 8},   // 20
}};

// A static empty string, so a read from a missing array can return a reference that stays valid
// after the call.
const QString &emptyText()
{
    static const QString empty;
    return empty;
}

// A deep copy of an optional array: a new array for a present one, null for a missing one, so the
// copy owns arrays of its own.
template <class Array>
std::unique_ptr<Array> cloneOf(const std::unique_ptr<Array> &array)
{
    return array ? std::make_unique<Array>(*array) : nullptr;
}

// The text at index of an array that may not exist.
template <class Array>
const QString &textIn(const std::unique_ptr<Array> &array, int index)
{
    return array ? (*array)[index] : emptyText();
}

// Writes into an array that is made on the first non-empty text.
template <class Array>
void writeIn(std::unique_ptr<Array> &array, int index, const QString &text)
{
    // Writing an empty text into a missing array does nothing, because a missing array already
    // reads as empty; unused arrays therefore stay unallocated.
    if (!array) {
        if (text.isEmpty())
            return;
        array = std::make_unique<Array>();
    }
    (*array)[index] = text;
}

} // namespace

QPixmap entryPicturePixmap(EntryPicture picture)
{
    switch (picture) {
    case EntryPicture::None:
        return QPixmap();
    case EntryPicture::Icon_Recipient_Generic:
        return Icon_Recipient_Generic();
    case EntryPicture::Icon_OK_Thick:
        return Icon_OK_Thick();
    case EntryPicture::Icon_KO_Thick:
        return Icon_KO_Thick();
    case EntryPicture::IconAlert:
        return IconAlert();
    case EntryPicture::Icon_Refresh:
        return Icon_Refresh();
    }
    return QPixmap();
}

// Codes -2 and -1 give the KO picture, 1 and 2 the OK picture and 3 the alert. Any other code, 0
// included, gives the generic recipient picture.
EntryPicture entryPictureForResultCode(qint64 code)
{
    switch (code) {
    case -2:
    case -1:
        return EntryPicture::Icon_KO_Thick;
    case 1:
    case 2:
        return EntryPicture::Icon_OK_Thick;
    case 3:
        return EntryPicture::IconAlert;
    default:
        return EntryPicture::Icon_Recipient_Generic;
    }
}

// ---- EntryCells ---------------------------------------------------------------

EntryCells::EntryCells(const EntryCells &other)
    : QSharedData(other), m_address(other.m_address), m_run(cloneOf(other.m_run)), m_spare(cloneOf(other.m_spare))
{
}

// kPlaces decides which array answers; a missing run or spare array reads as empty.
const QString &EntryCells::cell(int index) const
{
    const Place place = kPlaces[index];
    switch (place.part) {
    case Part::Address:
        return m_address[place.index];
    case Part::Run:
        return textIn(m_run, place.index);
    case Part::Spare:
        return textIn(m_spare, place.index);
    }
    return emptyText();
}

void EntryCells::setCell(int index, const QString &text)
{
    const Place place = kPlaces[index];
    switch (place.part) {
    case Part::Address:
        m_address[place.index] = text;
        break;
    case Part::Run:
        writeIn(m_run, place.index, text);
        break;
    case Part::Spare:
        writeIn(m_spare, place.index, text);
        break;
    }
}

// ---- QueueEntry ---------------------------------------------------------------

QueueEntry::QueueEntry(const QueueEntry &other) : m_cells(other.m_cells), m_picture(other.m_picture)
{
    // Tags are copied field by field, with the others array cloned, so the copy does not share tag
    // arrays with the original.
    if (other.m_tags) {
        m_tags = std::make_unique<Tags>();
        m_tags->detail = other.m_tags->detail;
        m_tags->server = other.m_tags->server;
        m_tags->others = cloneOf(other.m_tags->others);
    }
}

// Builds a full copy first and then moves it in, so a copy that throws leaves this entry
// unchanged.
QueueEntry &QueueEntry::operator=(const QueueEntry &other)
{
    if (this != &other) {
        QueueEntry copy(other);
        *this = std::move(copy);
    }
    return *this;
}

QueueEntry QueueEntry::makeNew(const QString &sourceRecord, const QString &address, const QString &type,
                               const QString &domain)
{
    QueueEntry entry;
    entry.setCell(EntryCell::kSourceRecord, sourceRecord);
    entry.setCell(EntryCell::kAddress, address);
    entry.setCell(EntryCell::kType, type);
    entry.setCell(EntryCell::kDomain, domain);
    // New entries start with the generic recipient picture, the same picture that reset puts back.
    entry.m_picture = EntryPicture::Icon_Recipient_Generic;
    return entry;
}

// Writes need an index that isCell accepts, while checkReadable refuses only negatives. A read of
// cell 25 therefore gives an empty text instead of throwing.
void QueueEntry::checkWritable(qint64 index)
{
    if (!EntryCell::isCell(index))
        throw OutOfBoundsException(QStringLiteral("no cell %1 in an entry").arg(index));
}

void QueueEntry::checkReadable(qint64 index)
{
    if (index < 0)
        throw OutOfBoundsException(QStringLiteral("no cell %1 in an entry").arg(index));
}

QString QueueEntry::cell(qint64 index) const
{
    checkReadable(index);
    // An entry with no block has every cell empty.
    if (index >= EntryCell::kCount || !m_cells)
        return QString();
    return m_cells->cell(int(index));
}

void QueueEntry::setCell(qint64 index, const QString &text)
{
    checkWritable(index);
    // An entry stays without a block for as long as only empty texts are written to it.
    if (!m_cells) {
        if (text.isEmpty())
            return;
        m_cells = new EntryCells;
    }
    m_cells->setCell(int(index), text); // makes the block this entry's own first
}

// Detail and verifier status have fields of their own. Any other index reads the optional others
// array at the same index as the cell.
QString QueueEntry::tag(qint64 index) const
{
    checkReadable(index);
    if (index >= EntryCell::kCount || !m_tags)
        return QString();
    if (index == EntryCell::kDetail)
        return m_tags->detail;
    if (index == EntryCell::kVerifierStatus)
        return m_tags->server;
    return textIn(m_tags->others, int(index));
}

void QueueEntry::setTag(qint64 index, const QString &text)
{
    checkWritable(index);
    if (!m_tags) {
        if (text.isEmpty())
            return;
        m_tags = std::make_unique<Tags>();
    }
    if (index == EntryCell::kDetail)
        m_tags->detail = text;
    else if (index == EntryCell::kVerifierStatus)
        m_tags->server = text;
    else
        writeIn(m_tags->others, int(index), text);
}

// Clears what a run produced: the result cells, the detail and verifier-status tags and the
// picture. The address cells stay.
void QueueEntry::reset()
{
    // Cell 14 is a spare slot (see kPlaces) and is cleared with the run's cells.
    static constexpr std::array kResultCells = {
        EntryCell::kLookupOutcome, EntryCell::kProgress, EntryCell::kRetries, EntryCell::kLookupDone,
        EntryCell::kDetail,        EntryCell::kExchangers, EntryCell::kVerifierStatus, 14,
        EntryCell::kResultCode,
    };
    // Only cells that hold a text are written, so a reset of an untouched
    // entry keeps its block shared.
    const EntryCells *cells = m_cells.constData();
    for (int index : kResultCells) {
        // The block can be detached by the write, so the pointer is read again before the next
        // cell is checked.
        if (cells && !cells->cell(index).isEmpty()) {
            m_cells->setCell(index, QString());
            cells = m_cells.constData();
        }
    }
    // setTag with an empty text makes no Tags on an entry that has none.
    setTag(EntryCell::kDetail, QString());
    setTag(EntryCell::kVerifierStatus, QString());
    m_picture = EntryPicture::Icon_Recipient_Generic;
}
