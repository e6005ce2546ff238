#pragma once

// Asking the user to come back to the application while it is in the
// background. Linux desktops have no notification queue for this: the mark is
// the window manager's "demands attention" state of our windows (the task bar
// entry flashes), which the window manager clears by itself once a window of
// ours is activated; the sound is the system beep.

#include <QString>

#include <functional>

namespace platform {

// Sounds the system alert sound once.
void beep();

// Replaces the system beep, for tests that count beeps; an empty function
// gives the system beep back.
void setBeeper(std::function<void()> beeper);

// Marks every visible top-level window of the application (when mark is set)
// and sounds the system beep (when sound is set). Returns false, doing
// nothing, when the application shows no top-level window, since there is
// then nothing a mark could be put on.
bool requestAttention(bool mark, bool sound);

} // namespace platform
