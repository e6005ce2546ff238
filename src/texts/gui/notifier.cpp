#include "texts/gui/notifier.h"

#include "platform/gui/attention.h"

cNotificationRec::cNotificationRec(const QString &text, bool mark, bool sound, bool icon, qint64 iconID)
    : mMessage(text), mMark(mark), mSound(sound)
{
    // No small icon resources exist on this platform: a request asking for one
    // is made without it, as when the resource is missing.
    Q_UNUSED(icon);
    Q_UNUSED(iconID);
    mValid = platform::requestAttention(mark, sound);
}

// Nothing to take back from the desktop: the window manager clears the mark
// itself when one of our windows is activated, which is when requests are
// removed.
cNotificationRec::~cNotificationRec() = default;

namespace moNotifierModule {
namespace {

std::vector<std::unique_ptr<cNotificationRec>> makeInitialList()
{
    std::vector<std::unique_ptr<cNotificationRec>> list;
    list.emplace_back(nullptr);
    return list;
}

std::vector<std::unique_ptr<cNotificationRec>> &list()
{
    static std::vector<std::unique_ptr<cNotificationRec>> notifiers = makeInitialList();
    return notifiers;
}

} // namespace

const std::vector<std::unique_ptr<cNotificationRec>> &Notifier()
{
    return list();
}

void NewNotifier(const QString &text, bool mark, bool sound, bool icon, qint64 iconID)
{
    auto &notifiers = list();
    if (notifiers.size() == 1 && !notifiers.front())
        notifiers.clear();
    auto request = std::make_unique<cNotificationRec>(text, mark, sound, icon, iconID);
    if (request->isValid())
        notifiers.push_back(std::move(request));
}

void KillNotifiers()
{
    list().clear();
}

} // namespace moNotifierModule
