/*
 * Serves every catalogue text in the language asked for, or the interface language, and falls back
 * to its English default. At start-up, readTranslationFile reads a "<code>.txt" file and
 * installTranslation files it in a process-wide store, keyed by the code in capitals. lookup then
 * searches that store, and the macro list expanded at the end of the file makes each module
 * function a call to lookup. fill and replaceFirst put values into a text after it is fetched.
 */
#include "texts/catalogue.h"

#include <QFile>
#include <QLocale>


namespace catalogue {
namespace {

// Each row's key is joined from string literals at compile time: module kStatus and name
// kStatus_Idle give "kStatus.kStatus_Idle".
constexpr Entry kEntries[] = {
#define CATALOGUE_TEXT(module, name, english) {#module, #name, #module "." #name, english},
#include "texts/catalogue_texts.inc"
#undef CATALOGUE_TEXT
};

// Installed translations by language code (capitals), and the interface
// language. Written only at start-up, before threads ask for texts.
struct Store {
    QHash<QString, Translation> byLanguage;
    QString interfaceLanguage;
};

// Built on first use as a function-local static, so it exists before any translation is installed.
Store &store()
{
    static Store instance;
    return instance;
}

QString unescape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' && i + 1 < text.size()) {
            const QChar n = text[++i];
            if (n == u'n')
                out += u'\n';
            else if (n == u't')
                out += u'\t';
            else
                out += n;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::span<const Entry> entries()
{
    return kEntries;
}

QString lookup(const char *key, const char *englishDefault, const QString &language)
{
    const Store &s = store();
    if (!s.byLanguage.isEmpty()) {
        // Stored codes and interfaceLanguage are always in capitals, so "fr" finds "FR". A
        // language that is not installed, or a key missing from it, falls through to the English
        // default.
        const QString code = language.isEmpty() ? s.interfaceLanguage : language.toUpper();
        const auto lang = s.byLanguage.constFind(code);
        if (lang != s.byLanguage.constEnd()) {
            const auto text = lang->constFind(QString::fromLatin1(key));
            if (text != lang->constEnd())
                return *text;
        }
    }
    return QString::fromUtf8(englishDefault);
}

bool readTranslationFile(const QString &path, Translation &out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString content = QString::fromUtf8(file.readAll());
    const auto lines = QStringView(content).split(u'\n');
    for (QStringView line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Only the first Tab splits the line, so the text may hold more Tabs. tab <= 0 skips lines
        // with no Tab and lines with an empty key. A later line with the same key replaces the
        // earlier one, and out is added to, never cleared.
        const qsizetype tab = line.indexOf(u'\t');
        if (tab <= 0)
            continue;
        out.insert(line.left(tab).toString(), unescape(line.mid(tab + 1)));
    }
    return true;
}

void installTranslation(const QString &languageCode, const Translation &texts, bool interfaceLanguage)
{
    Store &s = store();
    const QString code = languageCode.toUpper();
    // Replaces any translation installed earlier under the same code.
    s.byLanguage.insert(code, texts);
    if (interfaceLanguage)
        s.interfaceLanguage = code;
}

QString loadInterfaceLanguage(const QString &folder)
{
    // The default locale is the system's unless the program set another.
    const QString code = QLocale::languageToCode(QLocale().language()).toUpper();
    // English needs no file: the empty result means the built-in defaults stay.
    if (code.isEmpty() || code == QLatin1String("EN"))
        return QString();
    Translation texts;
    if (!readTranslationFile(folder + u'/' + code + QLatin1String(".txt"), texts))
        return QString();
    // A translation names its own language code; the file name is only how it was found.
    const QString declared = texts.value(QStringLiteral("Version.kLanguageCode"), code);
    // For example, a file FR.txt that declares "fr" is installed and returned as "FR".
    installTranslation(declared, texts, true);
    return declared.toUpper();
}

void clearTranslations()
{
    Store &s = store();
    s.byLanguage.clear();
    s.interfaceLanguage.clear();
}

QString replaceFirst(const QString &text, const QString &placeholder, const QString &value)
{
    const qsizetype at = text.indexOf(placeholder);
    // An empty placeholder is found at 0, so the isEmpty test is what leaves the text unchanged
    // instead of putting value in front.
    if (at < 0 || placeholder.isEmpty())
        return text;
    QString out = text;
    out.replace(at, placeholder.size(), value);
    return out;
}

QString fill(const QString &text, const QString &value1)
{
    return replaceFirst(text, QStringLiteral("%1"), value1);
}

QString fill(const QString &text, const QString &value1, const QString &value2)
{
    // Find both places in the text as it stands, so that a value holding "%2"
    // is never taken for the placeholder.
    const qsizetype at1 = text.indexOf(QLatin1String("%1"));
    const qsizetype at2 = text.indexOf(QLatin1String("%2"));
    QString out = text;
    // The later placeholder is replaced first so that the earlier position stays valid. For "%1 of
    // %2" with "3" and "7": at1 = 0 and at2 = 6, so %2 is replaced first, giving "3 of 7".
    if (at1 >= 0 && at2 >= 0 && at2 > at1) {
        out.replace(at2, 2, value2);
        out.replace(at1, 2, value1);
    } else if (at1 >= 0 && at2 >= 0) {
        out.replace(at1, 2, value1);
        out.replace(at2, 2, value2);
    } else if (at1 >= 0) {
        out.replace(at1, 2, value1);
    } else if (at2 >= 0) {
        out.replace(at2, 2, value2);
    }
    return out;
}

} // namespace catalogue

// Expands the list once more and defines each module function as a lookup under its joined key,
// with its English text as the default.
#define CATALOGUE_TEXT(module, name, english)                            \
    QString module::name(const QString &language)                        \
    {                                                                    \
        return catalogue::lookup(#module "." #name, english, language);  \
    }
#include "texts/catalogue_texts.inc"
#undef CATALOGUE_TEXT
