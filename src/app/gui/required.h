#pragma once

// A window's controls and the application shell as references
// (requireControl, requireShell): a missing one is a nil-object failure,
// which the callers' handlers catch and log.

#include "app/core/failures.h"
#include "app/gui/shell_services.h"
