#pragma once

// The document window's Find and Find Again, installed into the window by
// the program (DocumentCommands::findInList, findNextInList).

class Dlg_Main;

namespace findlist {

// Find: asks for the text in the find dialog (centred over the window),
// then selects the first row whose text holds it (letter case ignored);
// beeps when the text is empty, the list empty or no row holds it.
// Failures are logged under "[Dlg_Main] EditFind (menu handler)".
void findInWindow(Dlg_Main &window);
// Find Again: the next such row after the selected one, without the dialog;
// beeps with an empty text or list, from the last row or without a further
// match, keeping the selection. Failures are logged under
// "[Dlg_Main] EditFindNext (menu handler)".
void findNextInWindow(Dlg_Main &window);

} // namespace findlist
