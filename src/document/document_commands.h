#pragma once

// The document window's commands whose code lives in the folders above it
// (printing, Find, the results export). The program hands them to the window class once at
// start-up (program::installWindows, before any window opens); the window's
// members of the same names ask them, so the menus, the toolbar, other parts
// and tests keep calling the window. A command nobody installed does
// nothing.

#include <QString>

#include <functional>

class Dlg_Main;

struct DocumentCommands {
    // File > Print: the page set-up when none is stored, the print dialog,
    // then the list page by page under the progress window (List_Print).
    std::function<void(Dlg_Main &window)> printList;
    // Edit > Find and Find Again: the find dialog, then the first row that
    // holds the text; the next such row after the selected one (List_Find,
    // List_FindNext).
    std::function<void(Dlg_Main &window)> findInList;
    std::function<void(Dlg_Main &window)> findNextInList;
    // File > Export Results (File_Save), and its save dialog: the path chosen
    // for the proposed name, empty when cancelled (File_ChooseResultFile).
    std::function<void(Dlg_Main &window)> exportResults;
    std::function<QString(Dlg_Main &window, const QString &proposedName)> chooseResultFile;
};

// The commands of every document window of the program.
void setDocumentCommands(DocumentCommands commands);
const DocumentCommands &documentCommands();
