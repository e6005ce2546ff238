#include "dnsmasq_fixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

namespace testenv {

namespace {

constexpr char kDnsmasq[] = "/usr/sbin/dnsmasq";

// The name under which each server holds a TXT record of its own: the probe
// asks it, so that only the server started here passes for ours.
constexpr char kProbeLabel[] = "fixture-probe";

// A TXT query (class IN) for "fixture-probe.test".
QByteArray probeQuery()
{
    QByteArray q;
    q += QByteArray::fromHex("4242" "0100" "0001" "0000" "0000" "0000");
    q += char(sizeof kProbeLabel - 1);
    q += kProbeLabel;
    q += char(4);
    q += "test";
    q += char(0);
    q += QByteArray::fromHex("0010" "0001");
    return q;
}

// Whether the server on address answers the probe with the token: a reply
// without it comes from another server that holds the address (a test
// process of its own whose dnsmasq was there first).
bool answersWithToken(const QString &address, const QByteArray &token, int timeoutMs)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(53);
    inet_pton(AF_INET, address.toLatin1().constData(), &to.sin_addr);
    const QByteArray query = probeQuery();
    bool ok = ::sendto(fd, query.constData(), size_t(query.size()), 0, reinterpret_cast<sockaddr *>(&to),
                       sizeof to) == query.size();
    if (ok) {
        pollfd p{fd, POLLIN, 0};
        char buffer[512];
        const ssize_t got = ::poll(&p, 1, timeoutMs) == 1 ? ::recv(fd, buffer, sizeof buffer, 0) : -1;
        ok = got >= 12 && QByteArray::fromRawData(buffer, int(got)).contains(token);
    }
    ::close(fd);
    return ok;
}

} // namespace

bool dnsmasqUsable(QString *whyNot)
{
    if (!QFileInfo(QString::fromLatin1(kDnsmasq)).isExecutable()) {
        *whyNot = QStringLiteral("%1 is missing (package dnsmasq-base)").arg(QLatin1String(kDnsmasq));
        return false;
    }
    if (::geteuid() != 0) {
        *whyNot = QStringLiteral("port 53 needs root");
        return false;
    }
    return true;
}

DnsmasqServer::~DnsmasqServer()
{
    stop();
}

bool DnsmasqServer::start(const QStringList &records, QString *whyNot, const QString &firstChoice)
{
    stop();
    if (!dnsmasqUsable(whyNot))
        return false;
    if (!firstChoice.isEmpty() && startOn(firstChoice, records, whyNot))
        return true;
    // An address of this process's own, and a few others should one be taken.
    const qint64 pid = QCoreApplication::applicationPid();
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int n = int((pid * 4 + attempt) % (250 * 250));
        const QString address = QStringLiteral("127.53.%1.%2").arg(1 + n / 250).arg(1 + n % 250);
        if (startOn(address, records, whyNot))
            return true;
    }
    return false;
}

bool DnsmasqServer::startOn(const QString &address, const QStringList &records, QString *whyNot)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::MergedChannels);
    // The server goes with the test process, also when that one crashes.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    QStringList arguments{QStringLiteral("--no-daemon"),
                          QStringLiteral("--port=53"),
                          QStringLiteral("--listen-address=") + address,
                          QStringLiteral("--bind-interfaces"),
                          QStringLiteral("--no-resolv"),
                          QStringLiteral("--no-hosts"),
                          QStringLiteral("--conf-file=/dev/null"),
                          QStringLiteral("--local=/#/"),
                          QStringLiteral("--cache-size=0"),
                          QStringLiteral("--pid-file=")};
    // The probe's record: a token of this start's own.
    const QByteArray token = QStringLiteral("corvane-%1-%2")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(QDateTime::currentMSecsSinceEpoch())
                                 .toLatin1();
    arguments << QStringLiteral("--txt-record=%1.test,%2").arg(QLatin1String(kProbeLabel), QLatin1String(token));
    arguments += records;
    process->start(QString::fromLatin1(kDnsmasq), arguments);
    if (!process->waitForStarted(3000)) {
        *whyNot = QStringLiteral("dnsmasq did not start: ") + process->errorString();
        return false;
    }
    m_process = std::move(process);
    m_address = address;
    const QDeadlineTimer deadline(3000);
    while (!deadline.hasExpired()) {
        if (m_process->state() != QProcess::Running) {
            *whyNot = QStringLiteral("dnsmasq ended: ") + QString::fromLocal8Bit(m_process->readAll()).trimmed();
            m_process.reset();
            m_address.clear();
            return false;
        }
        if (answersWithToken(m_address, token, 50))
            return true;
        m_process->waitForFinished(20);
    }
    *whyNot = QStringLiteral("dnsmasq on %1 did not answer").arg(address);
    stop();
    return false;
}

void DnsmasqServer::stop()
{
    if (!m_process)
        return;
    m_process->kill();
    m_process->waitForFinished(3000);
    m_process.reset();
    m_address.clear();
}

QString DnsmasqServer::deadAddress() const
{
    // The same network, host part 254 beyond the server's: nothing listens.
    QStringList parts = m_address.split(u'.');
    if (parts.size() != 4)
        return QStringLiteral("127.53.0.254");
    parts[3] = QString::number(parts[3].toInt() == 254 ? 253 : 254);
    return parts.join(u'.');
}

} // namespace testenv
