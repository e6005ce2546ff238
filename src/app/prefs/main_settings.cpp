// The preferences file: defaults, reading, first run, upgrades and saving.

#include "app/prefs/main_settings.h"

#include "app/core/failures.h"
#include "app/prefs/prefs_files.h"
#include "app/prefs/prefs_format.h"
#include "app/prefs/review_store.h"
#include "texts/catalogue.h"
#include "texts/internet.h"

#include <QFile>
#include <QFileInfo>

#include <variant>
#include <vector>

using prefsformat::Line;
using prefsformat::record;

namespace {

const QString kLoadLocation = QStringLiteral("[Main] Prefs_Load (method)");
const QString kSaveLocation = QStringLiteral("[Main] Prefs_Save (method)");

// The store's methods catch the five common kinds and input/output failures;
// the thread and unsupported-operation kinds of that set are never raised here.
constexpr CatchKinds kStoreCatches = CatchKinds::CommonPlus4;

constexpr qsizetype kRuleColumns = 4;
constexpr qsizetype kDNSColumns = 2;

constexpr QLatin1StringView kFileVersionKey("FileVersion=");
constexpr QLatin1StringView kPrinterSetupKey("PrinterSetup=");
constexpr QLatin1StringView kLookupTypeKey("LookupType=");
constexpr QLatin1StringView kDNSServersKey("\\DNS_Servers=");
constexpr QLatin1StringView kCustomRulesKey("\\Custom_Rules=");
constexpr QLatin1StringView kRecentDocumentKey("/Recent_Document=");
constexpr QLatin1StringView kLegacyServerKey("LookupServerAddress=");
constexpr QLatin1StringView kLegacyServer2Key("LookupServerAddress2=");

// The fourteen providers of the built-in rules, in their order.
constexpr const char *kBuiltInRuleDomains[] = {
    "gmail.com", "yahoo.com", "outlook.com", "hotmail.com", "aol.com", "icloud.com", "gmx.com",
    "mail.com",  "yandex.com", "proton.me",  "zoho.com",   "live.com", "msn.com",    "web.de",
};

// How a stored value is written: a decimal number, "1"/"0", the text as it
// is (cut at a Tab or line break), or the Base64 of its UTF-8 bytes.
enum class Form { Integer, Flag, Text, Base64 };

struct Binding {
    QLatin1StringView key;
    Form form;
    std::variant<qint64 *, bool *, QString *> value;
};

// The single-value lines of the file, in the order written.
std::vector<Binding> storedValues(MainSettings &s)
{
    using L = QLatin1StringView;
    return {
        {kFileVersionKey, Form::Integer, &s.Prefs_FileVersion},
        {L("LaunchCount="), Form::Integer, &moReview::LaunchCount},
        {L("Reviewed="), Form::Flag, &moReview::Reviewed},
        {L("Review_Title="), Form::Base64, &moReview::Review_Title},
        {L("Review_Text="), Form::Base64, &moReview::Review_Text},
        {L("CheckForUpdatesAtLaunch="), Form::Integer, &s.Prefs_CheckForUpdatesAtLaunch},
        {L("LastUpdateCheckDate="), Form::Integer, &s.Prefs_LastUpdateCheckDate},
        {kPrinterSetupKey, Form::Base64, &s.Prefs_PrinterSettings},
        {L("WindowLeft="), Form::Integer, &s.Prefs_Window_Left},
        {L("WindowTop="), Form::Integer, &s.Prefs_Window_Top},
        {L("WindowHeight="), Form::Integer, &s.Prefs_Window_Height},
        {L("WindowWidth="), Form::Integer, &s.Prefs_Window_Width},
        {L("KnowledgeBaseWindow_Top="), Form::Integer, &s.Prefs_KnowledgeBaseWindow_Top},
        {L("KnowledgeBaseWindow_Left="), Form::Integer, &s.Prefs_KnowledgeBaseWindow_Left},
        {L("KnowledgeBaseWindow_Width="), Form::Integer, &s.Prefs_KnowledgeBaseWindow_Width},
        {L("KnowledgeBaseWindow_Height="), Form::Integer, &s.Prefs_KnowledgeBaseWindow_Height},
        {L("KnowledgeBaseWindow_Splitter_Top="), Form::Integer, &s.Prefs_KnowledgeBaseWindow_Splitter_Top},
        {L("Bandwidth="), Form::Integer, &s.Prefs_Bandwidth},
        {L("MaxConnections="), Form::Integer, &s.Prefs_MaxConnections},
        {L("VerifierTimeOut="), Form::Integer, &s.Prefs_VerifierTimeOut},
        {L("VerifierRetries="), Form::Integer, &s.Prefs_VerifierRetries},
        {L("LookupServer="), Form::Integer, &s.Prefs_LookupServer},
        {kLookupTypeKey, Form::Integer, &s.Prefs_LookupType},
        {L("LookupFailureRule="), Form::Integer, &s.Prefs_LookupFailureRule},
        {L("HighestMXOnly="), Form::Integer, &s.Prefs_HighestMXOnly},
        {L("TryVRFY="), Form::Integer, &s.Prefs_TryVRFY},
        {L("TryRCPT="), Form::Integer, &s.Prefs_TryRCPT},
        {L("TryRSET="), Form::Integer, &s.Prefs_TryRSET},
        {L("Group="), Form::Integer, &s.Prefs_Group},
        {L("SenderEmail="), Form::Text, &s.Prefs_SenderEmail},
        {L("UseCustomHelo="), Form::Integer, &s.Prefs_UseCustomHelo},
        {L("CustomHeloStr="), Form::Text, &s.Prefs_CustomHeloStr},
        {L("SaveResultFilter="), Form::Integer, &s.Prefs_SaveResultFilter},
        {L("SaveConnectionLog="), Form::Integer, &s.Prefs_SaveConnectionLog},
        {L("MakerWebServer="), Form::Text, &s.Prefs_MakerWebServer},
    };
}

// The keys of the first-run file, in their order; "PrinterSetup=" is written
// as the bare key.
constexpr const char *kFirstRunKeys[] = {
    "FileVersion=",    "CheckForUpdatesAtLaunch=", "LastUpdateCheckDate=", "PrinterSetup=",
    "WindowLeft=",     "WindowTop=",               "WindowHeight=",        "WindowWidth=",
    "Bandwidth=",      "MaxConnections=",          "VerifierTimeOut=",     "VerifierRetries=",
    "LookupServer=",   "LookupType=",              "LookupFailureRule=",   "HighestMXOnly=",
    "TryVRFY=",        "TryRCPT=",                 "TryRSET=",             "Group=",
    "SenderEmail=",    "UseCustomHelo=",           "CustomHeloStr=",       "SaveResultFilter=",
    "SaveConnectionLog=",
};

const Binding *findBinding(const std::vector<Binding> &bindings, QAnyStringView key)
{
    for (const Binding &b : bindings) {
        if (QAnyStringView::compare(key, b.key, Qt::CaseInsensitive) == 0)
            return &b;
    }
    return nullptr;
}

QString valueText(const Binding &b)
{
    switch (b.form) {
    case Form::Integer:
        return prefsformat::writeNumber(*std::get<qint64 *>(b.value));
    case Form::Flag:
        return *std::get<bool *>(b.value) ? QStringLiteral("1") : QStringLiteral("0");
    case Form::Text:
        return prefsformat::cleanText(*std::get<QString *>(b.value));
    case Form::Base64:
        return prefsformat::encodeBase64(*std::get<QString *>(b.value));
    }
    return QString();
}

// Assigns a value read from the file. A number that cannot be read, or a
// value that is not Base64, leaves the setting at its default.
void assignValue(const Binding &b, const QString &value)
{
    switch (b.form) {
    case Form::Integer:
        if (const auto number = prefsformat::readNumber(value))
            *std::get<qint64 *>(b.value) = *number;
        break;
    case Form::Flag:
        *std::get<bool *>(b.value) = value == u"1";
        break;
    case Form::Text:
        *std::get<QString *>(b.value) = value;
        break;
    case Form::Base64:
        if (const auto text = prefsformat::decodeBase64(value))
            *std::get<QString *>(b.value) = *text;
        break;
    }
}

// Appends a row with the cells in columns 1, 2, ...; the column bound
// becomes columns.
void appendTableRow(TextTable &table, qsizetype columns, const QStringList &cells)
{
    table.Redim(table.rowBound() + 1, columns);
    for (qsizetype c = 0; c < cells.size(); ++c)
        table.setCell(table.rowBound(), c + 1, cells[c]);
}

QString tableRecords(const TextTable &table, QLatin1StringView key, qsizetype columns)
{
    QString text;
    for (qsizetype r = 1; r <= table.rowBound(); ++r) {
        QStringList cells;
        for (qsizetype c = 1; c <= columns; ++c)
            cells.append(prefsformat::cleanText(table.cell(r, c)));
        text += record(key, cells);
    }
    return text;
}

} // namespace

