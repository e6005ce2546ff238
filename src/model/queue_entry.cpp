#include "model/queue_entry.h"

#include "app/core/failures.h"
#include "model/repeated_texts.h"
#include "texts/catalogue.h"

#include <QHashFunctions>

#include <algorithm>

namespace {

// Where a cell lives inside EntryCells: which array, at which position.
enum class Part : quint8 { Address, Run, Spare };
struct Place {
    Part part;
    quint8 index;
};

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

const QString &emptyText()
{
    static const QString empty;
    return empty;
}

// Stands for the row's address in a kept tag: a noncharacter, so a tag that
// holds it itself is kept as it is.
constexpr char16_t kAddressMark = 0xFFFF;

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
    if (!array) {
        if (text.isEmpty())
            return;
        array = std::make_unique<Array>();
    }
    (*array)[index] = text;
}

} // namespace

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

bool isCancelledEntry(const QueueEntry &entry, const QString &cancelled)
{
    return entry.cellText(EntryCell::kResultCode) == u"3"
        && entry.cellText(EntryCell::kProgress).compare(cancelled, Qt::CaseInsensitive) == 0;
}

bool isCancelledEntry(const QueueEntry &entry)
{
    return entry.cellText(EntryCell::kResultCode) == u"3" && isCancelledEntry(entry, kStatus::kStatus_Cancelled());
}

namespace {

// What a block's strings are told apart by: the string itself (its
// characters' address and its length), any empty text alike.
size_t stringIdentity(const QString &text, size_t seed)
{
    if (text.isEmpty())
        return qHashMulti(seed, 0);
    return qHashMulti(seed, quintptr(text.constData()), text.size());
}

bool sameString(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && b.isEmpty();
    return a.constData() == b.constData() && a.size() == b.size();
}

} // namespace

// ---- The shared blocks ----------------------------------------------------------

bool EntryRunTexts::isEmpty() const
{
    return std::all_of(texts.begin(), texts.end(), [](const QString &text) { return text.isEmpty(); });
}

bool EntryRunTexts::sameStrings(const EntryRunTexts &other) const
{
    for (size_t i = 0; i < texts.size(); ++i) {
        if (!sameString(texts[i], other.texts[i]))
            return false;
    }
    return true;
}

size_t EntryRunTexts::stringsHash() const
{
    size_t hash = 0;
    for (const QString &text : texts)
        hash = stringIdentity(text, hash);
    return hash;
}

EntryTags::EntryTags(const EntryTags &other)
    : QSharedData(other), detail(other.detail), server(other.server), others(cloneOf(other.others))
{
}

bool EntryTags::isEmpty() const
{
    return detail.text.isEmpty() && server.text.isEmpty()
        && (!others || std::all_of(others->begin(), others->end(), [](const QString &text) { return text.isEmpty(); }));
}

bool EntryTags::sameStrings(const EntryTags &other) const
{
    if (detail.addressMarked != other.detail.addressMarked || server.addressMarked != other.server.addressMarked
        || !sameString(detail.text, other.detail.text) || !sameString(server.text, other.server.text)
        || bool(others) != bool(other.others))
        return false;
    if (others) {
        for (size_t i = 0; i < others->size(); ++i) {
            if (!sameString((*others)[i], (*other.others)[i]))
                return false;
        }
    }
    return true;
}

size_t EntryTags::stringsHash() const
{
    size_t hash = qHashMulti(0, detail.addressMarked, server.addressMarked);
    hash = stringIdentity(detail.text, hash);
    hash = stringIdentity(server.text, hash);
    if (others) {
        for (const QString &text : *others)
            hash = stringIdentity(text, hash);
    }
    return hash;
}

// ---- EntryCells ---------------------------------------------------------------

EntryCells::EntryCells(const EntryCells &other)
    : QSharedData(other), m_address(other.m_address), m_run(other.m_run), m_spare(cloneOf(other.m_spare))
{
}

const QString &EntryCells::cell(int index) const
{
    const Place place = kPlaces[index];
    switch (place.part) {
    case Part::Address:
        return m_address[place.index];
    case Part::Run:
        return m_run ? m_run->texts[place.index] : emptyText();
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
        if (!m_run) {
            if (text.isEmpty())
                break;
            m_run = new EntryRunTexts;
        } else {
            m_run.detach(); // other rows keep their texts
        }
        m_run->texts[place.index] = text;
        // A row whose run texts were all emptied (a reset) keeps no block.
        if (text.isEmpty() && m_run->isEmpty())
            m_run.reset();
        break;
    case Part::Spare:
        writeIn(m_spare, place.index, text);
        break;
    }
}

