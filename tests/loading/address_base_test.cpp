#include "loading/address_base.h"
#include "loading/address_type.h"

#include "app/core/failures.h"

#include <QSet>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(AddressBase, DuplicatesIgnoreLetterCaseAlsoBeyondAscii)
{
    AddressBase base;
    EXPECT_TRUE(base.add(QStringLiteral("Ann@Example.com")));
    EXPECT_TRUE(base.add(QString::fromUtf8("\xC3\xA9lise@example.fr")));   // élise
    EXPECT_FALSE(base.add(QStringLiteral("ann@EXAMPLE.COM")));
    EXPECT_FALSE(base.add(QString::fromUtf8("\xC3\x89LISE@example.fr")));  // ÉLISE
    EXPECT_TRUE(base.isDuplicate(QStringLiteral("ANN@example.com")));
    EXPECT_FALSE(base.isDuplicate(QStringLiteral("bob@example.com")));
    // The first spelling is kept, in admission order.
    EXPECT_EQ(base.addresses(), QStringList({QStringLiteral("Ann@Example.com"), QString::fromUtf8("\xC3\xA9lise@example.fr")}));
}

// Many addresses taken out at once, scattered over the base, in another
// order and letter case, with unknown and repeated ones among them: exactly
// those leave, the others keep their order and stay known.
TEST(AddressBase, RemovingManyAtOnceLeavesExactlyTheOthers)
{
    AddressBase base;
    QStringList kept;
    QStringList leaving;
    for (int i = 0; i < 3000; ++i) {
        const QString address = QStringLiteral("User%1@D%2.example").arg(i).arg(i % 7);
        ASSERT_TRUE(base.add(address));
        if (i % 3 == 1 || i % 11 == 0)
            leaving.prepend(address.toLower());
        else
            kept.append(address);
    }
    const qsizetype leavingCount = leaving.size();
    leaving << QStringLiteral("nobody@nowhere.example") << leaving.constFirst().toUpper();
    EXPECT_EQ(base.remove(leaving), leavingCount);
    EXPECT_EQ(base.addresses(), kept);
    EXPECT_EQ(base.size(), kept.size());
    for (const QString &address : kept)
        EXPECT_TRUE(base.isDuplicate(address.toUpper())) << address.toStdString();
    for (const QString &address : leaving)
        EXPECT_FALSE(base.isDuplicate(address)) << address.toStdString();
    EXPECT_EQ(base.remove(leaving), 0);
    EXPECT_TRUE(base.add(leaving.constFirst()));
    EXPECT_EQ(base.addresses().constLast(), leaving.constFirst());
}

// The rows hand the base the very texts it holds: removing those leaves the
// base as removing equal texts of their own (other letter case, other
// copies) leaves it, also when only some are its own; a text over the same
// characters that is shorter is another address.
TEST(AddressBase, RemovingTheBasesOwnTextsLeavesWhatEqualTextsLeave)
{
    QStringList all;
    for (int i = 0; i < 3000; ++i)
        all << QStringLiteral("User%1@D%2.example").arg(i).arg(i % 7);
    enum Given { kOwn, kCopies, kMixed };
    for (const Given given : {kOwn, kCopies, kMixed}) {
        AddressBase base;
        for (const QString &address : all)
            ASSERT_TRUE(base.add(address));
        QStringList kept;
        QStringList leaving;
        for (int i = 0; i < all.size(); ++i) {
            const QString &address = all.at(i);
            if (i % 3 != 1 && i % 11 != 0) {
                kept << address;
                continue;
            }
            const bool own = given == kOwn || (given == kMixed && i % 2 == 0);
            // A copy of its own: the same letters in other characters.
            leaving << (own ? address : QString(address.constData(), address.size()).toUpper());
        }
        // An address that is the first letters of a kept one, over its very
        // characters, leaves; the kept one stays.
        const QString &someKept = kept.at(5);
        const QString prefix = QString::fromRawData(someKept.constData(), someKept.size() - 1);
        ASSERT_TRUE(base.add(prefix));
        leaving << prefix;
        const qsizetype leavingCount = leaving.size();
        // Unknown ones, and one twice.
        leaving << QStringLiteral("nobody@nowhere.example") << leaving.constFirst();
        EXPECT_EQ(base.remove(leaving), leavingCount) << given;
        EXPECT_EQ(base.addresses(), kept) << given;
        EXPECT_EQ(base.size(), kept.size()) << given;
        for (const QString &address : kept)
            EXPECT_TRUE(base.isDuplicate(address)) << given << address.toStdString();
        for (qsizetype i = 0; i < leavingCount; ++i)
            EXPECT_FALSE(base.isDuplicate(leaving.at(i))) << given << leaving.at(i).toStdString();
        // The base goes on as it did.
        EXPECT_FALSE(base.add(someKept.toLower()));
        EXPECT_TRUE(base.add(leaving.constFirst()));
        EXPECT_EQ(base.addresses().constLast(), leaving.constFirst());
    }
}