// --- Loading -----------------------------------------------------------------

void MainSettings::Prefs_Load()
{
    m_prefsReadOk = false;
    catchAndLog(kLoadLocation, kStoreCatches, [this] { loadPrefs(); });
}

void MainSettings::loadPrefs()
{
    applyDefaults();
    if (Folder_Prefs.isEmpty())
        throw NilObjectException(QStringLiteral("no preferences folder"));
    const QString path = Prefs_FilePath();
    QByteArray content;
    if (!prefsfiles::itemExists(path)) {
        // First run: the default file is written, then read like any other.
        // A default file that cannot be written is logged; the defaults are
        // still in force and a later save tries again.
        content = firstRunContent();
        catchAndLog(kLoadLocation, kStoreCatches, [&] { prefsfiles::writeFileAtomically(path, content); });
    } else {
        content = prefsfiles::readWholeFile(path);
    }
    qint64 version = 0;
    bool needsSave = false;
    readContent(content, version, needsSave);
    m_prefsReadOk = true;
    migrate(version, needsSave);
}

void MainSettings::applyDefaults()
{
    Prefs_FileVersion = kCurrentFileVersion;
    Prefs_CheckForUpdatesAtLaunch = -1;
    Prefs_LastUpdateCheckDate = 0;
    Prefs_Bandwidth = 1;
    Prefs_MaxConnections = 10;
    Prefs_VerifierTimeOut = 5000;
    Prefs_VerifierRetries = 1;
    Prefs_LookupServer = 0;
    Prefs_LookupType = Prefs_InternalLookupAvailable ? 1 : 0;
    Prefs_LookupFailureRule = 3;
    Prefs_HighestMXOnly = 0;
    Prefs_TryVRFY = 0;
    Prefs_TryRCPT = 1;
    Prefs_TryRSET = 1;
    Prefs_Group = 10;
    Prefs_SenderEmail = Multilingua::kSampleSenderAddress();
    Prefs_UseCustomHelo = 0;
    Prefs_CustomHeloStr.clear();
    Prefs_SaveResultFilter = 67;
    Prefs_SaveConnectionLog = 1;
    Prefs_MakerWebServer.clear();
    CustomRules.reset(0, kRuleColumns);
}

