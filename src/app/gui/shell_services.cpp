/*
 * Keeps a pointer to the first ShellServices constructed, cleared when that one is destroyed.
 * Later instances are never registered, and requireShell throws NilObjectException while none is.
 */
#include "app/gui/shell_services.h"

#include "app/core/failures.h"

namespace {
ShellServices *gShell = nullptr;
}

ShellServices::ShellServices()
{
    if (!gShell)
        gShell = this;
}

ShellServices::~ShellServices()
{
    if (gShell == this)
        gShell = nullptr;
}

ShellServices *Shell()
{
    return gShell;
}

ShellServices &requireShell()
{
    ShellServices *shell = gShell;
    if (!shell)
        throw NilObjectException(QStringLiteral("no application object"));
    return *shell;
}