TEST(AddressBase, RemoveAndClearKeepListAndKeysInStep)
{
    AddressBase base;
    for (const char *a : {"a@x.com", "B@x.com", "c@x.com", "d@x.com"})
        base.add(QLatin1String(a));

    EXPECT_TRUE(base.remove(QStringLiteral("b@X.COM")));
    EXPECT_FALSE(base.remove(QStringLiteral("b@x.com")));
    EXPECT_FALSE(base.isDuplicate(QStringLiteral("B@x.com")));
    EXPECT_EQ(base.addresses(), QStringList({"a@x.com", "c@x.com", "d@x.com"}));

    EXPECT_EQ(base.remove(QStringList({"A@x.com", "zz@x.com", "D@X.com"})), 2);
    EXPECT_EQ(base.addresses(), QStringList({"c@x.com"}));
    EXPECT_TRUE(base.add(QStringLiteral("a@x.com"))); // removed addresses may come back

    base.clear();
    EXPECT_TRUE(base.isEmpty());
    EXPECT_FALSE(base.isDuplicate(QStringLiteral("c@x.com")));
    EXPECT_TRUE(base.knownKeys().isEmpty());
    // An emptied base keeps no room for the addresses it held.
    EXPECT_EQ(base.addresses().capacity(), 0);
    EXPECT_TRUE(base.add(QStringLiteral("c@x.com")));
    EXPECT_EQ(base.addresses(), QStringList({"c@x.com"}));
}

TEST(AddressBase, AFailedAdmissionLeavesTheAddressFree)
{
    AddressBase base;
    base.add(QStringLiteral("first@x.com"));
    EXPECT_THROW(base.admit(QStringLiteral("new@x.com"), [] { throw OutOfBoundsException(); }),
                 OutOfBoundsException);
    EXPECT_FALSE(base.isDuplicate(QStringLiteral("new@x.com")));
    EXPECT_EQ(base.addresses(), QStringList({"first@x.com"}));

    int made = 0;
    EXPECT_TRUE(base.admit(QStringLiteral("New@x.com"), [&] { ++made; }));
    EXPECT_FALSE(base.admit(QStringLiteral("new@X.com"), [&] { ++made; }));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(base.addresses(), QStringList({"first@x.com", "New@x.com"}));
}

TEST(AddressBase, KnownKeysIsASnapshot)
{
    AddressBase base;
    base.add(QStringLiteral("A@x.com"));
    const AddressKeys snapshot = base.knownKeys();
    base.add(QStringLiteral("b@x.com"));
    base.remove(QStringLiteral("a@x.com"));
    EXPECT_EQ(snapshot.toSet(), QSet<QString>({QStringLiteral("a@x.com")}));
}

