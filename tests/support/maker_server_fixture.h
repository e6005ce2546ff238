#pragma once

// The maker's web server of the tests: the real corvane-maker-server program,
// started on a loopback address of this test process (127.0.0.x, x chosen
// from the process id) with a data folder, a database and a certificate of
// its own. The certificate is signed by a test certificate authority made
// for this process; only this process trusts it (trustInProcess for Qt's
// network access, trustInWebEngine for the embedded web views, through the
// NSS database of the test's private home folder). No check is ever turned off.

#include <QByteArray>
#include <QProcess>
#include <QSslConfiguration>
#include <QString>

#include <memory>

namespace testenv {

// Whether the bytes hold a whole HTTP answer: its head, then the body of its
// Content-Length.
bool isWholeHttpAnswer(const QByteArray &bytes);

class MakerWebServerFixture {
public:
    MakerWebServerFixture();
    ~MakerWebServerFixture();
    MakerWebServerFixture(const MakerWebServerFixture &) = delete;
    MakerWebServerFixture &operator=(const MakerWebServerFixture &) = delete;

    // Makes the certificates and the data folder (the example data of the
    // server, newest version "3.9.0" for Linux, a download file of
    // downloadSize bytes) and starts the server. False with the reason when
    // it cannot.
    bool start(QString *whyNot, qint64 downloadSize = 256 * 1024);
    // The server's idle time-out (seconds) for the next start; 0 leaves its default.
    void setIdleTimeout(int seconds) { m_idleTimeout = seconds; }
    // The server program's process id (0 when it is not running).
    qint64 processId() const;
    void stop();

    // "https://127.0.0.x:port".
    QString baseUrl() const { return m_baseUrl; }
    // A base address on which nothing listens.
    QString deadBaseUrl() const;
    // The server's data folder, for tests that change what it publishes.
    QString dataFolder() const { return m_folder + QStringLiteral("/data"); }
    QString databaseFile() const { return m_folder + QStringLiteral("/reviews.sqlite"); }
    // The file offered for download and its bytes.
    QString downloadFileName() const { return m_downloadName; }
    QByteArray downloadBytes() const;

    // Writes a file of the data folder (path relative to it).
    bool writeData(const QString &relativePath, const QByteArray &content) const;
    // Sets the newest Linux version of product 7.
    bool setVersion(const QString &version) const;

    // The test authority's certificate (PEM file).
    QString caCertificateFile() const;
    // The server's address ("127.0.0.x"), certificate and key: another test
    // server of this process may listen on the same address with them.
    QString address() const { return m_address; }
    QString certificateFile() const { return m_folder + QStringLiteral("/tls/server.pem"); }
    QString keyFile() const { return m_folder + QStringLiteral("/tls/server.key"); }
    // The server side of TLS with that certificate and key, for another test
    // server of this process (a null configuration when the key cannot be read).
    QSslConfiguration serverTls() const;

    // Lets Qt's network access of this process trust the test authority.
    void trustInProcess() const;
    // Lets the embedded web views of this process trust it (an NSS database
    // in the test's own home folder; needs certutil). Call before the first
    // web view loads anything. False with the reason when it cannot.
    bool trustInWebEngine(QString *whyNot) const;

private:
    bool makeAuthority(QString *whyNot);
    bool makeServerCertificate(const QString &address, QString *whyNot);
    bool makeDataFolder(qint64 downloadSize, QString *whyNot);
    bool startOn(const QString &address, QString *whyNot, bool *addressTaken);

    QString m_folder;
    QString m_baseUrl;
    QString m_address;
    QString m_downloadName;
    std::unique_ptr<QProcess> m_process;
    int m_idleTimeout = 0;
};

} // namespace testenv

// Starts the server or skips the running test with the reason.
#define START_MAKER_SERVER_OR_SKIP(server)                                        \
    do {                                                                          \
        QString whyNot_;                                                          \
        if (!(server).start(&whyNot_))                                            \
            GTEST_SKIP() << "no maker's web server: " << whyNot_.toStdString();   \
    } while (false)
