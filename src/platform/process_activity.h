#pragma once

// Keeping the system awake while a document window runs a verification. An
// activity is a token: it runs from its creation until it is destroyed. While
// at least one runs, the system's idle sleep is held off where the desktop
// lets us: through logind (system bus), else through the session's
// ScreenSaver service; where neither answers, the activity only counts.

#include <QString>

#include <memory>

namespace platform {

// What holds the system awake; destroying it lets the system sleep again.
class SleepInhibition
{
public:
    virtual ~SleepInhibition() = default;
};

// Makes the inhibitions of activities.
class ActivityBackend
{
public:
    virtual ~ActivityBackend() = default;
    // Holds off idle sleep for the reason given; nullptr when that is not
    // possible (the activity then runs without it).
    virtual std::unique_ptr<SleepInhibition> inhibit(const QString &reason) = 0;
};

// A backend that never inhibits anything.
std::unique_ptr<ActivityBackend> makeNoOpActivityBackend();

// The desktop's backend over D-Bus: logind's idle-sleep inhibitor lock
// ("sleep:idle", mode "block"), else the ScreenSaver service's inhibition.
// Any failure gives no inhibition, silently.
std::unique_ptr<ActivityBackend> makeDesktopActivityBackend();

class ProcessInfo;

// One running activity; ends when destroyed.
class ProcessActivity
{
public:
    ~ProcessActivity();
    ProcessActivity(const ProcessActivity &) = delete;
    ProcessActivity &operator=(const ProcessActivity &) = delete;

    QString reason() const { return mReason; }
    // True when the system is actually held awake by this activity.
    bool holdsSystemAwake() const { return mInhibition != nullptr; }

private:
    friend class ProcessInfo;
    ProcessActivity(ProcessInfo &owner, const QString &reason, std::unique_ptr<SleepInhibition> inhibition);

    ProcessInfo &mOwner;
    QString mReason;
    std::unique_ptr<SleepInhibition> mInhibition;
};

// The process's activities. Main thread only.
class ProcessInfo
{
public:
    // The one object of the process, with the desktop backend.
    static ProcessInfo &processInfo();

    // Begins an activity; it runs until the returned token is destroyed.
    std::unique_ptr<ProcessActivity> beginActivity(const QString &reason);

    // How many activities run now.
    int activityCount() const { return mActivityCount; }

    // Replaces the backend for the activities begun from now on (tests use
    // the no-op one); nullptr restores the desktop backend.
    void setBackend(std::unique_ptr<ActivityBackend> backend);

private:
    friend class ProcessActivity;
    ProcessInfo();

    std::unique_ptr<ActivityBackend> mBackend;
    int mActivityCount = 0;
};

} // namespace platform

namespace reDevuvod {

// The reason given to the desktop for a verification's activity.
inline constexpr const char *kActivityReason = "User-requested action initiated";

// Begins (allow false) or ends (allow true) the activity of a run. The
// process-information reference is set to the process's object on every
// call. Beginning while an activity is held replaces it: the older one ends,
// exactly one runs. Ending releases the token; ending without one changes
// nothing else.
void Application_SetAppNapStatus(bool allow, std::unique_ptr<platform::ProcessActivity> &activity,
                                 platform::ProcessInfo *&processInfo);

// Whether the application runs in a sandbox that limits file access by path.
// Corvane never does.
bool Sandbox_isSandboxed();

} // namespace reDevuvod
