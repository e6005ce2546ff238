/*
 * Wires this program's windows into the shell: one hook set makes document windows, shows the
 * preferences and registers the file types, then a command table gives every document window its
 * file, print, find and export commands. Both tables are moved into the shell's setters once they
 * are filled.
 */
#include "program/window_hooks.h"

#include "app/main_app.h"
#include "docfile/docfile_commands.h"
#include "docfile/file_types.h"
#include "document/dlg_main.h"
#include "document/document_commands.h"
#include "export/export_command.h"
#include "find/find_command.h"
#include "prefs_window/dlg_prefs.h"
#include "print/print_command.h"

namespace program {

void installWindows(Main &app)
{
    ShellWindowHooks hooks;
    hooks.newDocumentWindow = []() -> DocumentWindow * { return new Dlg_Main(); };
    hooks.showPreferences = [] { Dlg_Prefs::showModal(); };
    hooks.registerFileTypes = [] { gFileTypes::_Initialize(); };
    app.setWindows(std::move(hooks));

    // The document window's commands from the folders above it.
    DocumentCommands commands;
    // The file commands go in first; the assignments below come after, so any of these entries
    // that addCommands also set would be overwritten.
    docfile::addCommands(commands);
    commands.printList = &listprint::printList;
    commands.findInList = &findlist::findInWindow;
    commands.findNextInList = &findlist::findNextInWindow;
    commands.exportResults = &resultsexport::exportResults;
    commands.chooseResultFile = &resultsexport::chooseResultFile;
    setDocumentCommands(std::move(commands));
}

} // namespace program
