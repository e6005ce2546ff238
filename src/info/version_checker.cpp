#include "info/version_checker.h"

#include "app/gui/shell_services.h"
#include "app/prefs/main_settings.h"
#include "app/gui/progress_window.h"
#include "info/dlg_version_history.h"
#include "info/info_network.h"
#include "info/maker_web_server.h"
#include "texts/app_version.h"
#include "texts/catalogue.h"
#include "texts/gui/reDevuvod_gui.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QNetworkReply>
#include <QStandardPaths>

const char cVersionChecker::kUserAgent[] = "Mozilla/5.0 (X11; Linux x86_64) Corvane/3.8.7";

namespace {

// Replies of the version and address requests are a few bytes; a larger
// body is not a version or an address.
constexpr qint64 kMaxTextReply = 64 * 1024;
// Redirects followed for the file before the download is given up.
constexpr int kMaxRedirects = 10;
// What the reply buffers before the file's bytes are taken: each chunk is
// written before the next arrives.
constexpr qint64 kReadBuffer = 64 * 1024;

int gRunning = 0;
// The check under way, if any: there is one at a time.
cVersionChecker *gActive = nullptr;
cVersionChecker::SaveDialog &saveDialogSeam()
{
    static cVersionChecker::SaveDialog dialog;
    return dialog;
}
std::function<void()> &quitSeam()
{
    static std::function<void()> quit;
    return quit;
}
int gTimeOutSeconds = 0; // 0: cVersionChecker::kTimeOutSeconds

bool isErrorReply(int status, const QString &content)
{
    const QString trimmed = content.trimmed();
    return status >= 400 || trimmed.isEmpty() || trimmed.compare(QStringLiteral("ERROR"), Qt::CaseInsensitive) == 0;
}

// A free name for the file being written: name + ".download", or with a
// number before the suffix when that one exists.
QString freeDownloadName(const QString &chosen)
{
    QString candidate = chosen + QStringLiteral(".download");
    for (int n = 2; QFileInfo::exists(candidate) && n < 1000; ++n)
        candidate = chosen + QStringLiteral(" %1.download").arg(n);
    return candidate;
}

} // namespace

// ---- Life ------------------------------------------------------------------------

cVersionChecker *cVersionChecker::create()
{
    return new cVersionChecker();
}

cVersionChecker::cVersionChecker()
{
    ++gRunning;
}

cVersionChecker::~cVersionChecker()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    if (gActive == this)
        gActive = nullptr;
    --gRunning;
}

int cVersionChecker::runningChecks()
{
    return gRunning;
}

void cVersionChecker::setSaveDialog(SaveDialog dialog)
{
    saveDialogSeam() = std::move(dialog);
}

void cVersionChecker::setQuitAction(std::function<void()> quit)
{
    quitSeam() = std::move(quit);
}

void cVersionChecker::setTimeOutSeconds(int seconds)
{
    gTimeOutSeconds = seconds;
}

void cVersionChecker::endCheck()
{
    if (m_ended)
        return;
    m_ended = true;
    if (gActive == this)
        gActive = nullptr;
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply.clear();
    }
    mOutputStream.reset();
    deleteLater();
}

// ---- Alerts ----------------------------------------------------------------------------

void cVersionChecker::showCorruptDataAlert()
{
    reDevuvod::Interface_ShowAlert(reDevuvod::kAlertStop, GenericStrings::kError(),
                                   kCheckForUpdates::kErrorCorruptData(), QString(), kStandardButtons::kOkBtn(),
                                   QString(), QString(), false, false, nullptr, true);
}

void cVersionChecker::showContactAlert(int errorNumber)
{
    reDevuvod::Interface_ShowAlert(
        reDevuvod::kAlertStop, GenericStrings::kError(),
        catalogue::fill(kCheckForUpdates::kErrorContactingServer(), QString::fromLatin1(catalogue::kMakerName)),
        GenericStrings::kError() + QStringLiteral(" #") + QString::number(errorNumber), kStandardButtons::kOkBtn(),
        QString(), QString(), false, false, nullptr, true);
}

void cVersionChecker::showFileErrorAlert(const QString &path)
{
    reDevuvod::Interface_ShowAlert(reDevuvod::kAlertStop, GenericStrings::kError(),
                                   GenericErrors::kGenericError_CreatingFileShort(), QDir::toNativeSeparators(path),
                                   kStandardButtons::kOkBtn(), QString(), QString(), false, false, nullptr, true);
}

void cVersionChecker::closeProgress()
{
    if (Dlg_Progress *progress = Dlg_Progress::existing())
        progress->Close();
}

// ---- Requests ----------------------------------------------------------------------------

