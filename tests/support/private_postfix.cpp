/*
 * Runs a private Postfix for tests: a master process with its own configuration, queue and log in
 * a fresh folder under /tmp, listening on port 25 of a loopback address of its own. It accepts
 * mail only for the given domains and recipients and sends everything it accepts to discard.
 * start() checks that Postfix can run, picks an address that is free and calls startOn. startOn
 * lays out folders with the owners Postfix expects, writes main.cf, master.cf and the recipient
 * map, then starts the master and waits until it greets in SMTP with its own host name. smtpGreets
 * is also available to tests for probing a server. stop() ends the master and deletes the folder.
 */
#include "private_postfix.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

namespace testenv {

namespace {

// This is the master daemon's path in the Debian layout of the postfix package.
constexpr char kMaster[] = "/usr/lib/postfix/sbin/master";
// startOn looks for this name in the greeting to tell this Postfix from another server on the same
// address.
constexpr char kHostName[] = "mx.corvane.test";

// The daemons a session needs; none of them chrooted, none delivering.
constexpr char kMasterCf[] = R"(# service type private unpriv chroot wakeup maxproc command
@ADDRESS@:25 inet n - n - - smtpd
cleanup   unix  n       -       n       -       0       cleanup
qmgr      unix  n       -       n       300     1       qmgr
rewrite   unix  -       -       n       -       -       trivial-rewrite
bounce    unix  -       -       n       -       0       bounce
defer     unix  -       -       n       -       0       bounce
trace     unix  -       -       n       -       0       bounce
verify    unix  -       -       n       -       1       verify
proxymap  unix  -       -       n       -       -       proxymap
discard   unix  -       -       n       -       -       discard
error     unix  -       -       n       -       -       error
retry     unix  -       -       n       -       -       error
anvil     unix  -       -       n       -       1       anvil
scache    unix  -       -       n       -       1       scache
postlog   unix-dgram n  -       n       -       1       postlogd
)";

// Unlike the maker fixture's helper, this one creates no parent folders. startOn creates them
// first.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Fails if the folder already exists. The chmod after mkdir restores bits that the umask removed:
// 0730 under umask 022 would otherwise be 0710.
bool makeFolder(const QString &path, mode_t mode, uid_t owner, gid_t group)
{
    const QByteArray p = QFile::encodeName(path);
    return ::mkdir(p.constData(), mode) == 0 && ::chown(p.constData(), owner, group) == 0
        && ::chmod(p.constData(), mode) == 0;
}

// Whether nothing listens on address:port (a socket can be bound there).
bool portFree(const QString &address, int port)
{
    // Binding succeeds only if no socket holds the address and port. The socket is closed at once,
    // so the port is left free for Postfix.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(quint16(port));
    inet_pton(AF_INET, address.toLatin1().constData(), &at.sin_addr);
    const bool free = ::bind(fd, reinterpret_cast<sockaddr *>(&at), sizeof at) == 0;
    ::close(fd);
    return free;
}

} // namespace

// Returns true only when the first line of the reply starts with SMTP's 220 code within timeoutMs.
// It fills greeting with that first line, trimmed, even when the line does not match.
bool smtpGreets(const QString &address, int port, int timeoutMs, QByteArray *greeting)
{
    // A non-blocking socket lets the deadline limit both connecting and reading.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(quint16(port));
    inet_pton(AF_INET, address.toLatin1().constData(), &to.sin_addr);
    bool ok = false;
    const QDeadlineTimer deadline(timeoutMs);
    // A non-blocking connect usually returns EINPROGRESS. Becoming writable, with SO_ERROR at 0,
    // means the connection was made.
    if (::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0 || errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int error = 0;
        socklen_t length = sizeof error;
        if (::poll(&p, 1, int(deadline.remainingTime())) == 1
            && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
            QByteArray reply;
            char buffer[512];
            while (!deadline.hasExpired() && !reply.contains('\n')) {
                pollfd in{fd, POLLIN, 0};
                // The timeout is kept at least 1 ms, because 0 would make poll return at once
                // without waiting.
                if (::poll(&in, 1, int(std::max<qint64>(1, deadline.remainingTime()))) != 1)
                    break;
                const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                // A closed connection or a read error ends the read with whatever has arrived.
                if (got <= 0)
                    break;
                reply.append(buffer, int(got));
            }
            ok = reply.startsWith("220");
            if (greeting)
                *greeting = reply.left(reply.indexOf('\n')).trimmed();
            if (ok)
                (void)!::send(fd, "QUIT\r\n", 6, MSG_NOSIGNAL);
        }
    }
    ::close(fd);
    return ok;
}

