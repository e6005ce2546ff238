#pragma once

// The embedded web engine (the web windows: Help, What's new, the licence,
// Contact Support) runs its page processes in a sandbox that cannot start when
// the effective user is root; the engine then ends the whole process the
// first time a web window opens, with every unsaved document in it. The
// engine's documented switch for running without its sandbox is the
// environment variable QTWEBENGINE_DISABLE_SANDBOX, read once when the engine
// starts.

#include <sys/types.h>

namespace platform {

// Sets QTWEBENGINE_DISABLE_SANDBOX=1 when effectiveUser is root (0), before
// the application object and the web engine exist. True where it set it.
bool disableWebSandboxForRoot(uid_t effectiveUser);
// The same for this process's effective user.
bool disableWebSandboxForRoot();

} // namespace platform
