#pragma once

// The document window's commands whose code lives in the folders above it
// (printing, ...). The program hands them to the window class once at
// start-up (program::installWindows, before any window opens); the window's
// members of the same names ask them, so the menus, the toolbar, other parts
// and tests keep calling the window. A command nobody installed does
// nothing.

#include <functional>

class Dlg_Main;

struct DocumentCommands {
    // File > Print: the page set-up when none is stored, the print dialog,
    // then the list page by page under the progress window (List_Print).
    std::function<void(Dlg_Main &window)> printList;
};

// The commands of every document window of the program.
void setDocumentCommands(DocumentCommands commands);
const DocumentCommands &documentCommands();
