#pragma once

// A window's controls and the application shell as references: a missing
// one is a nil-object failure, which the callers' handlers catch and log.

#include "app/core/failures.h"
#include "app/gui/shell_services.h"

#include <QString>

template <class T>
T &requireControl(T *control)
{
    if (!control)
        throw NilObjectException(QStringLiteral("The window has no such control."));
    return *control;
}