// Many keys over the shards: each is found, counted once and removed alone;
// a copy keeps what it had while the original changes shard by shard.
TEST(AddressKeys, ManyKeysAreFoundCountedAndRemovedOneByOne)
{
    AddressKeys keys;
    constexpr int kCount = 20000;
    for (int i = 0; i < kCount; ++i)
        ASSERT_TRUE(keys.insert(QStringLiteral("user%1@x.com").arg(i)));
    EXPECT_FALSE(keys.insert(QStringLiteral("user7@x.com")));
    EXPECT_EQ(keys.size(), kCount);
    const AddressKeys before = keys;
    for (int i = 0; i < kCount; i += 2)
        ASSERT_TRUE(keys.remove(QStringLiteral("user%1@x.com").arg(i)));
    EXPECT_FALSE(keys.remove(QStringLiteral("user0@x.com")));
    EXPECT_EQ(keys.size(), kCount / 2);
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(keys.contains(QStringLiteral("user%1@x.com").arg(i)), i % 2 == 1) << i;
        ASSERT_TRUE(before.contains(QStringLiteral("user%1@x.com").arg(i))) << i;
    }
    EXPECT_EQ(before.size(), kCount);
    EXPECT_EQ(before.toSet().size(), kCount);
    keys.clear();
    EXPECT_TRUE(keys.isEmpty());
    EXPECT_FALSE(before.isEmpty());
}

// The file keys of a loader, without and with room made ahead: every key
// is new once and a duplicate afterwards, in step with a plain set, also
// across the table's growth and for keys that differ in one character.
TEST(FileKeys, EachKeyIsNewOnceAsInAPlainSet)
{
    for (const qsizetype room : {qsizetype(0), qsizetype(5), qsizetype(60000)}) {
        SCOPED_TRACE(room);
        FileKeys keys;
        keys.reserve(room);
        QSet<QString> plain;
        std::uint32_t seed = 7;
        for (int n = 0; n < 60000; ++n) {
            seed = seed * 1664525u + 1013904223u;
            // About one key in three comes again.
            const QString key = QStringLiteral("user%1@example%2.org").arg((seed >> 8) % 40000).arg(seed % 3);
            const bool fresh = !plain.contains(key);
            plain.insert(key);
            ASSERT_EQ(keys.insert(key), fresh) << key.toStdString();
            ASSERT_TRUE(keys.contains(key));
        }
        EXPECT_EQ(keys.size(), plain.size());
        for (const QString &key : std::as_const(plain))
            EXPECT_FALSE(keys.insert(key));
        EXPECT_FALSE(keys.contains(QStringLiteral("user40000@example0.org")));
        EXPECT_FALSE(keys.contains(QString()));
        EXPECT_TRUE(keys.insert(QString()));
        EXPECT_FALSE(keys.insert(QString()));
    }
    EXPECT_FALSE(FileKeys().contains(QStringLiteral("a@b.c")));
}

TEST(AddressType, TopLevelDomainLookedUpWithoutRegardToCase)
{
    const TopLevelDomainLookup lookup = [](const QString &tld) -> std::optional<QString> {
        if (tld.compare(QLatin1String("fr"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("France");
        if (tld.isEmpty())
            return QStringLiteral("(empty)");
        return std::nullopt;
    };
    EXPECT_EQ(addressType(QStringLiteral("a@b.FR"), lookup), QStringLiteral("France"));
    EXPECT_EQ(addressType(QStringLiteral("a@b.zz"), lookup), QStringLiteral("--"));
    EXPECT_EQ(addressType(QStringLiteral("a@b.fr"), TopLevelDomainLookup()), QStringLiteral("--"));
    EXPECT_EQ(topLevelDomainOf(QStringLiteral("a@b.c.de")), QStringLiteral("de"));
    EXPECT_EQ(topLevelDomainOf(QStringLiteral("fr")), QStringLiteral("fr"));
    EXPECT_EQ(topLevelDomainOf(QStringLiteral("a@b.")), QString());
    EXPECT_EQ(addressType(QStringLiteral("a@b."), lookup), QStringLiteral("(empty)"));
}

} // namespace
