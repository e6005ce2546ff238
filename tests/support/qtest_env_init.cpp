// Linked into every Qt Test executable: isolates HOME and the XDG folders
// before QTEST_MAIN's application object is created.
#include "test_env.h"

namespace {
const bool gIsolated = (testenv::isolateHome(), true);
}
