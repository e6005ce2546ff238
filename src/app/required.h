#pragma once

// The application object and a window's controls as references: a missing
// one is a nil-object failure, which the callers' handlers catch and log.

#include "app/core/failures.h"
#include "app/main_app.h"

#include <QString>

inline Main &requireApp()
{
    Main *main = App();
    if (!main)
        throw NilObjectException(QStringLiteral("no application object"));
    return *main;
}

template <class T>
T &requireControl(T *control)
{
    if (!control)
        throw NilObjectException(QStringLiteral("The window has no such control."));
    return *control;
}
