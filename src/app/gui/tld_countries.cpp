/*
 * Loads the embedded country lists and parses one into the address-type table. Each loader made by
 * the macro below owns a static ListFileSlot and goes through loadList, which registers the
 * resources before the first read and lets readListFileOnce read and keep the text.
 * listTextForLanguage picks a loader by language code, and parseTldList turns its text into a
 * TldTypeList with case-folded keys. buildTldTypeList joins the two and lets the event loop run
 * between lines.
 */
#include "app/gui/tld_countries.h"

#include "texts/catalogue.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

// The resources of a static library are registered by hand, once.
static void initCountryResources()
{
    // The flag makes every later call return at once, so Q_INIT_RESOURCE runs once per process
    // whichever loader calls first.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    Q_INIT_RESOURCE(countries);
}

namespace {

QString loadList(tldcountries::ListFileSlot &slot, const char *fileName)
{
    // Once a slot is loaded, its text (or its empty result) comes from the slot, so registration
    // is needed only before a first read.
    if (!slot.loaded)
        initCountryResources();
    return tldcountries::readListFileOnce(slot, QStringLiteral(":/countries/") + QLatin1String(fileName));
}

} // namespace

// Each expansion below defines one loader with its own static slot; the FR expansion reads
// ":/countries/Domain_TLD_Countries_FR.txt".
#define CORVANE_TLD_LIST(code)                                                \
    QString Domain_TLD_Countries_##code()                                     \
    {                                                                         \
        static tldcountries::ListFileSlot slot;                               \
        return loadList(slot, "Domain_TLD_Countries_" #code ".txt");          \
    }

CORVANE_TLD_LIST(US)
CORVANE_TLD_LIST(FR)
CORVANE_TLD_LIST(DE)
CORVANE_TLD_LIST(ES)
CORVANE_TLD_LIST(IT)
CORVANE_TLD_LIST(NL)
CORVANE_TLD_LIST(BR)
CORVANE_TLD_LIST(RU)

#undef CORVANE_TLD_LIST

void TldTypeList::insert(const QString &domain, const QString &name)
{
    m_names.insert(keyOf(domain), name);
}

bool TldTypeList::contains(const QString &domain) const
{
    return m_names.contains(keyOf(domain));
}

QString TldTypeList::value(const QString &domain, const QString &absent) const
{
    return m_names.value(keyOf(domain), absent);
}

namespace tldcountries {

QString readListFileOnce(ListFileSlot &slot, const QString &path)
{
    if (slot.loaded)
        return slot.text;
    slot.loaded = true; // before any file access: a failed read is never tried again
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        slot.text = QString::fromUtf8(file.readAll());
    return slot.text;
}

QString listTextForLanguage(const QString &languageCode)
{
    using Loader = QString (*)();
    // US has no row: it is the fallback after the loop, for every code that matches none of these.
    static const struct {
        const char *code;
        Loader loader;
    } lists[] = {
        {"FR", Domain_TLD_Countries_FR}, {"DE", Domain_TLD_Countries_DE}, {"ES", Domain_TLD_Countries_ES},
        {"IT", Domain_TLD_Countries_IT}, {"NL", Domain_TLD_Countries_NL}, {"BR", Domain_TLD_Countries_BR},
        {"RU", Domain_TLD_Countries_RU},
    };
    for (const auto &list : lists) {
        if (languageCode.compare(QLatin1String(list.code), Qt::CaseInsensitive) == 0)
            return list.loader();
    }
    return Domain_TLD_Countries_US();
}

TldTypeList parseTldList(const QString &text, const std::function<void()> &afterLine)
{
    QString normalized = text;
    // CR LF is replaced before lone CR; the other order would turn each CR LF into two line ends
    // and add an empty line after every line.
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    TldTypeList table;
    const QStringList lines = normalized.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const qsizetype first = line.indexOf(QLatin1Char(';'));
        if (first < 0) {
            // A line without ";" files an empty name under its trimmed text; the empty line after
            // a final line end files it under the empty domain.
            table.insert(line.trimmed(), QString());
        } else {
            const qsizetype second = line.indexOf(QLatin1Char(';'), first + 1);
            // -1 makes mid take the rest of the line; for "fr;France;x", first is 2 and second is
            // 9, so the length is 6 and the name is "France".
            const qsizetype nameLength = second < 0 ? -1 : second - first - 1;
            table.insert(line.left(first).trimmed(), line.mid(first + 1, nameLength).trimmed());
        }
        if (afterLine)
            afterLine();
    }
    return table;
}

} // namespace tldcountries

TldTypeList buildTldTypeList()
{
    return buildTldTypeList(Version::kLanguageCode());
}

TldTypeList buildTldTypeList(const QString &languageCode)
{
    // The lists are UTF-8, the Russian one included, and were decoded when read.
    return tldcountries::parseTldList(tldcountries::listTextForLanguage(languageCode),
                                      [] { QCoreApplication::processEvents(); });
}
