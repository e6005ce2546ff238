#pragma once

// The document window's results export, installed into the window by the
// program (DocumentCommands::exportResults, chooseResultFile).

#include <QString>

class Dlg_Main;

namespace resultsexport {

// The save dialog for the results file, proposing the name in the folder
// of the last export (else the documents folder, else the home folder);
// the chosen path, empty when cancelled.
QString chooseResultFile(Dlg_Main &window, const QString &proposedName);
// File > Export Results: a stop still marking its rows ends first; the
// options dialog (cancelled, nothing more), the file (the window's
// File_ChooseResultFile), the rows written with the progress bar, then the
// removal of the exported rows when chosen. A failed write is reported by an
// alert and leaves no partial file. Failures are logged under
// "[Dlg_Main] File_Save (method)".
void exportResults(Dlg_Main &window);

} // namespace resultsexport
