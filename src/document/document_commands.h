#pragma once

// The document window's commands whose code lives in the folders above it
// (the document file and the imports, printing, Find, the results export).
// The program hands them to the window class once at start-up
// (program::installWindows, before any window opens); the window's members
// of the same names ask them, so the menus, the toolbar, other parts and
// tests keep calling the window. A command nobody installed does nothing
// (and answers false, or an empty text).

#include <QString>

#include <functional>

class Dlg_Main;
class QMimeData;

struct DocumentCommands {
    // The document's file (src/docfile): Document_Save, Document_Open,
    // Document_DefaultFileName, File > Save and Save As (FileSave_Action,
    // FileSaveas_Action) and the question before a window with unsaved
    // changes closes (Event_CancelClosing: true keeps it open).
    std::function<void(Dlg_Main &window)> saveDocument;
    std::function<bool(Dlg_Main &window)> openDocument;
    std::function<QString(const Dlg_Main &window)> defaultFileName;
    std::function<void(Dlg_Main &window)> fileSave;
    std::function<void(Dlg_Main &window)> fileSaveAs;
    std::function<bool(Dlg_Main &window)> cancelClosing;
    // Addresses from outside (src/docfile): Import... (File_Select), a drop
    // (Event_DropObject), Edit > Paste into the list (EditPaste_Action:
    // whether the paste was the list's) and a vCard file (File_ImportVCF).
    std::function<void(Dlg_Main &window)> selectFile;
    std::function<void(Dlg_Main &window, const QMimeData *item)> dropObject;
    std::function<bool(Dlg_Main &window)> paste;
    std::function<void(Dlg_Main &window, const QString &file)> importVCardFile;
    // File > Print: the page set-up when none is stored, the print dialog,
    // then the list page by page under a progress window of its own
    // (List_Print).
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
