#pragma once

// The settings of the application object and the preferences store that keeps
// them: the application object `Main` derives from MainSettings, so every part
// of the program reads a setting as App()->Prefs_MaxConnections and so on.
//
// Widget-free: the store is tested without an application window. What the
// store needs of the application shell (Open Recent, the progress window) it
// reaches through the virtual hooks at the end of the class.
//
// Threads: the main thread writes the settings (start-up, the preferences
// window); worker threads only read them, without a lock.

#include "app/prefs/text_table.h"

#include <QString>
#include <QStringList>

#include <optional>

class MainSettings {
public:
    // The application object registers its settings for the code without
    // widgets (workers, engines), which reaches them through AppSettings().
    MainSettings();
    virtual ~MainSettings();
    MainSettings(const MainSettings &) = delete;
    MainSettings &operator=(const MainSettings &) = delete;

    // --- Names on disk -------------------------------------------------------
    static constexpr int kCurrentFileVersion = 4;
    static constexpr char kPrefsFileName[] = "Preferences";
    static constexpr char kMakerFolderName[] = "Orvenal";
    static constexpr char kProductFolderName[] = "Corvane";
    static constexpr char kConnectionLogsFolderName[] = "Connection Logs";
    static constexpr char kErrorLogsFolderName[] = "Error Logs";
    static constexpr char kTrashFolderName[] = "Old files";
    // The settings file of earlier versions, in the platform's preferences folder.
    static constexpr char kLegacyPrefsFileName[] = "Corvane Prefs";

    // --- Stored settings (the preferences file) ------------------------------
    // Integer settings that act as switches hold 0 or 1.
    qint64 Prefs_FileVersion = 0;             // format of the file; 4 once loaded
    qint64 Prefs_CheckForUpdatesAtLaunch = 0; // 1 on, 0 off, -1 not yet asked
    qint64 Prefs_LastUpdateCheckDate = 0;     // yyyymmdd of the last launch-time check
    QString Prefs_PrinterSettings;            // page set-up data, opaque to the store
    qint64 Prefs_Window_Left = 0;             // bounds of the last closed document window
    qint64 Prefs_Window_Top = 0;
    qint64 Prefs_Window_Height = 0;
    qint64 Prefs_Window_Width = 0;
    qint64 Prefs_KnowledgeBaseWindow_Top = 0; // bounds of the support-chat window
    qint64 Prefs_KnowledgeBaseWindow_Left = 0;
    qint64 Prefs_KnowledgeBaseWindow_Width = 0;
    qint64 Prefs_KnowledgeBaseWindow_Height = 0;
    qint64 Prefs_KnowledgeBaseWindow_Splitter_Top = 0;
    qint64 Prefs_Bandwidth = 0;          // ms added to the 250 ms pacing period of a run
    qint64 Prefs_MaxConnections = 0;     // lookup and verifier slots of a run
    qint64 Prefs_VerifierTimeOut = 0;    // SMTP reply time-out, ms
    qint64 Prefs_VerifierRetries = 0;    // retries of a failed or timed-out connection
    qint64 Prefs_LookupServer = 0;       // 1: custom DNS servers (DNSServers); 0: the system's
    qint64 Prefs_LookupType = 0;         // 1: DNS query library; 0: the `dig` tool
    qint64 Prefs_LookupFailureRule = 0;  // result code for a domain without MX: 2, -2 or 3
    qint64 Prefs_HighestMXOnly = 0;      // use only the exchanger of highest priority
    qint64 Prefs_TryVRFY = 0;            // try VRFY
    qint64 Prefs_TryRCPT = 0;            // test with MAIL FROM and RCPT TO
    qint64 Prefs_TryRSET = 0;            // RSET between two addresses on one connection
    qint64 Prefs_Group = 0;              // addresses of one domain per connection
    QString Prefs_SenderEmail;           // sender of MAIL FROM
    qint64 Prefs_UseCustomHelo = 0;      // greet with Prefs_CustomHeloStr, not Prefs_HostName
    QString Prefs_CustomHeloStr;
    qint64 Prefs_SaveResultFilter = 0;   // bit mask of the results export
    qint64 Prefs_SaveConnectionLog = 0;  // also append the connection log to the daily file
    // The maker's web server ("https://host[:port]") when it is not the
    // built-in one; empty for the built-in one. Only the file sets it.
    QString Prefs_MakerWebServer;

    // The user's rules, one per row from row 1: column 1 the condition code,
    // 2 the value, 3 the mark, 4 the active flag ("1"/"0"); row 0 and column 0
    // unused. Prefs_Load gives it column bound 4.
    TextTable CustomRules;
    // The user's DNS servers, one per row from row 1: column 1 the dotted IPv4
    // address, 2 the enabled flag ("1"/"0").
    TextTable DNSServers;

    // --- Settings of this run only (never stored) ----------------------------
    // Set by the shell's start-up before Prefs_Load: whether the DNS query
    // library can be used (chooses the default lookup method), the two
    // built-in public resolvers and the fallback resolver.
    bool Prefs_InternalLookupAvailable = false;
    QString Prefs_DNSServer_1;
    QString Prefs_DNSServer_2;
    QString Prefs_DNSServer_Default;
    QString Prefs_HostName;         // host name sent with HELO (Prefs_GetHostName)
    QString Prefs_AppVersion;       // long version text of the application
    QString Prefs_SaveResultCustom; // export columns chosen in the export dialog
    QString Prefs_ExportDelimiter;  // field delimiter chosen in the export dialog

