/*
 * Holds one program-wide set of document commands: setDocumentCommands replaces it, and
 * documentCommands reads it.
 */
#include "document/document_commands.h"

#include <utility>

namespace {

DocumentCommands &installed()
{
    // Built on first use, with every function empty until commands are installed.
    static DocumentCommands commands;
    return commands;
}

} // namespace

void setDocumentCommands(DocumentCommands commands)
{
    installed() = std::move(commands);
}

const DocumentCommands &documentCommands()
{
    return installed();
}