QByteArray MainSettings::firstRunContent()
{
    const std::vector<Binding> bindings = storedValues(*this);
    QString text;
    for (const char *key : kFirstRunKeys) {
        const Binding *b = findBinding(bindings, QLatin1StringView(key));
        if (b->key == kPrinterSetupKey)
            text += b->key + u'\n';
        else
            text += record(b->key, {valueText(*b)});
    }
    SetDefaultRules();
    text += tableRecords(CustomRules, kCustomRulesKey, kRuleColumns);
    // The rules come back from the file, each once.
    CustomRules.reset(0, kRuleColumns);
    return text.toUtf8();
}

void MainSettings::readContent(const QByteArray &content, qint64 &version, bool &needsSave)
{
    for (const QString &text : prefsformat::splitLines(content))
        readLine(text, version, needsSave);
}

void MainSettings::readLine(const QString &text, qint64 &version, bool &needsSave)
{
    const Line line(text);
    // A line without a Tab holds no value: a hand-made "Key=value" is not taken.
    if (!line.hasTab())
        return;
    const QString &key = line.key();
    const QString value = line.field(2);
    const auto is = [&key](QLatin1StringView known) { return key.compare(known, Qt::CaseInsensitive) == 0; };

    if (is(kFileVersionKey)) {
        version = prefsformat::readNumber(value).value_or(0);
    } else if (is(kDNSServersKey)) {
        const QString address = value.trimmed();
        if (reDevuvod::Internet_isValidDNSServer(address))
            appendTableRow(DNSServers, kDNSColumns, {address, line.field(3)});
    } else if (is(kLegacyServerKey) || is(kLegacyServer2Key)) {
        if (version != 3)
            return;
        const QString address = value.trimmed();
        const QString fallback = is(kLegacyServerKey) ? Prefs_DNSServer_1 : Prefs_DNSServer_2;
        appendTableRow(DNSServers, kDNSColumns,
                       {reDevuvod::Internet_isValidDNSServer(address) ? address : fallback, QStringLiteral("1")});
        needsSave = true;
    } else if (is(kCustomRulesKey)) {
        appendTableRow(CustomRules, kRuleColumns, {value, line.field(3), line.field(4), line.field(5)});
    } else if (is(kRecentDocumentKey)) {
        // The saved location of a document is its absolute path.
        const std::optional<QString> path = prefsformat::decodeBase64(value);
        if (path && QFileInfo(*path).isAbsolute() && QFileInfo::exists(*path))
            Interface_UpdateRecentItemMenu(*path);
    } else {
        // The bindings point into this object; keep the list alive while one is used.
        const std::vector<Binding> bindings = storedValues(*this);
        if (const Binding *b = findBinding(bindings, key)) {
            assignValue(*b, value);
            if (is(kLookupTypeKey) && !Prefs_InternalLookupAvailable)
                Prefs_LookupType = 0;
        }
    }
}

