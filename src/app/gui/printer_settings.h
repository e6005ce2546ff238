#pragma once

// The printer set-up text kept in Main::Prefs_PrinterSettings between page
// set-up and print jobs: the page layout as one line of "key=value" fields
// separated by ";" (no Tab, no line break, so it fits the preferences file):
// "pageSize=<QPageSize id>;orientation=<0 portrait|1 landscape>;
// units=<QPageLayout unit>;margins=<left>,<top>,<right>,<bottom>", and for a
// paper of the user's own size (pageSize is QPageSize::Custom) also
// ";paper=<width>,<height>;paperUnits=<QPageSize unit>", the paper as the
// user gave it, before the orientation is applied.
//
// The margins always leave at least half the paper's width and half its
// height to print on: a set-up with wider margins is not a set-up.

#include <QPageLayout>
#include <QString>

#include <optional>

class QDialog;
class QPrinter;

namespace printersettings {

// The set-up text of a page layout, its margins narrowed to the bound above
// where they pass it; empty when the layout has no paper of a usable size.
QString toText(const QPageLayout &layout);

// The page layout a set-up text describes, or nothing when the text is empty
// or not a set-up text (a field missing or out of range, a paper of no
// usable size, margins beyond the bound).
std::optional<QPageLayout> fromText(const QString &text);

// The layout with its margins narrowed, each pair in proportion, so that they
// keep the bound above.
QPageLayout bounded(const QPageLayout &layout);

// Runs Qt's page set-up dialog or print dialog of the printer modally and
// returns exec()'s result. Qt's dialogs open a paper of the user's own size
// at the first paper of their list and give that paper back when confirmed:
// here the dialog's paper controls show the printer's own paper, and a print
// dialog whose page set-up was never shown leaves the printer's paper as it
// was. Once confirmed, the printer's margins keep the bound above.
int execPageDialog(QDialog &dialog, QPrinter &printer);

} // namespace printersettings
