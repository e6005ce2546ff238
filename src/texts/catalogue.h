#pragma once

// The message catalogue: every translatable text of Corvane is a function of a
// catalogue module (kStandardButtons::kCloseBtn(), kStatus::kStatus_Idle() ...)
// that returns the text of the interface language, or its English default.
//
// Translations are installed once at start-up, before any worker thread runs,
// and are read-only afterwards, so the texts may be asked from any thread.

#include <QHash>
#include <QString>

#include <span>

namespace catalogue {

// One text of the catalogue: its key ("Module.Constant") and English default (UTF-8).
struct Entry {
    const char *module;
    const char *name;
    const char *key;
    const char *english;
};

// Every text of the catalogue, in the order of its modules.
std::span<const Entry> entries();

// The text filed under key for the language, or the English default. The
// empty language stands for the interface language.
QString lookup(const char *key, const char *englishDefault, const QString &language);

// Translations of one language: key -> text.
using Translation = QHash<QString, QString>;

// Reads a translation file: UTF-8 lines "key<Tab>text", where the text writes
// a line feed as \n, a Tab as \t and a backslash as \\. Empty lines and lines
// starting with "#" are skipped. Returns false when the file cannot be read.
bool readTranslationFile(const QString &path, Translation &out);

// Installs the translations of one language (code such as "FR") and, when
// interfaceLanguage is true, makes it the interface language. Not thread-safe:
// call it at start-up before any thread asks for a text.
void installTranslation(const QString &languageCode, const Translation &texts, bool interfaceLanguage);

// Loads the interface language at start-up: the file "<code>.txt" of the
// folder, where code is the two-letter code of the system locale's language
// in capitals (QLocale(), the system locale unless set otherwise). Returns
// the code loaded, or an empty text when English stays.
QString loadInterfaceLanguage(const QString &folder);

// Removes every installed translation (English only again).
void clearTranslations();

// Replaces the first occurrence of placeholder in text by value. The value is
// inserted as it is and never searched again.
QString replaceFirst(const QString &text, const QString &placeholder, const QString &value);

// Fills "%1" (and "%2") of a catalogue text, each at its first occurrence.
QString fill(const QString &text, const QString &value1);
QString fill(const QString &text, const QString &value1, const QString &value2);

} // namespace catalogue

// The catalogue modules: one function per text, named module::constant.
#define CATALOGUE_TEXT(module, name, english) \
    namespace module {                        \
    QString name(const QString &language = QString()); \
    }
#include "texts/catalogue_texts.inc"
#undef CATALOGUE_TEXT

// The product's and the maker's names, inserted into several catalogue texts.
namespace catalogue {
inline constexpr const char *kProductName = "Corvane";
inline constexpr const char *kMakerName = "Orvenal";
} // namespace catalogue
