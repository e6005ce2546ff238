#pragma once

// The printer set-up text kept in Main::Prefs_PrinterSettings between page
// set-up and print jobs: the page layout as one line of "key=value" fields
// separated by ";" (no Tab, no line break, so it fits the preferences file):
// "pageSize=<QPageSize id>;orientation=<0 portrait|1 landscape>;
// units=<QPageLayout unit>;margins=<left>,<top>,<right>,<bottom>".

#include <QPageLayout>
#include <QString>

#include <optional>

namespace printersettings {

// The set-up text of a page layout.
QString toText(const QPageLayout &layout);

// The page layout a set-up text describes, or nothing when the text is empty
// or not a set-up text (a field missing or out of range).
std::optional<QPageLayout> fromText(const QString &text);

} // namespace printersettings
