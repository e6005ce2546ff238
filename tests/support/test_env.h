#pragma once

#include <QString>

namespace testenv {

// Points HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and TMPDIR at a
// fresh folder of their own below the system's temporary folder. Called by the
// test mains before anything else runs; the folder is removed at exit.
void isolateHome();

// The isolated home folder of this test process.
QString homeFolder();

} // namespace testenv
