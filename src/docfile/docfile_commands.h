#pragma once

// The document file's and the imports' commands of the document window.

struct DocumentCommands;

namespace docfile {

// Sets the commands of this folder in commands (the program's installation,
// and tests that make a window without the program).
void addCommands(DocumentCommands &commands);

} // namespace docfile
