#pragma once

// The address lists of the benchmarks: N lines over D domains, with a share
// of invalid lines and a share of duplicates (an earlier address again, in
// other letter case), as plain text, CSV or vCard. The same numbers always
// give the same list, so a run can be repeated and checked: whether an
// address exists (for a mail server's recipient map) is a fixed function of
// its number too.
//
// Used by the list benchmarks and by make_address_list, the command-line
// generator (bench/make_address_list.cpp).

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <functional>

namespace bench {

enum class ListForm { Text, Csv, VCard };

struct ListRecipe {
    qint64 lines = 100000;         // lines (vCard: contacts) in the file
    int domains = 97;              // distinct domains of the addresses
    double invalidShare = 0.2;     // lines whose address is not valid
    double duplicateShare = 0.1;   // lines that repeat an earlier address
    double existingShare = 0.5;    // addresses the server knows (see exists())
    ListForm form = ListForm::Text;
    // The domain of number d: "%1" is replaced by d.
    QString domainPattern = QStringLiteral("example%1.com");
};

struct ListCounts {
    qint64 lines = 0;
    qint64 fresh = 0;      // distinct valid addresses
    qint64 invalid = 0;
    qint64 duplicates = 0;
    qint64 existing = 0;   // fresh addresses that exist
};

// A small, fast generator of our own: the same seed, the same list.
class ListRandom {
public:
    explicit ListRandom(std::uint64_t seed) : m_state(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    std::uint64_t next()
    {
        // xorshift64*
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return m_state * 0x2545F4914F6CDD1Dull;
    }
    // A number in [0, 1).
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }

private:
    std::uint64_t m_state;
};

// Whether the fresh address number n exists on its server (the share of
// them that do is the recipe's existingShare).
inline bool exists(const ListRecipe &recipe, qint64 n)
{
    std::uint64_t h = std::uint64_t(n) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return double(h % 1000000) < recipe.existingShare * 1000000.0;
}

inline QByteArray domainOf(const ListRecipe &recipe, qint64 n)
{
    return recipe.domainPattern.arg(n % recipe.domains).toUtf8();
}

// The fresh address number n: "first.last<n>@<domain>".
inline QByteArray addressOf(const ListRecipe &recipe, qint64 n)
{
    static const char *const first[] = {"anna", "bruno", "carla", "david", "elena", "felix", "greta", "hugo"};
    static const char *const last[] = {"martin", "bernard", "dubois", "thomas", "robert", "richard", "petit"};
    return QByteArray(first[n % 8]) + '.' + last[(n / 8) % 7] + QByteArray::number(n) + '@' + domainOf(recipe, n);
}

// Goes through the list line by line: each line's kind (0 fresh, 1 invalid,
// 2 duplicate) and its address (a fresh one's number is `fresh`).
inline ListCounts forEachLine(const ListRecipe &recipe,
                              const std::function<void(qint64 line, int kind, qint64 fresh, const QByteArray &address)> &f)
{
    ListRandom random(0xC0471A4Eull + std::uint64_t(recipe.lines));
    ListCounts counts;
    for (qint64 line = 0; line < recipe.lines; ++line) {
        const double u = random.unit();
        int kind = 0;
        if (u < recipe.invalidShare)
            kind = 1;
        else if (u < recipe.invalidShare + recipe.duplicateShare && counts.fresh > 0)
            kind = 2;
        QByteArray address;
        qint64 number = -1;
        switch (kind) {
        case 1:
            // No dot after the "@", or no "@" at all.
            address = line % 2 ? "nobody" + QByteArray::number(line) + "@nodot"
                               : "nobody" + QByteArray::number(line) + ".at." + domainOf(recipe, line);
            ++counts.invalid;
            break;
        case 2:
            number = qint64(random.next() % std::uint64_t(counts.fresh));
            address = addressOf(recipe, number).toUpper();
            ++counts.duplicates;
            break;
        default:
            number = counts.fresh++;
            address = addressOf(recipe, number);
            counts.existing += exists(recipe, number);
            break;
        }
        f(line, kind, number, address);
        ++counts.lines;
    }
    return counts;
}

// Writes the list in its form; false when the file cannot be written.
inline bool writeAddressList(const QString &path, const ListRecipe &recipe, ListCounts *counts = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray out;
    if (recipe.form == ListForm::Csv)
        out += "id,name,email,city\r\n";
    const ListCounts made = forEachLine(recipe, [&](qint64 line, int, qint64, const QByteArray &address) {
        const QByteArray n = QByteArray::number(line);
        const QByteArray local = address.left(address.indexOf('@') < 0 ? address.size() : address.indexOf('@'));
        switch (recipe.form) {
        case ListForm::Text:
            // Most lines hold the bare address, some a name before it.
            if (line % 4 == 3)
                out += "Contact " + n + " <" + address + ">\r\n";
            else
                out += address + "\r\n";
            break;
        case ListForm::Csv:
            out += n + ",\"Contact " + n + ", " + local + "\"," + address + ",Paris\r\n";
            break;
        case ListForm::VCard:
            out += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Family" + n + ";Given" + n + ";;;\r\nFN:Given" + n + " Family" + n
                + "\r\nORG:Firm " + n + "\r\nEMAIL;TYPE=INTERNET:" + address + "\r\nEND:VCARD\r\n";
            break;
        }
        if (out.size() > (1 << 20)) {
            file.write(out);
            out.clear();
        }
    });
    file.write(out);
    if (counts)
        *counts = made;
    return file.flush() && file.error() == QFileDevice::NoError;
}

// Writes the addresses that exist, one a line, in lower case: the recipient
// map a test mail server is given.
inline bool writeRecipients(const QString &path, const ListRecipe &recipe)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray out;
    forEachLine(recipe, [&](qint64, int kind, qint64 number, const QByteArray &address) {
        if (kind == 0 && exists(recipe, number))
            out += address + '\n';
    });
    file.write(out);
    return file.flush() && file.error() == QFileDevice::NoError;
}

} // namespace bench