// whyNot must not be null here, and it is set only on failure.
bool postfixUsable(QString *whyNot)
{
    if (!QFileInfo(QString::fromLatin1(kMaster)).isExecutable()) {
        *whyNot = QStringLiteral("%1 is missing (package postfix)").arg(QLatin1String(kMaster));
        return false;
    }
    // Root is needed because port 25 is privileged and the queue folders are chowned to the
    // postfix user.
    if (::geteuid() != 0) {
        *whyNot = QStringLiteral("a private Postfix needs root (port 25, its queue folders)");
        return false;
    }
    if (!::getpwnam("postfix") || !::getgrnam("postdrop")) {
        *whyNot = QStringLiteral("the postfix user or the postdrop group is missing");
        return false;
    }
    return true;
}

PrivatePostfix::~PrivatePostfix()
{
    stop();
}

bool PrivatePostfix::start(const QStringList &domains, const QStringList &recipients, QString *whyNot,
                           const QString &address, const QStringList &extraSettings)
{
    stop();
    if (!postfixUsable(whyNot))
        return false;
    // An explicit address is tried once, without checking whether it is free.
    if (!address.isEmpty())
        return startOn(address, domains, recipients, extraSettings, whyNot);
    const qint64 pid = QCoreApplication::applicationPid();
    // Each instance of the process starts from addresses of its own.
    static int instances = 0;
    // The static counter lets each PrivatePostfix started in the process try a different block of
    // eight attempts.
    const int first = 8 * instances++;
    for (int attempt = first; attempt < first + 8; ++attempt) {
        // pid × 64 leaves each process 64 consecutive values, eight for each of up to eight
        // instances. For pid 1000 and attempt 0, n is 64000 % 62500 = 1500, which gives
        // 127.18.7.1. Attempt 3 gives 127.18.7.4.
        const int n = int((pid * 64 + attempt) % (250 * 250));
        const QString candidate = QStringLiteral("127.18.%1.%2").arg(1 + n / 250).arg(1 + n % 250);
        if (!portFree(candidate, 25))
            continue;
        if (startOn(candidate, domains, recipients, extraSettings, whyNot))
            return true;
    }
    // A reason left by a failed startOn is kept. Only when every candidate was busy is the generic
    // reason given.
    if (whyNot->isEmpty())
        *whyNot = QStringLiteral("no free loopback address for Postfix");
    return false;
}

