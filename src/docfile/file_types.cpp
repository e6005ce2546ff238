/*
 * Builds and queries the program's file types. _Initialize creates them once in a process-wide
 * holder that owns each FileType, and AllFileTypes lists them in creation order without owning
 * them. Filter texts made of display names separated by ";" are turned into the types they name,
 * into Qt name filters and into file-name checks. Every query sees no types before _Initialize has
 * run.
 */
#include "docfile/file_types.h"

#include "texts/catalogue.h"

#include <QFileInfo>

#include <array>

namespace gFileTypes {

namespace {

// The filter-text name of the document type, accepted besides its display name, which is known
// only after _Initialize.
const QString kDocumentKey = QStringLiteral("#kAppDocTypeDisplayName");

struct Types {
    std::unique_ptr<FileType> pDocument;
    std::unique_ptr<FileType> pAny;
    std::unique_ptr<FileType> pText;
    std::unique_ptr<FileType> pTextTabSeparatedValues;
    std::unique_ptr<FileType> pCommaSeparatedValues;
    // Non-owning pointers into the unique_ptr members, in the order _Initialize makes them.
    QList<const FileType *> pAllFileTypes;
};

Types &types()
{
    static Types held;
    return held;
}

std::unique_ptr<FileType> makeType(const QString &displayName, const QString &extensions, const QString &macType,
                                   const QString &macCreator, const QString &mimeType, bool exported,
                                   const QString &conformsTo, const QString &uti)
{
    auto type = std::make_unique<FileType>();
    type->displayName = displayName;
    type->extensions = extensions;
    type->macType = macType;
    type->macCreator = macCreator;
    type->mimeType = mimeType;
    type->exported = exported;
    type->conformsTo = conformsTo;
    type->uniformTypeIdentifier = uti;
    return type;
}

} // namespace

QStringList FileType::extensionList() const
{
    // Empty parts are skipped, so ".txt;;.text;" gives two extensions.
    return extensions.split(u';', Qt::SkipEmptyParts);
}

bool FileType::matches(const QString &fileName) const
{
    for (const QString &extension : extensionList()) {
        if (extension == u".*")
            return true;
        // The name must be longer than the extension, so ".cvq" alone does not match while "a.CVQ"
        // does.
        if (fileName.endsWith(extension, Qt::CaseInsensitive) && fileName.size() > extension.size())
            return true;
    }
    return false;
}

QString FileType::nameFilter() const
{
    QStringList patterns;
    for (const QString &extension : extensionList())
        patterns.append(extension == u".*" ? QStringLiteral("*") : u'*' + extension);
    // The any-file type's name is a registry key; the dialog says what it means.
    const QString shown = patterns == QStringList{QStringLiteral("*")} ? QStringLiteral("All files") : displayName;
    return shown + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

const FileType *Document() { return types().pDocument.get(); }
const FileType *Any() { return types().pAny.get(); }
const FileType *Text() { return types().pText.get(); }
const FileType *TextTabSeparatedValues() { return types().pTextTabSeparatedValues.get(); }
const FileType *CommaSeparatedValues() { return types().pCommaSeparatedValues.get(); }
QList<const FileType *> AllFileTypes() { return types().pAllFileTypes; }

QString All()
{
    // Names all five types in creation order, with the document type named by its key, so this
    // text does not depend on the display name.
    return QStringLiteral("#kAppDocTypeDisplayName;special/any;text/plain;text/tab-separated-values;"
                          "comma-separated-values");
}

void _Initialize()
{
    Types &t = types();
    // The document type is made first, so its presence marks the whole set as made.
    if (t.pDocument)
        return;
    // The document type's display name is taken from Version::kAppDocTypeDisplayName() at this
    // call.
    t.pDocument = makeType(Version::kAppDocTypeDisplayName(), QStringLiteral(".cvq"), QStringLiteral("Cvqk"),
                           QStringLiteral("CVQK"), QStringLiteral("application/x-corvane-document"), true,
                           QStringLiteral("public.item"), QStringLiteral("com.orvenal.corvane.document"));
    t.pAllFileTypes.append(t.pDocument.get());
    t.pAny = makeType(QStringLiteral("special/any"), QStringLiteral(".*"), QStringLiteral("????"), QString(),
                      QString(), false, QString(), QStringLiteral("public.data"));
    t.pAllFileTypes.append(t.pAny.get());
    t.pText = makeType(QStringLiteral("text/plain"),
                       QStringLiteral(".asc;.ascii;.bas;.c;.class;.cp;.cpp;.h;.hp;.hpp;.i3;.java;.m2;.m3;.mak;"
                                      ".text;.txt"),
                       QStringLiteral("TEXT"), QString(), QString(), false,
                       QStringLiteral("public.data, public.content"), QStringLiteral("public.text"));
    t.pAllFileTypes.append(t.pText.get());
    t.pTextTabSeparatedValues = makeType(QStringLiteral("text/tab-separated-values"), QStringLiteral(".tsv"),
                                         QStringLiteral("TEXT"), QString(), QString(), false,
                                         QString(), QString());
    t.pAllFileTypes.append(t.pTextTabSeparatedValues.get());
    t.pCommaSeparatedValues = makeType(QStringLiteral("comma-separated-values"), QStringLiteral(".csv"),
                                       QStringLiteral("TEXT"), QString(), QString(), false,
                                       QString(), QString());
    t.pAllFileTypes.append(t.pCommaSeparatedValues.get());
}

QList<const FileType *> typesOfFilter(const QString &filterText)
{
    QList<const FileType *> named;
    for (const QString &name : filterText.split(u';', Qt::SkipEmptyParts)) {
        // Each name is trimmed, so "text/plain; comma-separated-values" names two types.
        const QString trimmed = name.trimmed();
        for (const FileType *type : types().pAllFileTypes) {
            // The document type also answers to its key, and every type answers to its display
            // name.
            const bool isDocumentKey = type == Document() && trimmed == kDocumentKey;
            // A type named twice is listed once, at its first place.
            if ((isDocumentKey || type->displayName == trimmed) && !named.contains(type))
                named.append(type);
        }
    }
    return named;
}

QString dialogFilter(const QString &filterText)
{
    QStringList filters;
    for (const FileType *type : typesOfFilter(filterText))
        filters.append(type->nameFilter());
    // Qt separates filters with ";;", and a filter text that names no type gives an empty string.
    return filters.join(QStringLiteral(";;"));
}

bool admits(const QString &filterText, const QString &fileName)
{
    // Only the name part of the path is checked, so dots in folder names do not matter.
    const QString name = QFileInfo(fileName).fileName();
    for (const FileType *type : typesOfFilter(filterText)) {
        if (type->matches(name))
            return true;
    }
    return false;
}

} // namespace gFileTypes