void cVersionChecker::Check(const QString &sku, const QString &appName, bool manual)
{
    // One check at a time: a second request brings the running one forward
    // instead of starting another that would share its progress window.
    if (gActive && gActive != this) {
        if (manual)
            gActive->bringForward();
        endCheck();
        return;
    }
    gActive = this;
    mAppName = appName;
    mSKU = sku;
    mManual = manual;
    mStage = 0;
    // Values go into the address as they are; the address of the maker's
    // server is always https.
    const QString address = info::makerAddress(QStringLiteral("/pads/getversion.php?sku=")) + mSKU
                            + QStringLiteral("&os=") + QString::fromLatin1(kOperatingSystem);
    if (mManual) {
        Dlg_Progress *progress = Dlg_Progress::instance();
        progress->Show();
        progress->ST_Status()->setText(kCheckForUpdates::kCheckingForUpdates());
        progress->ShowCancelButton(true);
    }
    send(info::addressFromText(address));
}

void cVersionChecker::bringForward()
{
    // The user asked: from now on the outcome is reported, as in a check the
    // user started.
    mManual = true;
    if (mStage == 0 && m_reply && !Dlg_Progress::existing()) {
        // A launch check still waiting for its answer shows it is under way.
        Dlg_Progress *progress = Dlg_Progress::instance();
        progress->Show();
        progress->ST_Status()->setText(kCheckForUpdates::kCheckingForUpdates());
        progress->ShowCancelButton(true);
    }
    QWidget *window = Dlg_Progress::existing();
    if (!window)
        window = QApplication::activeModalWidget();
    if (window) {
        window->show();
        window->raise();
        window->activateWindow();
    }
}

void cVersionChecker::send(const QUrl &url)
{
    QNetworkRequest request = info::makeRequest(url, gTimeOutSeconds > 0 ? gTimeOutSeconds : kTimeOutSeconds);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kUserAgent));
    m_body.clear();
    m_bodyTooLarge = false;
    QNetworkReply *reply = info::network().get(request);
    if (mStage == 2)
        reply->setReadBufferSize(kReadBuffer);
    m_reply = reply;
    connect(reply, &QIODevice::readyRead, this, &cVersionChecker::replyReadyRead);
    connect(reply, &QNetworkReply::finished, this, &cVersionChecker::replyFinished);
}

void cVersionChecker::replyReadyRead()
{
    QNetworkReply *reply = m_reply.data();
    if (!reply || sender() != reply)
        return;
    const int status = info::httpStatus(reply);
    if (mStage == 2 && status >= 200 && status < 300) {
        // Only a 2xx reply's body is the file.
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty())
            return;
        bool known = false;
        const qint64 total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        m_total = known ? total : -1;
        const qint64 before = m_received;
        Event_ReceivingProgressed(before, m_total, chunk);
        return;
    }
    // Any other body is kept for the reply handler, within its cap.
    const QByteArray data = reply->readAll();
    if (m_body.size() + data.size() > kMaxTextReply)
        m_bodyTooLarge = true;
    else
        m_body += data;
}

void cVersionChecker::replyFinished()
{
    QNetworkReply *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply || reply != m_reply.data())
        return;
    // What is left in the buffer goes the same way as what came before.
    if (reply->bytesAvailable() > 0)
        replyReadyRead();
    m_reply.clear();
    reply->deleteLater();
    if (m_ended)
        return;
    const int status = info::httpStatus(reply);
    m_lastLocation = QString::fromUtf8(reply->rawHeader("Location"));
    m_lastChecksum = reply->rawHeader(kChecksumHeader);
    if (mStage == 2 && status >= 200 && status < 300) {
        downloadFinished(reply);
    } else if (status > 0) {
        QString content = QString::fromUtf8(m_body);
        if (m_bodyTooLarge)
            content = QStringLiteral("ERROR");
        Event_ContentReceived(reply->url().toString(), status, content);
    } else {
        Event_Error(int(reply->error()));
    }
    // Released once its last reply is handled without a new request.
    if (m_reply.isNull())
        endCheck();
}

// ---- Replies ---------------------------------------------------------------------------------

void cVersionChecker::Event_Error(int errorNumber)
{
    if (mManual || mStage > 0) {
        closeProgress();
        removePartialFile();
        showContactAlert(errorNumber);
    }
    endCheck();
}

