/*
 * Holds off the system's idle sleep while a process activity runs, over D-Bus.
 * ProcessInfo::beginActivity asks its backend for a SleepInhibition and wraps it in a
 * ProcessActivity token, which raises the owner's activity count when made and lowers it when
 * destroyed. The desktop backend tries logind's inhibitor lock on the system bus first, then the
 * session's ScreenSaver service; any failed step gives a null inhibition instead of an error.
 * Destroying the inhibition ends it: the logind descriptor closes, or the ScreenSaver cookie is
 * sent back.
 */
#include "platform/process_activity.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QVariant>

namespace platform {
namespace {

// Each blocking call waits at most this long, so a silent service can stall the calling thread for
// up to two seconds when both backends are tried.
constexpr int kCallTimeoutMs = 1000;
const QString kWho = QStringLiteral("Corvane");

class NoOpBackend final : public ActivityBackend
{
public:
    std::unique_ptr<SleepInhibition> inhibit(const QString &) override { return nullptr; }
};

// logind's inhibitor lock: idle sleep is held off while the file descriptor
// it hands out stays open.
class LogindInhibition final : public SleepInhibition
{
public:
    explicit LogindInhibition(QDBusUnixFileDescriptor lock) : mLock(std::move(lock)) {}

private:
    QDBusUnixFileDescriptor mLock; // closes its descriptor when destroyed
};

std::unique_ptr<SleepInhibition> inhibitThroughLogind(const QString &reason)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return nullptr;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    // The arguments follow Inhibit's order: what, who, why, mode. "block" keeps idle sleep off for
    // as long as the descriptor stays open.
    call << QStringLiteral("sleep:idle") << kWho << reason << QStringLiteral("block");
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return nullptr;
    // The first reply argument carries the lock's descriptor; an invalid one means nothing is
    // held, so no inhibition is made.
    auto lock = reply.arguments().constFirst().value<QDBusUnixFileDescriptor>();
    if (!lock.isValid())
        return nullptr;
    return std::make_unique<LogindInhibition>(std::move(lock));
}

// The session's ScreenSaver service: the inhibition lasts until its cookie
// is handed back.
class ScreenSaverInhibition final : public SleepInhibition
{
public:
    explicit ScreenSaverInhibition(uint cookie) : mCookie(cookie) {}
    ~ScreenSaverInhibition() override
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("UnInhibit"));
        call << mCookie;
        // send does not wait for a reply, so the destructor never blocks, and a lost message goes
        // unnoticed.
        QDBusConnection::sessionBus().send(call);
    }

private:
    uint mCookie;
};

std::unique_ptr<SleepInhibition> inhibitThroughScreenSaver(const QString &reason)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return nullptr;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("Inhibit"));
    call << kWho << reason;
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return nullptr;
    bool ok = false;
    // A first argument that is not a number gives no inhibition, rather than a cookie that would
    // release nothing.
    const uint cookie = reply.arguments().constFirst().toUInt(&ok);
    if (!ok)
        return nullptr;
    return std::make_unique<ScreenSaverInhibition>(cookie);
}

class DesktopBackend final : public ActivityBackend
{
public:
    std::unique_ptr<SleepInhibition> inhibit(const QString &reason) override
    {
        // ScreenSaver is asked only when logind gives nothing, so an activity holds at most one
        // inhibition.
        if (auto lock = inhibitThroughLogind(reason))
            return lock;
        return inhibitThroughScreenSaver(reason);
    }
};

} // namespace

std::unique_ptr<ActivityBackend> makeNoOpActivityBackend()
{
    return std::make_unique<NoOpBackend>();
}

std::unique_ptr<ActivityBackend> makeDesktopActivityBackend()
{
    return std::make_unique<DesktopBackend>();
}

ProcessActivity::ProcessActivity(ProcessInfo &owner, const QString &reason,
                                 std::unique_ptr<SleepInhibition> inhibition)
    : mOwner(owner), mReason(reason), mInhibition(std::move(inhibition))
{
    // The count rises even with a null inhibition: activityCount counts activities, not sleep held
    // off.
    ++mOwner.mActivityCount;
}

ProcessActivity::~ProcessActivity()
{
    --mOwner.mActivityCount;
}

ProcessInfo::ProcessInfo()
    : mBackend(makeDesktopActivityBackend())
{
}

ProcessInfo &ProcessInfo::processInfo()
{
    static ProcessInfo info;
    return info;
}

std::unique_ptr<ProcessActivity> ProcessInfo::beginActivity(const QString &reason)
{
    // new is used because the constructor is private to this friend. A null inhibition still gives
    // a running token.
    return std::unique_ptr<ProcessActivity>(new ProcessActivity(*this, reason, mBackend->inhibit(reason)));
}

void ProcessInfo::setBackend(std::unique_ptr<ActivityBackend> backend)
{
    // Null restores the desktop backend, so mBackend is never null, which beginActivity relies on.
    mBackend = backend ? std::move(backend) : makeDesktopActivityBackend();
}

} // namespace platform

namespace reDevuvod {

void Application_SetAppNapStatus(bool allow, std::unique_ptr<platform::ProcessActivity> &activity,
                                 platform::ProcessInfo *&processInfo)
{
    processInfo = &platform::ProcessInfo::processInfo();
    if (allow)
        activity.reset();
    else
        activity = processInfo->beginActivity(QString::fromLatin1(kActivityReason));
}

bool Sandbox_isSandboxed()
{
    return false;
}

} // namespace reDevuvod
