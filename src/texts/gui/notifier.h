#pragma once

// Attention requests: when a long task of a document window ends while the
// application is in the background, the user is asked to come back (a mark on
// our windows and the system beep). The requests are kept until the
// application becomes active again, which removes them all.

#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

// One attention request. It installs itself when made; isValid() tells
// whether that worked. On Linux the request has no small icon (desktops show
// the window's own icon in the task bar) and its text is only kept here: there
// is no notification queue that would show it.
class cNotificationRec
{
public:
    cNotificationRec(const QString &text, bool mark, bool sound, bool icon, qint64 iconID);
    ~cNotificationRec();
    cNotificationRec(const cNotificationRec &) = delete;
    cNotificationRec &operator=(const cNotificationRec &) = delete;

    bool isValid() const { return mValid; }
    QString message() const { return mMessage; }
    bool mark() const { return mMark; }
    bool sound() const { return mSound; }

private:
    QString mMessage;
    bool mMark = false;
    bool mSound = false;
    bool mValid = false;
};

namespace moNotifierModule {

// The installed requests. At start-up it holds one entry that refers to no
// request; the first NewNotifier discards that entry.
const std::vector<std::unique_ptr<cNotificationRec>> &Notifier();

// Makes one request and keeps it when it was installed.
void NewNotifier(const QString &text, bool mark, bool sound, bool icon, qint64 iconID);

// Removes every installed request.
void KillNotifiers();

} // namespace moNotifierModule