void cVersionChecker::Event_ContentReceived(const QString &address, int status, const QString &content)
{
    // In stage 0 a reply that is not a version is no answer either.
    if (isErrorReply(status, content) || (mStage == 0 && !isVersionReply(content))) {
        if (mManual || mStage > 0) {
            closeProgress();
            removePartialFile();
            showCorruptDataAlert();
        }
        endCheck();
        return;
    }
    switch (mStage) {
    case 0:
        if (mManual) {
            const Dlg_Progress *progress = Dlg_Progress::existing();
            const bool cancelled = progress && progress->isCancelled();
            closeProgress();
            if (cancelled) {
                endCheck();
                return;
            }
        }
        askForDownload(content.trimmed());
        break;
    case 1:
        acceptDownloadAddress(content);
        break;
    case 2:
        // 2xx replies of the file end in downloadFinished; a redirect is
        // followed here; anything else (1xx) changes nothing.
        if (status >= 300 && status < 400)
            followRedirect(m_lastLocation, content);
        break;
    default:
        break;
    }
}

void cVersionChecker::askForDownload(const QString &content)
{
    const appversion::VersionData &v = appversion::kCurrent;
    if (!isNewerVersion(content, v.majorVersion, v.minorVersion, v.patchVersion)) {
        if (mManual) {
            reDevuvod::Interface_ShowAlert(reDevuvod::kAlertNote, GenericStrings::kCaution(),
                                           catalogue::fill(kCheckForUpdates::kVersionUpToDate(), mAppName),
                                           catalogue::fill(kCheckForUpdates::kVersionUpToDateCommentShort(), mAppName),
                                           kStandardButtons::kOkBtn(), QString(), QString(), false, false, nullptr,
                                           false);
        }
        endCheck();
        return;
    }
    const QString message = catalogue::fill(kCheckForUpdates::kFreeUpgradeAvailable(), content, currentVersionText());
    for (;;) {
        const int answer = reDevuvod::Interface_ShowAlert(
            reDevuvod::kAlertQuestion, GenericStrings::kCaution(), message, QString(), kStandardButtons::kDownloadBtn(),
            kStandardButtons::kNotYetBtn(), kStandardButtons::kWhatsNewBtn(), true, true, nullptr, false);
        if (answer == reDevuvod::kAlertAction) {
            sendDownloadAddressRequest();
            return;
        }
        if (answer != reDevuvod::kAlertAlternate)
            break;
        Dlg_VersionHistory::showModal(kStandardButtons::kWhatsNewBtn(), mSKU, currentVersionText(), content);
    }
    endCheck();
}

void cVersionChecker::sendDownloadAddressRequest()
{
    mStage = 1;
    const QString address = info::makerAddress(QStringLiteral("/pads/download.php?sku=")) + mSKU
                            + QStringLiteral("&lang=") + Version::kLanguageCode() + QStringLiteral("&os=")
                            + QString::fromLatin1(kOperatingSystem);
    send(info::addressFromText(address));
}

void cVersionChecker::acceptDownloadAddress(const QString &content)
{
    if (!isValidURL(content)) {
        showCorruptDataAlert();
        endCheck();
        return;
    }
    mExpectedSha256 = m_lastChecksum.trimmed();
    mStage = 2;
    Dlg_Progress *progress = Dlg_Progress::instance();
    progress->Show();
    progress->ShowCancelButton(true);
    progress->setWindowTitle(catalogue::fill(kCheckForUpdates::kUpdateTitle(), mAppName));
    progress->ST_Status()->setText(kCheckForUpdates::kStatusDownloadingNewVersion());
    // The address is used as it came, not trimmed; a query stays in the name.
    mFileName = content.section(u'/', -1);
    mChosenFile = GetSaveFolder(mFileName);
    if (mChosenFile.isEmpty()) {
        closeProgress();
        endCheck();
        return;
    }
    if (!createDownloadFile()) {
        closeProgress();
        showFileErrorAlert(mChosenFile);
        endCheck();
        return;
    }
    progress = Dlg_Progress::instance();
    progress->ProgressBar1()->setValue(0);
    progress->ProgressBar1()->setMaximumValue(100);
    send(info::addressFromText(content));
}

