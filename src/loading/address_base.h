#pragma once

// The addresses admitted to one document window's list, in admission order,
// with a hash set of their case-folded forms beside them: the duplicate test
// of the list ignores letter case and must stay fast for a million entries.
//
// The window owns one AddressBase (its gAddressBase) and uses it on the main
// thread only. An address file loader gets a snapshot of the keys when it is
// started (knownKeys()) and never reads the base itself.

#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>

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

    // Admits the address around the making of its entry: a duplicate gives
    // false and makeEntry is not called; otherwise the address is added, then
    // makeEntry runs. When makeEntry throws, the address leaves the base again
    // (so a failed admission leaves no address blocked as a duplicate) and the
    // failure passes on.
    template <class F>
    bool admit(const QString &address, F &&makeEntry)
    {
        if (!add(address))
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

    void clear();
    // Makes room for n addresses in all, for admitting many at once.
    void reserve(qsizetype n);

    // The admitted addresses as they were given, in admission order.
    const QStringList &addresses() const { return m_addresses; }
    qsizetype size() const { return m_addresses.size(); }
    bool isEmpty() const { return m_addresses.isEmpty(); }

    // The keys of all admitted addresses: a cheap, implicitly shared copy
    // that another thread may read while the window goes on admitting.
    QSet<QString> knownKeys() const { return m_keys; }

private:
    void removeLast();

    QStringList m_addresses;
    QSet<QString> m_keys;
};
