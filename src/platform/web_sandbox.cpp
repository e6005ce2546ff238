#include "platform/web_sandbox.h"

#include <cstdlib>
#include <unistd.h>

namespace platform {

bool disableWebSandboxForRoot(uid_t effectiveUser)
{
    if (effectiveUser != 0)
        return false;
    // As root the sandbox never starts, whatever the variable said before.
    return ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1) == 0;
}

bool disableWebSandboxForRoot()
{
    return disableWebSandboxForRoot(::geteuid());
}

} // namespace platform
