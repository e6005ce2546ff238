#pragma once

// Addresses coming into the document window from outside, installed into the
// window by the program (DocumentCommands): the window's File_Select,
// Event_DropObject, EditPaste_Action and File_ImportVCF ask these. While a
// run, the sort before it or a save is under way nothing is added: the
// command beeps and does nothing. Main thread.

#include <QString>

class Dlg_Main;
class QMimeData;

namespace docfile {

// Import...: the open dialog; the chosen file replaces the list (a load
// under way is stopped first, the counters go with the old list) and is
// loaded (File_Open): the window becomes a new document named after it,
// without a file until it is saved. Cancelled, nothing changes; nor when
// the file cannot be read (an alert says so), nor when unsaved changes
// would be lost and the closing question turns the import down (Cancel, or
// a Save that did not write).
void selectFile(Dlg_Main &window);
// A drop on the window: files (.vcf files each imported as vCards, else the
// first file loaded), text (vCard text imported, other text loaded as an
// address file) or contact cards. The rows join the list; a dropped file
// names an untitled window only.
void dropObject(Dlg_Main &window, const QMimeData *item);
// Edit > Paste with the list focused and text on the clipboard: the text
// is loaded like an address file; true then (also when refused), false when
// the paste is not the list's.
bool paste(Dlg_Main &window);
// A .vcf file imported (refused with an alert above the size cap); an empty
// name only enables the list and the menus again.
void importVCardFile(Dlg_Main &window, const QString &file);

} // namespace docfile
