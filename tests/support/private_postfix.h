#pragma once

// A real mail server of the tests' own: Debian's Postfix run as a private
// instance, never the system's. Its configuration, queue and data folders
// live in a temporary folder of their own; it listens only on port 25 of one
// loopback address; it knows the recipients of a map it is given (a virtual
// mailbox table over the given domains) and refuses every other address of
// those domains as a stock Postfix does ("550 5.1.1 ... User unknown");
// nothing is ever delivered (every transport discards). Its limits on
// refused recipients are Postfix's own defaults unless the caller sets
// others (extra main.cf lines).
//
// The master runs in the foreground as a child of the calling process and
// goes with it. Needs root (port 25, the queue folders' owners) and the
// postfix package; start() says why not otherwise, and a test that cannot
// start it skips with the reason.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace testenv {

class PrivatePostfix {
public:
    PrivatePostfix() = default;
    ~PrivatePostfix();
    PrivatePostfix(const PrivatePostfix &) = delete;
    PrivatePostfix &operator=(const PrivatePostfix &) = delete;

    // Starts the server on port 25 of a loopback address of its own (one of
    // 127.18.x.y with x from 1 to 250, chosen from the process id; the next
    // ones when taken) or
    // of `address` when given, with the domains it serves, the recipients
    // that exist (addresses, any letter case) and extra main.cf lines
    // ("smtpd_soft_error_limit = 5"); waits until it greets. False with the
    // reason when it cannot start.
    bool start(const QStringList &domains, const QStringList &recipients, QString *whyNot,
               const QString &address = QString(), const QStringList &extraSettings = {});

    // Stops the master and its daemons; also done by the destructor.
    void stop();

    bool isRunning() const;
    // The loopback address it listens on ("127.18.x.y"), port 25.
    QString address() const { return m_address; }
    // Its own log (the master's and its daemons' lines).
    QString log() const;

private:
    bool startOn(const QString &address, const QStringList &domains, const QStringList &recipients,
                 const QStringList &extraSettings, QString *whyNot);

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QProcess> m_master;
    QString m_address;
};

// Whether a private Postfix can be run here at all (the programs exist, the
// postfix user and postdrop group exist, root); otherwise the reason.
bool postfixUsable(QString *whyNot);

// Whether something greets with a "220" reply on address:port within the
// time; the greeting's first line goes to *greeting when given.
bool smtpGreets(const QString &address, int port, int timeoutMs, QByteArray *greeting = nullptr);

} // namespace testenv
