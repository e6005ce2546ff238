#pragma once

// A DNS server of the tests' own on a loopback address: Debian's dnsmasq,
// started in the foreground with nothing but the records the test gives it
// (no upstream, no hosts file, no configuration file). Names it does not
// hold are answered NXDOMAIN. Needs root for port 53; a test that cannot
// start it is skipped with the reason.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace testenv {

class DnsmasqServer {
public:
    DnsmasqServer() = default;
    ~DnsmasqServer();
    DnsmasqServer(const DnsmasqServer &) = delete;
    DnsmasqServer &operator=(const DnsmasqServer &) = delete;

    // Starts dnsmasq on port 53 of a loopback address of its own (one of
    // 127.53.x.y, chosen from the process id so that test processes running
    // side by side do not meet) with the extra options, for example
    // "--mx-host=a.test,mx1.a.test,10" or "--host-record=a.test,127.0.0.7",
    // and waits until it answers. Returns false with the reason when it
    // cannot be started. A server counts as up only when it answers with a
    // record of this start's own: an address that another process's server
    // holds is given up for the next one. firstChoice, when given, is tried
    // before those of the process id.
    bool start(const QStringList &records, QString *whyNot, const QString &firstChoice = QString());

    // Kills the server; also done by the destructor.
    void stop();

    // The loopback address the server answers on ("127.53.x.y").
    QString address() const { return m_address; }

    // An address near the server's on which nothing listens (queries to it
    // are refused at once).
    QString deadAddress() const;

private:
    bool startOn(const QString &address, const QStringList &records, QString *whyNot);

    std::unique_ptr<QProcess> m_process;
    QString m_address;
};

// Whether dnsmasq can be run here at all (its binary exists and the test runs
// as root); otherwise the reason.
bool dnsmasqUsable(QString *whyNot);

} // namespace testenv

// Starts the server or skips the running test with the reason.
#define START_DNSMASQ_OR_SKIP(server, records)                                  \
    do {                                                                        \
        QString whyNot_;                                                        \
        if (!(server).start((records), &whyNot_))                               \
            GTEST_SKIP() << "no loopback DNS server: " << whyNot_.toStdString(); \
    } while (false)
