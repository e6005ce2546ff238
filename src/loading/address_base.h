#pragma once

// The addresses admitted to one document window's list, in admission order,
// with a hash set of their case-folded forms beside them: the duplicate test
// of the list ignores letter case and must stay fast for a million entries.
//
// The window owns one AddressBase (its gAddressBase) and uses it on the main
// thread only. An address file loader gets a snapshot of the keys when it is
// started (knownKeys()) and never reads the base itself.

#include <QHashFunctions>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <utility>
#include <vector>

// A set of address keys kept in shards by a hash of the key: a set grows by
// rehashing every key it holds, and one set of a million keys would stop its
// thread for a tenth of a second or more when it does; a shard holds a
// sixty-fourth of the keys. Copies share their shards until one side writes
// into a shard (Qt's implicit sharing, shard by shard), so a snapshot costs
// the writer a small copy now and then instead of one large one.
class AddressKeys {
public:
    static constexpr int kShards = 64;

    bool contains(const QString &key) const { return m_shards[shardOf(key)].contains(key); }
    // Inserts the key; false when it was there already.
    bool insert(const QString &key);
    bool remove(const QString &key) { return m_shards[shardOf(key)].remove(key); }
    void clear();
    // Makes room for n keys in all (spread over the shards).
    void reserve(qsizetype n);
    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    // Unshares every shard (the reader of a snapshot calls it on its own
    // thread, sparing the writer the copies).
    void detach();
    // All keys in one set.
    QSet<QString> toSet() const;

private:
    static size_t shardOf(const QString &key)
    {
        // Seeded apart from the shards' own hashing, so the keys of one
        // shard still spread over its buckets.
        return size_t(qHash(key, size_t(0x9E3779B97F4A7C15ULL))) % kShards;
    }

    std::array<QSet<QString>, kShards> m_shards;
};

// The keys of the addresses one loader finds in its file, on the loader's
// thread: an open-addressing table of each key's hash and its place among
// the keys. A lookup compares hashes and reads a key's text only where they
// are equal, so a new key costs one probe of the table; with room made for
// the file's lines up front the table never grows while the file is read.
// Neither shared nor copied: a loader makes one and lets it go.
class FileKeys {
public:
    FileKeys() = default;
    FileKeys(const FileKeys &) = delete;
    FileKeys &operator=(const FileKeys &) = delete;
    FileKeys(FileKeys &&) noexcept = default;
    FileKeys &operator=(FileKeys &&) noexcept = default;

    // Makes room for n keys in all.
    void reserve(qsizetype n);
    // Inserts the key; false when it was there already.
    bool insert(const QString &key);
    bool contains(const QString &key) const;
    qsizetype size() const { return qsizetype(m_keys.size()); }

private:
    struct Slot {
        quint32 tag = 0;   // the high half of the key's hash
        quint32 place = 0; // 1 + the key's index in m_keys; 0: an empty slot
    };
    static size_t hashOf(const QString &key);
    // The slot of the key, or the empty slot where it would go.
    Slot &slotOf(const QString &key, size_t hash);
    void rebuild(size_t slots);

    std::vector<Slot> m_slots; // a power of two of them, at most half used
    std::vector<QString> m_keys;
};

class AddressBase {
public:
    // The key an address is compared by: its case-folded form, so that
    // "Ann@Example.COM" and "ann@example.com" are one address.
    static QString keyOf(const QString &address) { return address.toCaseFolded(); }

    // Whether the address (letter case ignored) has been admitted.
    bool isDuplicate(const QString &address) const;

    // Appends the address when it is not yet there; true when it was added,
    // false for a duplicate (nothing changes then).
    bool add(const QString &address);
    // The same, with the address's key (keyOf(address)) made by the caller.
    bool add(const QString &address, const QString &key);

    // Admits the address around the making of its entry: a duplicate gives
    // false and makeEntry is not called; otherwise the address is added, then
    // makeEntry runs. When makeEntry throws, the address leaves the base again
    // (so a failed admission leaves no address blocked as a duplicate) and the
    // failure passes on.
    template <class F>
    bool admit(const QString &address, F &&makeEntry)
    {
        return admit(address, keyOf(address), std::forward<F>(makeEntry));
    }
    // The same, with the address's key (keyOf(address)) made by the caller.
    template <class F>
    bool admit(const QString &address, const QString &key, F &&makeEntry)
    {
        if (!add(address, key))
            return false;
        try {
            std::forward<F>(makeEntry)();
        } catch (...) {
            removeLast();
            throw;
        }
        return true;
    }

    // Takes the address (letter case ignored) out; false when it was not
    // there. Searches from the newest address back.
    bool remove(const QString &address);
    // Takes every one of the addresses out in one pass over the base (for
    // removing many rows at once); returns how many left.
    qsizetype remove(const QStringList &addresses);

    // Empties the base and hands its memory back.
    void clear();
    // Makes room for n addresses in all, for admitting many at once.
    void reserve(qsizetype n);

    // The admitted addresses as they were given, in admission order.
    const QStringList &addresses() const { return m_addresses; }
    qsizetype size() const { return m_addresses.size(); }
    bool isEmpty() const { return m_addresses.isEmpty(); }

    // The keys of all admitted addresses: a cheap, implicitly shared copy
    // that another thread may read while the window goes on admitting.
    AddressKeys knownKeys() const { return m_keys; }

private:
    void removeLast();

    QStringList m_addresses;
    AddressKeys m_keys;
};
