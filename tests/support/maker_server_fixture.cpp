/*
 * Starts the real maker's server program for the tests and prepares what it needs: a per-process
 * test certificate authority, a server certificate for one loopback address, a data folder and a
 * server.ini. start() is the only entry point that starts the server. It calls makeAuthority,
 * makeDataFolder, then startOn for each candidate address, and startOn in turn calls
 * makeServerCertificate. A process that is running is kept in m_process, and a successful startOn
 * sets m_address and m_baseUrl. stop() and each new start() kill the previous server first. The
 * trust helpers and serverTls use the files that these steps write.
 */
#include "maker_server_fixture.h"

#include "test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/prctl.h>
#include <csignal>

namespace testenv {

namespace {

// Every fixture listens on this same port, so fixtures are told apart by address only.
constexpr int kPort = 8443;

// Runs a program with an argument list (never a shell); true when it exits 0.
bool run(const QString &program, const QStringList &arguments, QString *whyNot, const QString &folder = QString())
{
    // Merged channels let a failure message carry stdout and stderr together.
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    // Closing stdin gives the program end of input at once, so it cannot wait for an answer that
    // will never come.
    process.closeWriteChannel();
    // A crash, a non-zero exit or more than 30 s all count as failure.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (whyNot)
            *whyNot = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll()).trimmed()
                      + process.errorString();
        return false;
    }
    return true;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    // Parent folders are made first, so callers can pass paths whose folders don't exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

bool copyFolder(const QString &from, const QString &to)
{
    QDir source(from);
    if (!source.exists() || !QDir().mkpath(to))
        return false;
    // The copy recurses into each subfolder. It fails on the first entry that cannot be copied,
    // and QFile::copy also fails when the target file already exists.
    for (const QFileInfo &entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + u'/' + entry.fileName();
        if (entry.isDir() ? !copyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

// The test authority, made once per process in its private home folder.
QString authorityFolder()
{
    // Because the home folder belongs to the process, all fixtures of one process share one
    // authority.
    return homeFolder() + QStringLiteral("/test-ca");
}

} // namespace

bool isWholeHttpAnswer(const QByteArray &bytes)
{
    // Whether the head is complete is decided by the blank line. Anything after those 4 bytes is
    // body.
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    qint64 length = 0;
    // Header lines are split on '\n', and trimmed() drops their '\r'. The name is matched without
    // regard to case, and mid(15) skips the 15 characters of "content-length:".
    for (const QByteArray &line : bytes.left(end).split('\n')) {
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    }
    // For "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", end is 34 and 39 - 38 = 5 ≥ 5, so
    // true. With no Content-Length, length stays 0 and any complete head is enough.
    return bytes.size() - (end + 4) >= length;
}

MakerWebServerFixture::MakerWebServerFixture() = default;

MakerWebServerFixture::~MakerWebServerFixture()
{
    // The destructor kills the server, so a test that returns early leaves no server running.
    stop();
}

void MakerWebServerFixture::stop()
{
    if (m_process) {
        // The server gets no chance to shut down in order. The wait reaps the process before the
        // QProcess is destroyed.
        m_process->kill();
        m_process->waitForFinished(5000);
        m_process.reset();
    }
}

QString MakerWebServerFixture::caCertificateFile() const
{
    return authorityFolder() + QStringLiteral("/ca.pem");
}

bool MakerWebServerFixture::makeAuthority(QString *whyNot)
{
    const QString folder = authorityFolder();
    // If the authority already exists it is reused. The first start in a process makes it, and
    // later starts only sign new server certificates with it.
    if (QFileInfo::exists(folder + QStringLiteral("/ca.pem")))
        return true;
    QDir().mkpath(folder);
    // The authority gets a P-256 key without a passphrase and a life of two days. The pid in its
    // name tells the authorities of different processes apart. Its output files are written in the
    // authority folder.
    return run(QStringLiteral("openssl"),
               {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"), QStringLiteral("ca.pem"),
                QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                QStringLiteral("/CN=Corvane Test Authority %1").arg(QCoreApplication::applicationPid()),
                QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
               whyNot, folder);
}

bool MakerWebServerFixture::makeServerCertificate(const QString &address, QString *whyNot)
{
    const QString ca = authorityFolder();
    if (!writeFile(m_folder + QStringLiteral("/tls/ext.cnf"),
                   "subjectAltName=IP:" + address.toLatin1()
                       + "\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n"))
        return false;
    const QString tls = m_folder + QStringLiteral("/tls");
    // There are two steps: a new key and request in the tls folder, then the authority signs the
    // request with the extensions of ext.cnf. The serial file is kept in each server's tls folder,
    // not in the shared authority folder.
    return run(QStringLiteral("openssl"),
               {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                QStringLiteral("server.key"), QStringLiteral("-out"), QStringLiteral("server.csr"),
                QStringLiteral("-subj"), QStringLiteral("/CN=") + address},
               whyNot, tls)
           && run(QStringLiteral("openssl"),
                  {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
                   QStringLiteral("-CA"), ca + QStringLiteral("/ca.pem"), QStringLiteral("-CAkey"),
                   ca + QStringLiteral("/ca.key"), QStringLiteral("-CAcreateserial"), QStringLiteral("-CAserial"),
                   QStringLiteral("ca.srl"), QStringLiteral("-out"), QStringLiteral("server.pem"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("ext.cnf")},
                  whyNot, tls);
}

bool MakerWebServerFixture::makeDataFolder(qint64 downloadSize, QString *whyNot)
{
    const QString data = dataFolder();
    // CORVANE_SOURCE_DIR is pasted in as a literal at compile time, so the example data is read
    // from the source tree.
    if (!copyFolder(QStringLiteral(CORVANE_SOURCE_DIR "/server/example/data"), data)) {
        if (whyNot)
            *whyNot = QStringLiteral("cannot copy the example data");
        return false;
    }
    m_downloadName = QStringLiteral("Corvane-3.9.0-linux-x86_64.tar.gz");
    QByteArray bytes(downloadSize, Qt::Uninitialized);
    // Seeding with the pid makes the download's bytes the same within one process. downloadBytes()
    // reads the file back rather than keeping the bytes.
    QRandomGenerator generator(QCoreApplication::applicationPid());
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    // All four writes go under product 7: the newest version, its news page, the name of the file
    // to download and the file itself. The && stops at the first failure.
    const bool ok = setVersion(QStringLiteral("3.9.0"))
                    && writeData(QStringLiteral("7/news/3.9.0.html"),
                                 "<ul><li>Release notes of the test version 3.9.0.</li></ul>\n")
                    && writeData(QStringLiteral("7/download-linux.txt"), m_downloadName.toLatin1() + '\n')
                    && writeData(QStringLiteral("7/files/") + m_downloadName, bytes);
    if (!ok && whyNot)
        *whyNot = QStringLiteral("cannot write the data folder");
    return ok;
}

QByteArray MakerWebServerFixture::downloadBytes() const
{
    QFile file(dataFolder() + QStringLiteral("/7/files/") + m_downloadName);
    // An empty array means the file could not be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool MakerWebServerFixture::writeData(const QString &relativePath, const QByteArray &content) const
{
    return writeFile(dataFolder() + u'/' + relativePath, content);
}

bool MakerWebServerFixture::setVersion(const QString &version) const
{
    return writeData(QStringLiteral("7/version-linux.txt"), version.toUtf8() + '\n');
}

bool MakerWebServerFixture::start(QString *whyNot, qint64 downloadSize)
{
    // Any earlier server of this fixture is killed first, so one fixture runs at most one server.
    stop();
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty()) {
        if (whyNot)
            *whyNot = QStringLiteral("openssl is not installed");
        return false;
    }
    // The static counter gives each start in the process a new folder (maker-server-1, -2, …).
    // Removing the folder first clears leftovers with that name.
    static int serial = 0;
    m_folder = homeFolder() + QStringLiteral("/maker-server-%1").arg(++serial);
    QDir(m_folder).removeRecursively();
    if (!QDir().mkpath(m_folder + QStringLiteral("/tls")) || !makeAuthority(whyNot)
        || !makeDataFolder(downloadSize, whyNot))
        return false;
    // An address of this process's own (127.0.0.2 to .254, never .1, where a
    // developer's own server may run), and the next ones should it be taken.
    const qint64 pid = QCoreApplication::applicationPid();
    for (int attempt = 0; attempt < 12; ++attempt) {
        // The address is always between .2 and .254. For pid 1000, attempt 0 gives 1000 % 253 =
        // 241, so 127.0.0.243. Attempt 1 gives 1037 % 253 = 25, so 127.0.0.27.
        const QString address = QStringLiteral("127.0.0.%1").arg(2 + (pid + attempt * 37) % 253);
        bool taken = false;
        if (startOn(address, whyNot, &taken))
            return true;
        // Only a taken address leads to another try. Any other failure ends start() with startOn's
        // reason.
        if (!taken)
            return false;
    }
    return false;
}

bool MakerWebServerFixture::startOn(const QString &address, QString *whyNot, bool *addressTaken)
{
    *addressTaken = false;
    // A certificate is made for each address tried, because it names the address.
    if (!makeServerCertificate(address, whyNot))
        return false;
    // The paths in the config are relative (tls/, data, reviews.sqlite), which presumes the server
    // resolves them against the folder of server.ini.
    QByteArray config = "[server]\naddress=" + address.toLatin1() + "\nport=" + QByteArray::number(kPort)
                        + "\ncertificate=tls/server.pem\nkey=tls/server.key\ndata=data\ndatabase=reviews.sqlite\n";
    // The idle timeout is written only when it is positive. Otherwise the server keeps its own
    // default.
    if (m_idleTimeout > 0)
        config += "idle_timeout=" + QByteArray::number(m_idleTimeout) + '\n';
    if (!writeFile(m_folder + QStringLiteral("/server.ini"), config))
        return false;
    auto process = std::make_unique<QProcess>();
    // The channels are kept apart so that stdout can carry the "Listening on" line and stderr the
    // reason for a failure.
    process->setProcessChannelMode(QProcess::SeparateChannels);
    // The server goes with the test process, also when that one crashes.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // CORVANE_MAKER_SERVER is the program's path, fixed at compile time.
    process->start(QStringLiteral(CORVANE_MAKER_SERVER), {m_folder + QStringLiteral("/server.ini")});
    if (!process->waitForStarted(10000)) {
        if (whyNot)
            *whyNot = QStringLiteral("cannot start corvane-maker-server: ") + process->errorString();
        return false;
    }
    QByteArray output;
    // Output is read until the first newline arrives, or until 10 s pass without new output.
    while (!output.contains('\n')) {
        if (!process->waitForReadyRead(10000))
            break;
        output += process->readAllStandardOutput();
    }
    if (!output.startsWith("Listening on ")) {
        // Waiting for the process to end sets its exit code and collects all of stderr before both
        // are checked.
        process->waitForFinished(5000);
        const QString error = QString::fromLocal8Bit(process->readAllStandardError()).trimmed();
        *addressTaken = process->exitCode() == 3 && error.contains(QStringLiteral("listen"));
        if (whyNot)
            *whyNot = QStringLiteral("corvane-maker-server did not start: ") + error;
        return false;
    }
    // The fixture takes ownership only now, so a failed attempt leaves m_process, m_address and
    // m_baseUrl as they were.
    m_process = std::move(process);
    m_address = address;
    m_baseUrl = QStringLiteral("https://%1:%2").arg(address).arg(kPort);
    return true;
}

qint64 MakerWebServerFixture::processId() const
{
    // Returns 0 before the first start and after stop.
    return m_process ? m_process->processId() : 0;
}

QString MakerWebServerFixture::deadBaseUrl() const
{
    // Port 9 (discard) of the same address: nothing listens there.
    return QStringLiteral("https://%1:9").arg(m_address.isEmpty() ? QStringLiteral("127.0.0.2") : m_address);
}

void MakerWebServerFixture::trustInProcess() const
{
    // This changes the process-wide default, so only sockets set up afterwards trust the
    // authority. The system authorities stay trusted as well.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(QSslCertificate::fromPath(caCertificateFile(), QSsl::Pem));
    QSslConfiguration::setDefaultConfiguration(configuration);
}

bool MakerWebServerFixture::trustInWebEngine(QString *whyNot) const
{
    // certutil is the NSS tool. Its absence gives a reason rather than a hard failure.
    const QString certutil = QStandardPaths::findExecutable(QStringLiteral("certutil"));
    if (certutil.isEmpty()) {
        if (whyNot)
            *whyNot = QStringLiteral("certutil (libnss3-tools) is not installed");
        return false;
    }
    const QString nssFolder = homeFolder() + QStringLiteral("/.pki/nssdb");
    const QString database = QStringLiteral("sql:") + nssFolder;
    // The database has an empty password, given through a file so that
    // certutil never asks for one.
    const QString passwordFile = homeFolder() + QStringLiteral("/.pki/empty-password");
    // The database is created only once per home folder, with the empty password from the file.
    // Later calls just add the authority again.
    if (!QFileInfo::exists(nssFolder + QStringLiteral("/cert9.db"))) {
        QDir().mkpath(nssFolder);
        if (!writeFile(passwordFile, "\n")
            || !run(certutil, {QStringLiteral("-d"), database, QStringLiteral("-N"), QStringLiteral("-f"), passwordFile},
                    whyNot))
            return false;
    }
    // The trust flags "C,," trust the authority for TLS server certificates only.
    return run(certutil,
               {QStringLiteral("-d"), database, QStringLiteral("-A"), QStringLiteral("-n"),
                QStringLiteral("corvane-test-authority"), QStringLiteral("-t"), QStringLiteral("C,,"),
                QStringLiteral("-i"), caCertificateFile(), QStringLiteral("-f"), passwordFile},
               whyNot);
}

QSslConfiguration MakerWebServerFixture::serverTls() const
{
    // The key is opened first so that a missing key gives a null configuration rather than a
    // half-filled one.
    QFile key(keyFile());
    if (!key.open(QIODevice::ReadOnly))
        return QSslConfiguration();
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // value(0) takes the first certificate in the PEM file, or a null certificate if the file
    // holds none.
    tls.setLocalCertificate(QSslCertificate::fromPath(certificateFile()).value(0));
    // The key is read as EC, which matches the prime256v1 key made by makeServerCertificate.
    tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
    // On the server side, VerifyNone means clients are asked for no certificate.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    return tls;
}

} // namespace testenv
