/*
 * Decides which toolbar items, menu items and single-address buttons of a document window are
 * enabled, as a pure function of a CommandState and a CommandAvailability. program() is the
 * default availability and currently returns all().
 */
#include "model/command_enabling.h"

CommandAvailability CommandAvailability::program()
{
    // Every command's work is in the program now.
    return all();
}

CommandAvailability CommandAvailability::all()
{
    CommandAvailability available;
    available.save = true;
    available.paste = true;
    available.exportResults = true;
    available.find = true;
    available.findAgain = true;
    available.print = true;
    available.preferences = true;
    available.supportChat = true;
    available.about = true;
    available.checkForUpdates = true;
    available.whatsNew = true;
    return available;
}

CommandEnabling commandEnabling(const CommandState &s, const CommandAvailability &available)
{
    CommandEnabling e;
    const bool busy = s.busy();
    // Page 0 is the list and page 1 is the typed address. Any other page value leaves both false,
    // so Start, Reset and Remove stay disabled.
    const bool listPage = s.page == 0;
    const bool singlePage = s.page == 1;
    const bool hasRows = s.rows > 0;

    // Toolbar.
    e.start = !busy && ((listPage && hasRows) || (singlePage && s.typedAddressValid));
    e.stop = s.running;
    e.reset = !busy && ((listPage && hasRows) || singlePage);
    // Import stays on during a load, since it may replace the list. It is off only while a run or
    // a save holds the rows.
    e.import = !s.holdsRows();
    e.exportResults = available.exportResults && listPage && hasRows;
    e.remove = !busy && ((listPage && s.selectedRows > 0) || (singlePage && !s.typedAddressEmpty));
    e.find = available.find && listPage && hasRows && !s.running;
    e.help = available.supportChat;
    e.preferences = available.preferences && !s.running;

    // Menu items.
    e.menuImport = !s.holdsRows();
    e.menuClose = !busy;
    e.menuSave = available.save && !s.saving;
    e.verifyStops = s.running;
    // Verify is enabled while a run goes on, when it reads Stop, or whenever Start would be
    // enabled.
    e.menuVerify = s.running || e.start;
    e.menuExport = available.exportResults && hasRows;
    e.menuFind = available.find;
    e.menuFindAgain = available.findAgain && s.findNext;
    e.menuPrint = available.print && !s.loading;
    e.menuPaste = available.paste && s.listFocused && s.clipboardHasText && !s.holdsRows();
    e.menuPreferences = available.preferences;
    e.menuSupport = available.supportChat;
    e.menuAbout = available.about;
    e.menuCheckForUpdates = available.checkForUpdates;
    e.menuWhatsNew = available.whatsNew;

    // The single-address page and the instructions.
    e.testButton = !busy && s.typedAddressValid;
    e.cancelButton = !s.running;
    e.instructionLinks = !s.holdsRows();
    return e;
}