void EntryCells::clearResults()
{
    m_run.reset();
    writeIn(m_spare, kPlaces[14].index, QString());
}

void EntryCells::shareTexts(RepeatedTexts &texts)
{
    // The source record and the address are a row's own (the list holds
    // each address once): only the type and the domain repeat.
    texts.share(m_address[2]);
    texts.share(m_address[3]);
    // A block other rows share is written into by no one.
    if (m_run && m_run->ref.loadRelaxed() == 1) {
        for (QString &text : m_run->texts)
            texts.share(text);
    }
    if (m_spare) {
        for (QString &text : *m_spare)
            texts.share(text);
    }
    shareRunTexts(texts);
}

void EntryCells::shareRunTexts(RepeatedTexts &texts)
{
    if (m_run)
        texts.shareBlock(m_run);
}

// ---- QueueEntry ---------------------------------------------------------------

const QString &QueueEntry::address() const
{
    return m_cells ? m_cells->cell(EntryCell::kAddress) : emptyText();
}

void QueueEntry::keepTag(KeptTag &kept, const QString &text) const
{
    const QString &address = this->address();
    const qsizetype at = address.isEmpty() ? -1 : text.indexOf(address);
    if (at < 0 || text.contains(QChar(kAddressMark))) {
        kept.text = text;
        kept.addressMarked = false;
        return;
    }
    QString marked;
    marked.reserve(text.size() - address.size() + 1);
    marked.append(QStringView(text).left(at));
    marked.append(QChar(kAddressMark));
    marked.append(QStringView(text).mid(at + address.size()));
    kept.text = std::move(marked);
    kept.addressMarked = true;
}

QString QueueEntry::keptTagText(const KeptTag &kept) const
{
    if (!kept.addressMarked)
        return kept.text;
    const qsizetype at = kept.text.indexOf(QChar(kAddressMark));
    const QString &address = this->address();
    QString text;
    text.reserve(kept.text.size() - 1 + address.size());
    text.append(QStringView(kept.text).left(at));
    text.append(address);
    text.append(QStringView(kept.text).mid(at + 1));
    return text;
}

void QueueEntry::unmarkTags()
{
    if (!m_tags || (!m_tags->detail.addressMarked && !m_tags->server.addressMarked))
        return;
    EntryTags &tags = ownTags();
    for (KeptTag *kept : {&tags.detail, &tags.server}) {
        if (kept->addressMarked)
            *kept = KeptTag{keptTagText(*kept), false};
    }
}

EntryTags &QueueEntry::ownTags()
{
    if (!m_tags)
        m_tags = new EntryTags;
    else
        m_tags.detach(); // other rows keep their tags
    return *m_tags;
}

void QueueEntry::dropEmptyTags()
{
    if (m_tags && m_tags->isEmpty())
        m_tags.reset();
}

QueueEntry QueueEntry::makeNew(const QString &sourceRecord, const QString &address, const QString &type,
                               const QString &domain)
{
    QueueEntry entry;
    entry.setCell(EntryCell::kSourceRecord, sourceRecord);
    entry.setCell(EntryCell::kAddress, address);
    entry.setCell(EntryCell::kType, type);
    entry.setCell(EntryCell::kDomain, domain);
    entry.m_picture = EntryPicture::Icon_Recipient_Generic;
    return entry;
}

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
    if (index >= EntryCell::kCount || !m_cells)
        return QString();
    return m_cells->cell(int(index));
}

void QueueEntry::setCell(qint64 index, const QString &text)
{
    checkWritable(index);
    if (index == EntryCell::kAddress)
        unmarkTags();
    if (!m_cells) {
        if (text.isEmpty())
            return;
        m_cells = new EntryCells;
    }
    m_cells->setCell(int(index), text); // makes the block this entry's own first
}