    // --- Folders: absolute paths, empty while none is known -------------------
    QString Folder_Prefs;          // holds the preferences file
    QString Folder_ConnectionLogs; // daily connection-log files
    QString Folder_ErrorLogs;      // daily error-log files
    QString Folder_Trash;          // legacy items put aside ("Old files")

    // --- The store ---------------------------------------------------------
    // Gives every setting its default, then reads the preferences file of
    // Folder_Prefs (writing a default file first when there is none), rebuilds
    // CustomRules, DNSServers and Open Recent, upgrades an older file and
    // saves it. A number that the file holds outside the values its setting
    // may hold (the values the preferences window offers, prefs_ranges.h),
    // or no number, gives the setting its default and a line in the error
    // log. Logs its failures ("[Main] Prefs_Load (method)") and returns.
    void Prefs_Load();
    // Replaces the preferences file with the values held now, in one step.
    // Logs a failure under "[Main] Prefs_Save (method)" and returns false;
    // the previous file then stays as it was. Refuses (and logs) while the
    // file that was there at start-up could not be read, so that a failed
    // start never overwrites the user's preferences with blank values.
    bool Prefs_Save();
    // Whether the last Prefs_Load read the file (or found none and started
    // afresh): only then does Prefs_Save write.
    bool Prefs_FileReadOk() const { return m_prefsReadOk; }
    // The path of the preferences file, or empty while Folder_Prefs is unknown.
    QString Prefs_FilePath() const;
    // The default of a stored number setting: the value a first run gives it
    // in this run. None for a member that the file does not store.
    std::optional<qint64> Prefs_DefaultNumber(qint64 MainSettings::*setting) const;

    // Restore Factory Settings: deletes the preferences file and puts every
    // stored setting back to its factory value in memory (the defaults, the
    // built-in rules, no DNS servers, no review posted or drafted, an empty
    // Open Recent through factorySettingsRestored()), so that a later save
    // writes the factory settings and not the old ones. The running session
    // keeps its launch count. Returns false (logged under
    // "[Main] Prefs_RestoreFactorySettings (method)") when an existing file
    // could not be deleted; the settings in memory are reset either way.
    bool Prefs_RestoreFactorySettings();

    // Appends the fourteen built-in rules (an address at a large free-mail
    // provider is valid) after the last row of CustomRules.
    void SetDefaultRules();
    // The domains of the built-in rules, in their order.
    static QStringList builtInRuleDomains();
    // The host name announced after HELO: always "[127.0.0.1]".
    QString Prefs_GetHostName() const;

    // Sets the four folders, creating (0700) and unlocking every folder of
    // both trees, and tells the error log its folder. Logs its failures
    // ("[Main] Prefs_CreateFolders (method)") and returns.
    void Prefs_CreateFolders();
    // Moves a product folder that exists only under Documents/Orvenal into
    // the application-data folder's Orvenal folder, then returns the
    // application-data folder itself (empty when the platform names none).
    QString Prefs_GetAppSupportFolder();
    // Copies the legacy settings file and log folders into the current
    // folders and puts them aside in Folder_Trash, reporting progress through
    // the legacy-move hooks. Logs its failures ("[Main] Prefs_CopyOldFiles
    // (method)") and returns.
    void Prefs_CopyOldFiles();

    // A text made fit for the preferences file: cut at its first Tab or line
    // break. The preferences window passes the sender address, the HELO text
    // and every table cell through it before storing them.
    static QString Prefs_CleanText(const QString &text);

    // --- Hooks answered by the application shell -------------------------
    // Adds a document file to the top of Open Recent (called by Prefs_Load for
    // each stored recent document, oldest first).
    virtual void Interface_UpdateRecentItemMenu(const QString &file) { }
    // The saved-location texts of the visible Open Recent entries, newest
    // first; Prefs_Save writes them oldest first.
    virtual QStringList recentDocumentTags() const { return {}; }
    // Progress of the legacy move (Prefs_CopyOldFiles). The first call of a
    // run opens the shared progress window, without a parent, with the status
    // text GenericStatus::kStatus_UpdatingPreferences(), the bar's maximum
    // and value; later calls set the bar's value and repaint it. Nothing is
    // called when there is nothing to move. The move cannot be cancelled.
    virtual void legacyMoveProgress(int value, int maximum) { }
    // Closes the progress window; called once after legacyMoveProgress, at
    // the end of the move or when a failure ends it.
    virtual void legacyMoveDone() { }
    // The folder that holds the application, beside which earlier versions
    // kept their "Connection Logs" and "Error Logs" folders; empty when
    // unknown (then no legacy log folder is looked for).
    virtual QString legacyApplicationFolder() const;
    // The settings were put back to their factory values: the shell empties
    // Open Recent.
    virtual void factorySettingsRestored() { }

private:
    void loadPrefs();
    void applyDefaults();
    QByteArray firstRunContent();
    void readContent(const QByteArray &content, qint64 &version, bool &needsSave);
    void readLine(const QString &text, qint64 &version, bool &needsSave);
    void migrate(qint64 version, bool needsSave);
    QByteArray saveContent();
    void createFolders();
    void copyOldFiles(bool &windowOpen);
    void copyOldSettings(bool &windowOpen);
    void copyOldLogs(const QString &legacyName, const QString &destination, int openAt, int doneAt,
                     bool &windowOpen);
    void openLegacyMoveWindow(int value, bool &windowOpen);

    // The file that was there at the last load was read (or there was none).
    bool m_prefsReadOk = false;
};

// The settings of the running application: the application object's, or
// nullptr before it exists. Widget-free code reads settings through it the way
// the windows read them through App().
MainSettings *AppSettings();

// The settings of the running application as a reference: a NilObjectException
// while none are registered (the callers' handlers catch and log it).
MainSettings &requireSettings();
