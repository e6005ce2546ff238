#pragma once

// The top-level-domain country lists and the table built from one of them,
// which gives every address of a document its type: the name of the country
// (or kind of organisation) that its top-level domain stands for, in the
// interface language.
//
// A list is UTF-8 text, one domain a line: the domain without its dot, ";"
// and the name. The eight lists are embedded in the program (countries.qrc).

#include <QHash>
#include <QString>

#include <functional>

// The whole text of one list, read from the program's resources on the first
// call and kept for the life of the process; the empty text when the list
// cannot be opened, on that call and every later one. Main thread only.
QString Domain_TLD_Countries_US();
QString Domain_TLD_Countries_FR();
QString Domain_TLD_Countries_DE();
QString Domain_TLD_Countries_ES();
QString Domain_TLD_Countries_IT();
QString Domain_TLD_Countries_NL();
QString Domain_TLD_Countries_BR();
QString Domain_TLD_Countries_RU();

// The address-type table: top-level domain -> name shown for it. Keys ignore
// letter case: "FR", "Fr" and "fr" are one key. Built once at start-up and
// only read afterwards, so worker threads may read it without a lock.
class TldTypeList {
public:
    // Files the name under the domain, replacing an earlier name of it.
    void insert(const QString &domain, const QString &name);
    bool contains(const QString &domain) const;
    // The name filed under the domain, or absent when there is none.
    QString value(const QString &domain, const QString &absent = QString()) const;
    qsizetype size() const { return m_names.size(); }
    bool isEmpty() const { return m_names.isEmpty(); }

private:
    static QString keyOf(const QString &domain) { return domain.toCaseFolded(); }
    QHash<QString, QString> m_names;
};

namespace tldcountries {

// The stored values of one list's loader.
struct ListFileSlot {
    bool loaded = false; // the loader has tried to read its file
    QString text;        // what it read (UTF-8), or empty
};

// The loader's rule: on the first call marks the slot loaded, then reads the
// whole file at path into it (left empty when the file does not open);
// every call returns the slot's text, never touching the file again.
QString readListFileOnce(ListFileSlot &slot, const QString &path);

// The text of the list for an interface language code: "FR", "DE", "ES",
// "IT", "NL", "BR" and "RU" (in any letter case) have their own list, every
// other code takes the US list.
QString listTextForLanguage(const QString &languageCode);

// Parses a list: the text is split at every line end (CR, LF or CR LF); each
// line, the empty one after a final line end included, files the trimmed text
// between its first and second ";" (empty when it has no ";") under its
// trimmed text before the first ";". A later line for a domain wins. afterLine,
// when given, runs after each line.
TldTypeList parseTldList(const QString &text, const std::function<void()> &afterLine = {});

} // namespace tldcountries

// The table of the interface language (Version::kLanguageCode), or of the
// given language code. Lets the event loop run once after every line.
TldTypeList buildTldTypeList();
TldTypeList buildTldTypeList(const QString &languageCode);
