#pragma once

// The document window's own file, installed into the window by the program
// (DocumentCommands): the window's Document_Save, Document_Open,
// Document_DefaultFileName, FileSave_Action, FileSaveas_Action and
// Event_CancelClosing ask these. Main thread.

#include <QString>

class Dlg_Main;

namespace docfile {

// Writes the whole document (geometry, mode, every entry with its cells and
// tags, the connection log) to the window's VerifyDocumentFile, which the
// caller sets. The file is replaced only once everything is written; the
// previous document survives any failure, which is reported by an alert and
// leaves the unsaved-changes flag set. A complete save clears the flag, puts
// the file at the top of Open Recent and saves the preferences.
void saveDocument(Dlg_Main &window);
// Reads the document file named by VerifyDocumentFile into the window and
// shows it; true then. A file that is missing, cannot be read or is not a
// document of ours is reported by an alert and false returned: the window
// stays hidden.
bool openDocument(Dlg_Main &window);
// The file name Save, Save As and the closing question's Save propose: the
// title up to its first ".cvq", trimmed, with ".cvq" (untitled.cvq for a
// blank title); never the name of a file the list came from (ListFiles):
// ".cvq" is added until it differs.
QString defaultFileName(const Dlg_Main &window);
// File > Save: the save dialog when the document has no file yet, then the
// document written (its file's tags kept). File > Save As: always the
// dialog. A read-only file is not written over (a warning). The window takes
// the chosen file and its name only once the document is written whole:
// after a write that failed, or a Save As refused, it keeps its title and
// its file, and counts as changed. Refused while the list is busy.
void fileSave(Dlg_Main &window);
void fileSaveAs(Dlg_Main &window);
// Before the window closes: whether it refuses to close now. A window with
// unsaved changes asks Save, Cancel or Don't Save; see document_file.cpp.
bool cancelClosing(Dlg_Main &window);
// Before Import... replaces the window's rows: whether unsaved changes stand
// in the way. A window with unsaved changes asks the closing question: Save
// writes the document first (true when it was not written), Don't Save
// gives way, Cancel refuses.
bool refusesToLoseChanges(Dlg_Main &window);

} // namespace docfile
