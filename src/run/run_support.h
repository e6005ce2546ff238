#pragma once

// Small pieces shared by the run control's files (src/run): the application
// object and the window's controls as references, for the handlers that are
// still the window's, and the window-free pieces (run/run_support_core.h):
// the row tests of a run, the timer modes, the done status and the guard of
// the run's entry points.

#include "app/gui/shell_services.h"
#include "app/gui/required.h"
#include "run/run_support_core.h"