bool PrivatePostfix::startOn(const QString &address, const QStringList &domains, const QStringList &recipients,
                             const QStringList &extraSettings, QString *whyNot)
{
    // Any earlier master is ended first, so its folder is removed before the new one is made.
    stop();
    // Below /tmp itself, open to the postfix user: the daemons run as it and
    // must reach the queue (a test's own temporary folder is private).
    auto folder = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/corvane-postfix-XXXXXX"));
    // QTemporaryDir makes the folder private, and chmod 0755 opens it so the daemons can go down
    // into it.
    if (!folder->isValid() || ::chmod(QFile::encodeName(folder->path()).constData(), 0755) != 0) {
        *whyNot = QStringLiteral("no temporary folder for Postfix");
        return false;
    }
    const QString root = folder->path();
    const QString etc = root + QStringLiteral("/etc");
    const QString queue = root + QStringLiteral("/queue");
    const QString data = root + QStringLiteral("/data");
    const passwd *user = ::getpwnam("postfix");
    const group *postdrop = ::getgrnam("postdrop");
    if (!user || !postdrop) {
        *whyNot = QStringLiteral("the postfix user or the postdrop group is missing");
        return false;
    }
    const uid_t postfixUid = user->pw_uid;
    const gid_t postdropGid = postdrop->gr_gid;
    // The owners and modes follow Postfix's queue layout. maildrop and public belong to postfix
    // with the group postdrop, and the private queues can be read by postfix only. One failure
    // makes made false, and the folders after it are not tried.
    bool made = makeFolder(etc, 0755, 0, 0) && makeFolder(queue, 0755, 0, 0)
        && makeFolder(data, 0700, postfixUid, 0) && makeFolder(queue + QStringLiteral("/pid"), 0755, 0, 0)
        && makeFolder(queue + QStringLiteral("/maildrop"), 0730, postfixUid, postdropGid)
        && makeFolder(queue + QStringLiteral("/public"), 0710, postfixUid, postdropGid);
    // The && skips the remaining folders once one has failed.
    for (const char *name : {"active", "bounce", "corrupt", "defer", "deferred", "flush", "hold", "incoming",
                             "private", "saved", "trace"})
        made = made && makeFolder(queue + u'/' + QLatin1String(name), 0700, postfixUid, 0);

    QByteArray map;
    // Keys are lowercased. Each accepted recipient gets an OK line in the texthash map named by
    // virtual_mailbox_maps.
    for (const QString &recipient : recipients)
        map += recipient.toLower().toUtf8() + " OK\n";
    QByteArray mainCf;
    // Each set() adds one "key = value" line, so the order of calls is the order of lines in
    // main.cf.
    const auto set = [&mainCf](const char *key, const QString &value) {
        mainCf += QByteArray(key) + " = " + value.toUtf8() + '\n';
    };
    set("compatibility_level", QStringLiteral("3.6"));
    set("config_directory", etc);
    set("queue_directory", queue);
    set("data_directory", data);
    set("myhostname", QString::fromLatin1(kHostName));
    set("mydomain", QStringLiteral("corvane.test"));
    set("myorigin", QStringLiteral("corvane.test"));
    // The listening address is the smtpd service's own (master.cf):
    // inet_interfaces needs an address that an interface holds.
    set("inet_interfaces", QStringLiteral("loopback-only"));
    set("inet_protocols", QStringLiteral("ipv4"));
    set("mydestination", QString());
    set("mynetworks", QStringLiteral("127.255.255.254/32"));
    set("relay_domains", QString());
    set("smtpd_relay_restrictions", QStringLiteral("reject_unauth_destination"));
    set("virtual_mailbox_domains", domains.join(QStringLiteral(", ")));
    set("virtual_mailbox_maps", QStringLiteral("texthash:") + etc + QStringLiteral("/recipients"));
    set("virtual_transport", QStringLiteral("discard:"));
    set("default_transport", QStringLiteral("discard:"));
    set("relay_transport", QStringLiteral("discard:"));
    set("local_transport", QStringLiteral("discard:"));
    set("alias_maps", QString());
    set("alias_database", QString());
    set("smtputf8_enable", QStringLiteral("no"));
    set("biff", QStringLiteral("no"));
    set("maillog_file", root + QStringLiteral("/postfix.log"));
    set("maillog_file_prefixes", root);
    // The extra lines come after the defaults, and in main.cf a later setting of a parameter
    // replaces an earlier one, so tests can override any of them.
    for (const QString &line : extraSettings)
        mainCf += line.toUtf8() + '\n';
    QByteArray masterCf(kMasterCf);
    // The smtpd service listens on exactly this address. inet_interfaces stays at loopback-only.
    masterCf.replace("@ADDRESS@", address.toLatin1());
    made = made && writeFile(etc + QStringLiteral("/main.cf"), mainCf)
        && writeFile(etc + QStringLiteral("/master.cf"), masterCf)
        && writeFile(etc + QStringLiteral("/recipients"), map);
    if (!made) {
        *whyNot = QStringLiteral("cannot prepare the Postfix folders in ") + root;
        return false;
    }

    auto master = std::make_unique<QProcess>();
    master->setProcessChannelMode(QProcess::MergedChannels);
    // The master is run in the foreground with -d and pointed at the private configuration by both
    // -c and MAIL_CONFIG.
    master->setWorkingDirectory(queue);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MAIL_CONFIG"), etc);
    master->setProcessEnvironment(environment);
    // The master goes with the calling process, also when that one crashes
    // (its daemons end with it; one in a session ends with the session).
    master->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    master->start(QString::fromLatin1(kMaster), {QStringLiteral("-c"), etc, QStringLiteral("-d")});
    if (!master->waitForStarted(5000)) {
        *whyNot = QStringLiteral("the Postfix master did not start: ") + master->errorString();
        return false;
    }
    // The fixture takes ownership before the greeting check, so the stop() calls below also delete
    // the folder and clear the address.
    m_folder = std::move(folder);
    m_master = std::move(master);
    m_address = address;
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        // If the master has ended, for example because another server already held the address, it
        // is reported with its output and the end of the log.
        if (m_master->state() != QProcess::Running) {
            *whyNot = QStringLiteral("the Postfix master ended: ")
                + QString::fromLocal8Bit(m_master->readAll()).trimmed() + u' ' + log().right(600);
            stop();
            return false;
        }
        // Its own greeting: another server that held the address first
        // would greet too, and this master would then end.
        QByteArray greeting;
        // The greeting must contain this fixture's host name, and the master must still be running
        // after the probe.
        if (smtpGreets(m_address, 25, 1000, &greeting) && greeting.contains(kHostName) && isRunning())
            return true;
        // This pauses about 50 ms between probes and returns early if the master ends.
        m_master->waitForFinished(50);
    }
    *whyNot = QStringLiteral("Postfix on %1 did not greet: %2").arg(m_address, log().right(600));
    stop();
    return false;
}

bool PrivatePostfix::isRunning() const
{
    return m_master && m_master->state() == QProcess::Running;
}

QString PrivatePostfix::log() const
{
    // Empty before start and after stop, since the folder and its log are gone then.
    if (!m_folder)
        return QString();
    QFile file(m_folder->filePath(QStringLiteral("postfix.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void PrivatePostfix::stop()
{
    if (m_master) {
        // The master ends its daemons on SIGTERM.
        if (m_master->state() == QProcess::Running) {
            // The master is given 5 s after SIGTERM to end its daemons, then it is killed.
            m_master->terminate();
            if (!m_master->waitForFinished(5000)) {
                m_master->kill();
                m_master->waitForFinished(3000);
            }
        }
        m_master.reset();
    }
    // Resetting the QTemporaryDir deletes the whole folder: configuration, queue and log.
    m_folder.reset();
    m_address.clear();
}

} // namespace testenv
