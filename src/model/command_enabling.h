#pragma once

// Which commands of a document window can be given in its present state:
// the toolbar's items and the window's menu items. One table, decided apart
// from any widget, so that every state (idle, loading, saving, running, the
// single-address page) is answered in one place and the toolbar never
// offers a command that its menu item refuses.
//
// Rules kept throughout:
//   - a command is enabled only when it does something now: nothing that
//     would be refused or would find nothing to act on is offered;
//   - the list's rows stay as they are while a run or a save holds their
//     numbers: nothing adds, replaces, reorders or removes rows then; while
//     a load appends rows, rows may still be added beside it and Import may
//     replace the list (stopping that load), but nothing reorders or removes
//     rows, no run starts and nothing prints the list, which is not whole
//     yet (the same rules as Dlg_Main::List_RefusesChange);
//   - a command whose work is not in the program is never offered
//     (CommandAvailability).

#include <QtGlobal>

// The commands whose work the program holds. The window's own commands
// (Start, Stop, Reset, Delete, Import, Close, Select All, Copy) are always
// there.
struct CommandAvailability {
    bool save = false;           // File > Save, Save As
    bool paste = false;          // Edit > Paste into the address list
    bool exportResults = false;  // File > Export..., toolbar Export
    bool find = false;           // Edit > Find, toolbar Find
    bool findAgain = false;      // Edit > Find Again
    bool print = false;          // File > Print...
    bool preferences = false;    // Edit > Preferences..., toolbar Preferences
    bool supportChat = false;    // Help > Contact Support, toolbar Help
    bool about = false;          // Help > About
    bool checkForUpdates = false;
    bool whatsNew = false;

    // What this build of the program holds.
    static CommandAvailability program();
    // Everything (tests of the rules).
    static CommandAvailability all();
};

// The window's state as the enabling reads it.
struct CommandState {
    bool running = false;  // a verification run is going (or its sort)
    bool loading = false;  // an address file or a document is being loaded
    bool saving = false;   // the document is being written
    int page = 0;          // PagePanel_Input: 0 the list, 1 the typed address
    qint64 rows = 0;       // rows of the address list
    qint64 selectedRows = 0;
    bool typedAddressValid = false; // the typed address passes the syntax test
    bool typedAddressEmpty = true;
    bool findNext = false;          // the last search may go on (Find Again)
    bool listFocused = false;       // the address list is the recorded focus
    bool clipboardHasText = false;

    // A run, a load or a save: no run starts, nothing reorders or removes
    // rows.
    bool busy() const { return running || loading || saving; }
    // A run or a save: nothing adds rows or replaces the list either.
    bool holdsRows() const { return running || saving; }
};

struct CommandEnabling {
    // Toolbar.
    bool start = false;
    bool stop = false;
    bool reset = false;
    bool import = false;
    bool exportResults = false;
    bool remove = false;
    bool find = false;
    bool help = false;
    bool preferences = false;
    // Menu items of the window.
    bool menuImport = false;     // FileSelectFile
    bool menuClose = false;      // FileClose
    bool menuSave = false;       // FileSave, FileSaveas
    bool menuVerify = false;     // VerifyVerify
    bool verifyStops = false;    // VerifyVerify reads Stop (else Start)
    bool menuExport = false;     // FileSaveResult
    bool menuFind = false;       // EditFind
    bool menuFindAgain = false;  // EditFindAgain
    bool menuPrint = false;      // FilePrintMenu
    bool menuPaste = false;      // EditPaste, when no text control has the focus
    bool menuPreferences = false;
    bool menuSupport = false;
    bool menuAbout = false;
    bool menuCheckForUpdates = false;
    bool menuWhatsNew = false;
    // The single-address page's buttons.
    bool testButton = false;    // PushButton2
    bool cancelButton = false;  // PushButton1 (back to the list page)
    // The instructions' links (open a file, test one address).
    bool instructionLinks = false;
};

CommandEnabling commandEnabling(const CommandState &state,
                                const CommandAvailability &available = CommandAvailability::program());
