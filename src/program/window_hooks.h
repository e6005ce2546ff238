#pragma once

// Brings the document windows, the preferences window and the document types
// into the application shell: the program (and the tests that run the real
// shell) call it once, right after the application object exists.

class Main;

namespace program {

void installWindows(Main &app);

} // namespace program
