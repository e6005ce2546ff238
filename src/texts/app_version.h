#pragma once

#include <QtGlobal>

// The version data of Corvane, fixed when the program is built. Keep it in
// step with the project version in the top-level CMakeLists.txt.
namespace appversion {

// Release stages of a build.
enum StageCode : qint64 {
    kStageDevelopment = 0,
    kStageAlpha = 1,
    kStageBeta = 2,
    kStageFinal = 3,
};

struct VersionData {
    qint64 majorVersion = 0;
    qint64 minorVersion = 0;
    qint64 patchVersion = 0;      // 0: none
    qint64 stageCode = kStageFinal;
    qint64 nonReleaseVersion = 0; // build number; 0: none
};

inline constexpr VersionData kCurrent{3, 8, 7, kStageFinal, 59};

} // namespace appversion