QString QueueEntry::tag(qint64 index) const
{
    checkReadable(index);
    if (index >= EntryCell::kCount || !m_tags)
        return QString();
    if (index == EntryCell::kDetail)
        return keptTagText(m_tags->detail);
    if (index == EntryCell::kVerifierStatus)
        return keptTagText(m_tags->server);
    return textIn(m_tags->others, int(index));
}

std::array<QStringView, 3> QueueEntry::tagParts(int index) const
{
    if (!m_tags)
        return {};
    const KeptTag *kept = index == EntryCell::kDetail           ? &m_tags->detail
                          : index == EntryCell::kVerifierStatus ? &m_tags->server
                                                                : nullptr;
    if (!kept)
        return {QStringView(textIn(m_tags->others, index)), {}, {}};
    const QStringView text(kept->text);
    if (!kept->addressMarked)
        return {text, {}, {}};
    const qsizetype at = text.indexOf(QChar(kAddressMark));
    return {text.left(at), QStringView(address()), text.mid(at + 1)};
}

const QString &QueueEntry::cellText(int index) const
{
    return m_cells ? m_cells->cell(index) : emptyText();
}

void QueueEntry::setTag(qint64 index, const QString &text)
{
    checkWritable(index);
    if (!m_tags && text.isEmpty())
        return;
    EntryTags &tags = ownTags();
    if (index == EntryCell::kDetail)
        keepTag(tags.detail, text);
    else if (index == EntryCell::kVerifierStatus)
        keepTag(tags.server, text);
    else
        writeIn(tags.others, int(index), text);
    if (text.isEmpty())
        dropEmptyTags();
}

void QueueEntry::shareTexts(RepeatedTexts &texts)
{
    // Written through the pointer only when no one else holds the block, so
    // that nothing is copied.
    if (m_cells.constData() && m_cells.constData()->ref.loadRelaxed() == 1)
        m_cells->shareTexts(texts);
    // Likewise a block of tags other rows share is left as it is (its texts
    // went through here when it was made).
    if (m_tags && m_tags->ref.loadRelaxed() == 1) {
        // A tag set before the address (as a document is read) takes the
        // address out now.
        for (KeptTag *kept : {&m_tags->detail, &m_tags->server}) {
            if (!kept->addressMarked && !kept->text.isEmpty())
                keepTag(*kept, QString(kept->text));
            texts.share(kept->text);
        }
        if (m_tags->others) {
            for (QString &text : *m_tags->others)
                texts.share(text);
        }
    }
    if (m_tags)
        texts.shareBlock(m_tags);
}

void QueueEntry::shareTag(qint64 index, RepeatedTexts &texts)
{
    if (!m_tags || !EntryCell::isCell(index))
        return;
    if (m_tags->ref.loadRelaxed() == 1) {
        if (index == EntryCell::kDetail)
            texts.share(m_tags->detail.text);
        else if (index == EntryCell::kVerifierStatus)
            texts.share(m_tags->server.text);
        else if (m_tags->others)
            texts.share((*m_tags->others)[size_t(index)]);
    }
    texts.shareBlock(m_tags);
}

void QueueEntry::shareBlocks(RepeatedTexts &texts)
{
    if (m_cells.constData() && m_cells.constData()->ref.loadRelaxed() == 1)
        m_cells->shareRunTexts(texts);
    if (m_tags)
        texts.shareBlock(m_tags);
}

void QueueEntry::reset()
{
    // The cells emptied are the run's texts and cell 14: a row that holds
    // none of them keeps its block as it is (shared with the mirror), and
    // one that does lets go of the run's block, shared with other rows,
    // instead of copying it to clear it.
    if (const EntryCells *cells = m_cells.constData();
        cells && (cells->runTexts() || !cells->cell(14).isEmpty()))
        m_cells->clearResults(); // a block someone else holds is copied first
    if (m_tags && (!m_tags->detail.text.isEmpty() || !m_tags->server.text.isEmpty())) {
        const bool othersEmpty = !m_tags->others
            || std::all_of(m_tags->others->begin(), m_tags->others->end(),
                           [](const QString &text) { return text.isEmpty(); });
        if (othersEmpty) {
            m_tags.reset(); // no tag would be left
        } else {
            EntryTags &tags = ownTags();
            tags.detail = KeptTag{};
            tags.server = KeptTag{};
        }
    }
    m_picture = EntryPicture::Icon_Recipient_Generic;
}
