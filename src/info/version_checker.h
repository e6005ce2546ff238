#pragma once

// The update checker: one check of the maker's web server for a newer
// version of Corvane, and, when the user wants it, the download of that
// version. Every stage is one HTTPS request whose reply is handled on the
// main thread:
//
//   stage 0  the newest version ("/pads/getversion.php"); a newer one is
//            offered in an alert: Download, What's new? (release notes) or
//            Not yet;
//   stage 1  the address of the new version's file ("/pads/download.php"),
//            published with the file's SHA-256;
//   stage 2  the file itself, saved where the user chooses, under a name
//            ending in ".download" until it is complete and its SHA-256
//            matches; then the user is told how to install it and Corvane
//            quits through its normal quit path. The file is never run or
//            opened.
//
// A checker is made for one check (create()) and keeps itself alive while a
// request of it is outstanding; it deletes itself once its last reply has
// been handled without a new request. One check runs at a time: asking for
// another while one runs brings the running one forward. Main thread only.

#include <QByteArray>
#include <QCryptographicHash>
#include <QObject>
#include <QNetworkReply>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QFile;
class QNetworkReply;
class QUrl;

class cVersionChecker : public QObject {
    Q_OBJECT
public:
    // The value of the "User-Agent" header of every request.
    static const char kUserAgent[];
    // The system the requests name.
    static constexpr char kOperatingSystem[] = "linux";
    static constexpr int kTimeOutSeconds = 60;
    // The header of the download-address reply that carries the file's SHA-256.
    static constexpr char kChecksumHeader[] = "X-Checksum-SHA256";

    // A new checker; Check() starts it.
    static cVersionChecker *create();

    // Starts the check: the version request, with the progress window when
    // manual (asked for by the user). Returns at once. While another check
    // runs, none is started: this checker goes away, and when manual the
    // running check is brought forward (its window raised and activated,
    // its outcome reported from then on).
    void Check(const QString &sku, const QString &appName, bool manual);

    // Whether the text begins with "http://" or "https://" (any letter case).
    static bool isValidURL(const QString &address);

    // --- The connection's events -------------------------------------------
    // A request failed without an answer of the server.
    void Event_Error(int errorNumber);
    // The server answered (any status) with this body.
    void Event_ContentReceived(const QString &address, int status, const QString &content);
    // One chunk of the new version's file: bytes received before it, the
    // announced total (-1 when unknown) and the chunk.
    void Event_ReceivingProgressed(qint64 bytesBefore, qint64 totalBytes, const QByteArray &chunk);

    // The save dialog for the new version's file, at the Desktop with the
    // suggested name; the chosen path, or empty when the user cancelled.
    QString GetSaveFolder(const QString &suggestedName);

    // --- Rules, public for their tests -----------------------------------------
    // Whether the version reply names a newer version than a1.a2.a3.
    static bool isNewerVersion(const QString &content, qint64 a1, qint64 a2, qint64 a3);
    // Whether the reply is a plain version text ("3.9.0", white space around
    // it allowed).
    static bool isVersionReply(const QString &content);
    // The running version, "3.8.7".
    static QString currentVersionText();
    // Whether a name taken from a download address can be a file's final
    // name: not empty, no path separator, no control character, not "." or "..".
    static bool isPlainFileName(const QString &name);
    // The address of a redirect: the trimmed Location header when valid,
    // else the first link of the HTML body ("<A HREF=\"...\">" inside BODY).
    static QString redirectAddress(const QString &location, const QString &body);

    // --- Seams of the tests ---------------------------------------------------
    using SaveDialog = std::function<QString(const QString &folder, const QString &suggestedName)>;
    // Replaces the save dialog (an empty function restores it).
    static void setSaveDialog(SaveDialog dialog);
    // Replaces quitting the application after a download.
    static void setQuitAction(std::function<void()> quit);
    // Replaces the time-out without data of every request (whole seconds;
    // 0 restores kTimeOutSeconds).
    static void setTimeOutSeconds(int seconds);
    // Checkers that exist now.
    static int runningChecks();

    // --- State ------------------------------------------------------------------
    QString mSKU;
    qint64 mStage = 0;
    QString mFileName;          // the name taken from the download address
    QString mFile;              // the file being written (its ".download" name)
    std::unique_ptr<QFile> mOutputStream;
    QString mAppName;
    bool mManual = false;
    QString mChosenFile;        // the path chosen in the save dialog
    QByteArray mExpectedSha256; // hex, as the server published it

    ~cVersionChecker() override;

private:
    cVersionChecker();

    void send(const QUrl &url);
    void replyReadyRead();
    void replyFinished();
    void downloadFinished(QNetworkReply *reply);
    void completeDownload();
    void askForDownload(const QString &content);
    void sendDownloadAddressRequest();
    void acceptDownloadAddress(const QString &content);
    bool createDownloadFile();
    void followRedirect(const QString &location, const QString &body);
    void removePartialFile();
    void closeProgress();
    void endCheck();
    void bringForward();

    static void showCorruptDataAlert();
    static void showContactAlert(int errorNumber);
    static void showFileErrorAlert(const QString &path);

    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;          // a reply's body, stages 0 and 1 and non-2xx replies
    bool m_bodyTooLarge = false;
    qint64 m_received = 0;      // bytes of the file received so far
    qint64 m_total = -1;        // the file's announced size
    bool m_completed = false;
    bool m_ended = false;
    int m_redirects = 0;
    QString m_lastLocation;     // the "Location" header of the last reply
    QByteArray m_lastChecksum;  // the checksum header of the last reply
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
};
