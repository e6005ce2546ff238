#include "loading/address_base.h"

#include <QHashSeed>

#include <algorithm>
#include <bit>

bool AddressKeys::insert(const QString &key)
{
    QSet<QString> &shard = m_shards[shardOf(key)];
    const qsizetype before = shard.size();
    shard.insert(key);
    return shard.size() != before;
}

void AddressKeys::clear()
{
    for (QSet<QString> &shard : m_shards)
        shard.clear();
}

qsizetype AddressKeys::size() const
{
    qsizetype total = 0;
    for (const QSet<QString> &shard : m_shards)
        total += shard.size();
    return total;
}

void AddressKeys::reserve(qsizetype n)
{
    for (QSet<QString> &shard : m_shards)
        shard.reserve(n / kShards + n / (kShards * 8) + 1);
}

void AddressKeys::detach()
{
    for (QSet<QString> &shard : m_shards)
        shard.detach();
}

QSet<QString> AddressKeys::toSet() const
{
    QSet<QString> all;
    all.reserve(size());
    for (const QSet<QString> &shard : m_shards)
        all.unite(shard);
    return all;
}

bool AddressBase::isDuplicate(const QString &address) const
{
    return m_keys.contains(keyOf(address));
}

bool AddressBase::add(const QString &address)
{
    return add(address, keyOf(address));
}

bool AddressBase::add(const QString &address, const QString &key)
{
    if (!m_keys.insert(key))
        return false;
    m_addresses.append(address);
    return true;
}

bool AddressBase::remove(const QString &address)
{
    if (!m_keys.remove(keyOf(address)))
        return false;
    // Case-insensitive comparison folds each character as keyOf does.
    for (qsizetype i = m_addresses.size() - 1; i >= 0; --i) {
        if (QString::compare(m_addresses.at(i), address, Qt::CaseInsensitive) == 0) {
            m_addresses.removeAt(i);
            break;
        }
    }
    return true;
}

namespace {

// The texts of the addresses that left the base, by identity: where their
// characters are and how many there are. A flat open-addressing table, so
// that a look-up reads one slot and never the text itself.
class TextIdentities {
public:
    explicit TextIdentities(qsizetype n) : m_slots(std::bit_ceil(size_t(std::max<qsizetype>(n, 4)) * 2)) {}

    void insert(const QString &text)
    {
        Slot &slot = slotOf(text.constData(), text.size());
        slot = Slot{text.constData(), text.size()};
    }
    bool contains(const QString &text) const
    {
        return const_cast<TextIdentities *>(this)->slotOf(text.constData(), text.size()).data != nullptr;
    }

private:
    struct Slot {
        const QChar *data = nullptr;
        qsizetype size = 0;
    };
    // The slot of the text, or the empty one where it would go.
    Slot &slotOf(const QChar *data, qsizetype size)
    {
        const size_t mask = m_slots.size() - 1;
        const auto mixed = quint64(quintptr(data)) * 0x9E3779B97F4A7C15ULL;
        for (size_t i = size_t(mixed >> 32) & mask;; i = (i + 1) & mask) {
            Slot &slot = m_slots[i];
            if (slot.data == nullptr || (slot.data == data && slot.size == size))
                return slot;
        }
    }

    std::vector<Slot> m_slots; // at most half used
};

} // namespace

qsizetype AddressBase::remove(const QStringList &addresses)
{
    // Each key stands for exactly one address of the list: once the keys
    // are out, the addresses to drop are those whose key is gone.
    qsizetype removed = 0;
    TextIdentities gone(addresses.size());
    for (const QString &address : addresses) {
        if (m_keys.remove(keyOf(address))) {
            ++removed;
            gone.insert(address);
        }
    }
    if (removed == 0)
        return 0;
    // The rows hand over the very texts the base holds (a row and the base
    // share an address's text), so those are found by identity, without
    // reading a character: the same text has the same key, and the key of
    // each is gone. The same address in a text of its own (another copy,
    // other letter case) is found by its key, in a second pass that only
    // runs when the first has not found them all.
    qsizetype dropped = 0;
    m_addresses.removeIf([&](const QString &kept) {
        if (!gone.contains(kept))
            return false;
        ++dropped;
        return true;
    });
    if (dropped < removed)
        m_addresses.removeIf([this](const QString &kept) { return !m_keys.contains(keyOf(kept)); });
    return removed;
}

void AddressBase::clear()
{
    // The list's room goes too (QList::clear keeps it): a base emptied for
    // good should not hold a million addresses' worth of memory.
    m_addresses = QStringList();
    m_keys.clear();
}

void AddressBase::reserve(qsizetype n)
{
    m_keys.reserve(n);
    m_addresses.reserve(n);
}

void AddressBase::removeLast()
{
    m_keys.remove(keyOf(m_addresses.constLast()));
    m_addresses.removeLast();
}

size_t FileKeys::hashOf(const QString &key)
{
    // The process's own seed: a file cannot be made to collide on purpose.
    return qHash(key, QHashSeed::globalSeed());
}

FileKeys::Slot &FileKeys::slotOf(const QString &key, size_t hash)
{
    const size_t mask = m_slots.size() - 1;
    const auto tag = quint32(quint64(hash) >> 32);
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot &slot = m_slots[i];
        if (slot.place == 0 || (slot.tag == tag && m_keys[slot.place - 1] == key))
            return slot;
    }
}

void FileKeys::rebuild(size_t slots)
{
    m_slots.assign(slots, Slot());
    for (size_t i = 0; i < m_keys.size(); ++i) {
        const size_t hash = hashOf(m_keys[i]);
        slotOf(m_keys[i], hash) = Slot{quint32(quint64(hash) >> 32), quint32(i + 1)};
    }
}

void FileKeys::reserve(qsizetype n)
{
    const size_t wanted = std::bit_ceil(size_t(std::max<qsizetype>(n, 8)) * 2);
    if (wanted > m_slots.size())
        rebuild(wanted);
    m_keys.reserve(size_t(std::max<qsizetype>(n, 0)));
}

bool FileKeys::insert(const QString &key)
{
    if ((m_keys.size() + 1) * 2 > m_slots.size())
        rebuild(std::max<size_t>(16, m_slots.size() * 2));
    const size_t hash = hashOf(key);
    Slot &slot = slotOf(key, hash);
    if (slot.place != 0)
        return false;
    m_keys.push_back(key);
    slot = Slot{quint32(quint64(hash) >> 32), quint32(m_keys.size())};
    return true;
}

bool FileKeys::contains(const QString &key) const
{
    if (m_slots.empty())
        return false;
    return const_cast<FileKeys *>(this)->slotOf(key, hashOf(key)).place != 0;
}