void MainSettings::migrate(qint64 version, bool needsSave)
{
    if (version == 0) {
        SetDefaultRules();
        Prefs_SenderEmail = Multilingua::kSampleSenderAddress();
        needsSave = true;
    }
    if (version == 2) {
        Prefs_LookupType = 0;
        needsSave = true;
    }
    if (version < 3) {
        Prefs_PrinterSettings.clear();
        needsSave = true;
    }
    if (needsSave)
        Prefs_Save();
}

// --- Factory settings ---------------------------------------------------------

bool MainSettings::Prefs_RestoreFactorySettings()
{
    const bool deleted = catchAndLog(
        QStringLiteral("[Main] Prefs_RestoreFactorySettings (method)"), kStoreCatches,
        [this] {
            const QString path = Prefs_FilePath();
            if (path.isEmpty())
                throw NilObjectException(QStringLiteral("no preferences folder"));
            if (prefsfiles::itemExists(path) && !QFile::remove(path))
                throw IOException(QStringLiteral("the preferences file could not be deleted"));
            return true;
        },
        false);
    applyDefaults();
    SetDefaultRules();
    DNSServers.reset(0, kDNSColumns);
    Prefs_PrinterSettings.clear();
    Prefs_Window_Left = Prefs_Window_Top = Prefs_Window_Height = Prefs_Window_Width = 0;
    Prefs_KnowledgeBaseWindow_Top = Prefs_KnowledgeBaseWindow_Left = 0;
    Prefs_KnowledgeBaseWindow_Width = Prefs_KnowledgeBaseWindow_Height = 0;
    Prefs_KnowledgeBaseWindow_Splitter_Top = 0;
    // The launch count stays: it counts this session's launch too, and 0
    // would ask for a review at every new window.
    moReview::Reviewed = false;
    moReview::Review_Title.clear();
    moReview::Review_Text.clear();
    // Nothing of the old file is left to protect: a later save writes the
    // factory settings.
    if (deleted)
        m_prefsReadOk = true;
    factorySettingsRestored();
    return deleted;
}

// --- Saving ------------------------------------------------------------------

bool MainSettings::Prefs_Save()
{
    return catchAndLog(
        kSaveLocation, kStoreCatches,
        [this] {
            if (Folder_Prefs.isEmpty())
                throw NilObjectException(QStringLiteral("no preferences folder"));
            if (!m_prefsReadOk)
                throw IOException(QStringLiteral("the preferences file was not read; it is left as it is"));
            // The whole content is made before the file is touched.
            prefsfiles::writeFileAtomically(Prefs_FilePath(), saveContent());
            return true;
        },
        false);
}

QByteArray MainSettings::saveContent()
{
    const std::vector<Binding> bindings = storedValues(*this);
    QString text;
    for (const Binding &b : bindings) {
        // The maker's web server is written only when it is not the built-in one.
        if (b.key == QLatin1StringView("MakerWebServer=") && Prefs_MakerWebServer.isEmpty())
            continue;
        text += record(b.key, {valueText(b)});
    }
    text += tableRecords(DNSServers, kDNSServersKey, kDNSColumns);
    text += tableRecords(CustomRules, kCustomRulesKey, kRuleColumns);
    const QStringList tags = recentDocumentTags();
    for (auto tag = tags.crbegin(); tag != tags.crend(); ++tag) {
        if (!tag->isEmpty())
            text += record(kRecentDocumentKey, {prefsformat::encodeBase64(*tag)});
    }
    return text.toUtf8();
}

QString MainSettings::Prefs_FilePath() const
{
    return Folder_Prefs.isEmpty() ? QString() : prefsfiles::child(Folder_Prefs, QString::fromLatin1(kPrefsFileName));
}

QString MainSettings::Prefs_CleanText(const QString &text)
{
    return prefsformat::cleanText(text);
}

// --- Built-in rules and host name ---------------------------------------------

void MainSettings::SetDefaultRules()
{
    for (const QString &domain : builtInRuleDomains()) {
        appendTableRow(CustomRules, kRuleColumns,
                       {QStringLiteral("5"), u'@' + domain, QStringLiteral("0"), QStringLiteral("1")});
    }
}

QStringList MainSettings::builtInRuleDomains()
{
    QStringList domains;
    for (const char *domain : kBuiltInRuleDomains)
        domains.append(QString::fromLatin1(domain));
    return domains;
}

QString MainSettings::Prefs_GetHostName() const
{
    return QStringLiteral("[127.0.0.1]");
}

namespace {
MainSettings *gAppSettings = nullptr;
}

MainSettings::MainSettings()
{
    // The first settings object made is the application's; tests may make
    // further ones of their own without taking its place.
    if (!gAppSettings)
        gAppSettings = this;
}

MainSettings::~MainSettings()
{
    if (gAppSettings == this)
        gAppSettings = nullptr;
}

MainSettings *AppSettings()
{
    return gAppSettings;
}