QString cVersionChecker::GetSaveFolder(const QString &suggestedName)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!QFileInfo(folder).isDir())
        folder = QDir::homePath();
    if (saveDialogSeam())
        return saveDialogSeam()(folder, suggestedName);
    QFileDialog dialog(nullptr, kStandardButtons::kSaveBtn(), folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setLabelText(QFileDialog::Accept, kStandardButtons::kSaveBtn());
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

bool cVersionChecker::createDownloadFile()
{
    // The chosen file is made (an existing one, which the user agreed to
    // replace, is emptied), then carries the ".download" name while the data
    // arrive.
    QFile chosen(mChosenFile);
    if (!chosen.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    chosen.close();
    mFile = freeDownloadName(mChosenFile);
    if (!QFile::rename(mChosenFile, mFile)) {
        QFile::remove(mChosenFile);
        mFile.clear();
        return false;
    }
    mOutputStream = std::make_unique<QFile>(mFile);
    if (!mOutputStream->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        removePartialFile();
        return false;
    }
    m_received = 0;
    m_total = -1;
    m_hash.reset();
    m_completed = false;
    return true;
}

void cVersionChecker::Event_ReceivingProgressed(qint64 bytesBefore, qint64 totalBytes, const QByteArray &chunk)
{
    if (mStage != 2 || m_completed || m_ended)
        return;
    Dlg_Progress *progress = Dlg_Progress::existing();
    if (progress && progress->isCancelled()) {
        closeProgress();
        removePartialFile();
        endCheck();
        return;
    }
    const qint64 running = bytesBefore + chunk.size();
    m_received = running;
    if (progress)
        progress->UpdateStatus(kCheckForUpdates::kStatusDownloadingNewVersion(), totalBytes, running);
    if (!mOutputStream || mOutputStream->write(chunk) != chunk.size()) {
        const QString file = mFile;
        closeProgress();
        removePartialFile();
        showFileErrorAlert(file);
        endCheck();
        return;
    }
    m_hash.addData(chunk);
    if (totalBytes >= 0 && running >= totalBytes)
        completeDownload();
}

void cVersionChecker::downloadFinished(QNetworkReply *reply)
{
    if (m_completed || m_ended)
        return;
    if (reply->error() == QNetworkReply::NoError && m_total < 0) {
        // A file of unknown size is complete when its transfer ends well.
        completeDownload();
        return;
    }
    // The transfer ended early or failed: what arrived is no file.
    closeProgress();
    removePartialFile();
    showContactAlert(reply->error() == QNetworkReply::NoError ? int(QNetworkReply::RemoteHostClosedError)
                                                               : int(reply->error()));
    endCheck();
}

void cVersionChecker::completeDownload()
{
    m_completed = true;
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->deleteLater();
        m_reply.clear();
    }
    closeProgress();
    bool written = false;
    if (mOutputStream) {
        written = mOutputStream->flush();
        mOutputStream->close();
        written = written && mOutputStream->error() == QFileDevice::NoError;
        mOutputStream.reset();
    }
    if (!written) {
        const QString file = mFile;
        removePartialFile();
        showFileErrorAlert(file);
        endCheck();
        return;
    }
    // The file is what the maker published, or it is no file of ours.
    const QByteArray actual = m_hash.result().toHex();
    if (mExpectedSha256.isEmpty() || actual.compare(mExpectedSha256, Qt::CaseInsensitive) != 0) {
        removePartialFile();
        showCorruptDataAlert();
        endCheck();
        return;
    }
    // The name from the address when it is a plain name that is free, else
    // the name the user chose; never over an existing file.
    const QString folder = QFileInfo(mFile).absolutePath();
    const QString fromAddress = folder + u'/' + mFileName;
    bool renamed = false;
    if (isPlainFileName(mFileName) && !QFileInfo::exists(fromAddress))
        renamed = QFile::rename(mFile, fromAddress);
    if (!renamed && !QFileInfo::exists(mChosenFile))
        QFile::rename(mFile, mChosenFile);
    reDevuvod::Interface_ShowAlert(reDevuvod::kAlertNote, GenericStrings::kWarning(),
                                   catalogue::fill(kCheckForUpdates::kDownloadSuccessful(), mAppName),
                                   catalogue::fill(kCheckForUpdates::kDownloadSuccessfulComment(), mAppName),
                                   kStandardButtons::kOkBtn(), QString(), QString(), false, false, nullptr, false);
    endCheck();
    // Quitting asks about unsaved documents like any other quit.
    if (quitSeam())
        quitSeam()();
    else if (ShellServices *app = Shell())
        app->Quit();
}

void cVersionChecker::followRedirect(const QString &location, const QString &body)
{
    const QString target = redirectAddress(location, body);
    if (!isValidURL(target) || ++m_redirects > kMaxRedirects) {
        closeProgress();
        removePartialFile();
        showCorruptDataAlert();
        endCheck();
        return;
    }
    // The file starts again, empty, under its ".download" name.
    if (!mOutputStream || !mOutputStream->seek(0) || !mOutputStream->resize(0)) {
        const QString file = mFile;
        closeProgress();
        removePartialFile();
        showFileErrorAlert(file);
        endCheck();
        return;
    }
    m_received = 0;
    m_total = -1;
    m_hash.reset();
    send(info::addressFromText(target));
}

void cVersionChecker::removePartialFile()
{
    if (mOutputStream) {
        mOutputStream->close();
        mOutputStream.reset();
    }
    if (!mFile.isEmpty())
        QFile::remove(mFile);
    mFile.clear();
}
