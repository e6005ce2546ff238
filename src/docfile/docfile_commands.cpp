/*
 * Installs the docfile functions into a DocumentCommands table, one field per command, so saving,
 * opening, the closing question, drops, pastes and vCard imports are reached through that table.
 */
#include "docfile/docfile_commands.h"

#include "docfile/address_imports.h"
#include "docfile/document_file.h"
#include "document/document_commands.h"

namespace docfile {

// Each named field is overwritten; any field of commands not assigned here keeps the value it
// already held.
void addCommands(DocumentCommands &commands)
{
    commands.saveDocument = &saveDocument;
    commands.openDocument = &openDocument;
    commands.defaultFileName = &defaultFileName;
    commands.fileSave = &fileSave;
    commands.fileSaveAs = &fileSaveAs;
    commands.cancelClosing = &cancelClosing;
    commands.selectFile = &selectFile;
    commands.dropObject = &dropObject;
    commands.paste = &paste;
    commands.importVCardFile = &importVCardFile;
}

} // namespace docfile
