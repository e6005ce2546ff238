#pragma once

// The application's file types: its own document type and the four kinds of
// file that addresses are loaded from. Created once at start-up
// (gFileTypes::_Initialize), read by the file dialogs and by the document
// window's acceptance of dropped files.
//
// On the desktop a type is known to the system through its MIME type: the
// document type is "application/x-corvane-document", declared by the
// shared-mime-info entry installed with the program (resources/), and the
// others are the system's own. The file dialogs filter by name patterns
// made from each type's extensions (nameFilter); a filter text of display
// names separated by ";" (as All) turns into one dialog filter per type.

#include <QString>
#include <QStringList>

#include <memory>

class QMimeData;

namespace gFileTypes {

struct FileType {
    QString displayName;
    // Extensions with their leading ".", separated by ";".
    QString extensions;
    QString macType;
    QString macCreator;
    QString mimeType;
    QString uniformTypeIdentifier;
    QString conformsTo;
    bool exported = false;

    // The extensions as a list (".cvq" ...).
    QStringList extensionList() const;
    // Whether a file name matches one of the extensions (letter case
    // ignored); ".*" matches every name.
    bool matches(const QString &fileName) const;
    // The dialog filter: "display name (*.ext1 *.ext2)", "(*)" for ".*".
    QString nameFilter() const;
};

// The types, none before _Initialize has run.
const FileType *Document();
const FileType *Any();
const FileType *Text();
const FileType *TextTabSeparatedValues();
const FileType *CommaSeparatedValues();
// Every type in creation order; empty before _Initialize.
QList<const FileType *> AllFileTypes();

// The filter text of every type: the document type by the marked key of its
// display name, then the others by display name.
QString All();

// Creates the five types; only the first call does anything. The document
// type's display name is read from the message catalogue then.
void _Initialize();

// The types a filter text names (display names, or "#kAppDocTypeDisplayName"
// for the document type), in its order; unknown names are skipped.
QList<const FileType *> typesOfFilter(const QString &filterText);
// The dialog filter string for a filter text: one filter per named type,
// separated by ";;".
QString dialogFilter(const QString &filterText);
// Whether a file name is admitted by a filter text (it matches any named type).
bool admits(const QString &filterText, const QString &fileName);

} // namespace gFileTypes
