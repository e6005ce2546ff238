#pragma once

// The document window's File > Print, installed into the window by the
// program (DocumentCommands::printList).

class Dlg_Main;

namespace listprint {

// Prints the window's address list: the page set-up first when none is
// stored (then kept in the settings), the print dialog, then every row
// page by page under the progress window, whose Cancel ends the job; the
// window takes no input meanwhile. The dialogs run here; the pages are
// drawn on a thread of their own from the rows as they were when the print
// began, and the call returns once that has started. Nothing is printed
// while the window's list loads, nor while it prints already. Failures are
// logged under "[Dlg_Main] List_Print (method)".
void printList(Dlg_Main &window);

} // namespace listprint
