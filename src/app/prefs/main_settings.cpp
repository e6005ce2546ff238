// The preferences file: defaults, reading, first run, upgrades and saving.

#include "app/prefs/main_settings.h"

#include "app/core/exception_log.h"
#include "app/core/failures.h"
#include "app/prefs/prefs_files.h"
#include "app/prefs/prefs_format.h"
#include "app/prefs/prefs_ranges.h"
#include "app/prefs/review_store.h"
#include "texts/catalogue.h"
#include "texts/internet.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <span>
#include <type_traits>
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

// Where a stored value lives: a setting of the settings object, or one of the
// review prompt's variables.
using Place = std::variant<qint64 MainSettings::*, QString MainSettings::*, qint64 *, bool *, QString *>;

// The value a setting starts from and returns to: a number (a flag: 0 or
// 1), a text, or a number that depends on this run. Nothing given: 0, off,
// the empty text.
struct Default {
    qint64 number = 0;
    QString (*text)() = nullptr;
    qint64 (*ofRun)(const MainSettings &) = nullptr;
};
constexpr Default kZero{};
constexpr Default number(qint64 value)
{
    return {value};
}
constexpr Default text(QString (*value)())
{
    return {0, value};
}
constexpr Default ofRun(qint64 (*value)(const MainSettings &))
{
    return {0, nullptr, value};
}

// The numbers a stored number may hold: exactly those listed, or, with no
// list, every number from least to most. A number of the file outside them
// is not taken.
struct NumberRange {
    std::span<const qint64> listed;
    qint64 least = std::numeric_limits<qint64>::min();
    qint64 most = std::numeric_limits<qint64>::max();

    constexpr bool holds(qint64 value) const
    {
        if (listed.empty())
            return least <= value && value <= most;
        return std::find(listed.begin(), listed.end(), value) != listed.end();
    }
};
// Any number: the file's version, which is read on its own and picks the
// upgrades of an older file.
constexpr NumberRange kAnyNumber{};
constexpr NumberRange oneOf(std::span<const qint64> values)
{
    return {values};
}
constexpr NumberRange from(qint64 least, qint64 most)
{
    return {{}, least, most};
}
// Window positions and sizes: far beyond any screen is damage.
constexpr qint64 kWindowLimit = qint64(1) << 24;
constexpr NumberRange kWindowPosition = from(-kWindowLimit, kWindowLimit);
constexpr NumberRange kWindowSize = from(0, kWindowLimit);
// A day as yyyymmdd, or 0 for none.
constexpr NumberRange kDay = from(0, 99991231);
// The launch count grows by one at every start and must never overflow.
constexpr NumberRange kCount = from(0, std::numeric_limits<qint32>::max());
// The eight option bits of the results export.
constexpr NumberRange kExportBits = from(0, 255);

// When a setting goes back to its default.
enum class Reset {
    Load,    // before every load, and at Restore Factory Settings
    Factory, // at Restore Factory Settings only: a load keeps it when the file has none
    Never,   // never: the launch count outlives even Restore Factory Settings
};

// What the first-run file holds of a setting.
enum class FirstRun {
    Skip,    // nothing
    Value,   // its line with its value
    BareKey, // the key alone, without a Tab (a line that holds no value)
};

// One stored setting: its key in the file, the form of its value, where the
// value lives, its default, the numbers it may hold (a number only), when it
// goes back to its default, and its part in the first-run file. The file
// holds the settings in this order.
struct StoredSetting {
    QLatin1StringView key;
    Form form;
    Place place;
    Default byDefault;
    NumberRange range;
    Reset reset;
    FirstRun firstRun;
    // A text written only when it is not empty (the maker's web server:
    // empty means the built-in one).
    bool onlyWhenSet = false;
};

qint64 defaultLookupType(const MainSettings &s)
{
    return s.Prefs_InternalLookupAvailable ? 1 : 0;
}

QString defaultSenderEmail()
{
    return Multilingua::kSampleSenderAddress();
}

using S = MainSettings;
using L = QLatin1StringView;
namespace R = prefsranges;
// Every single-value setting of the file, one row each: the one list that
// the load, the first-run file, Restore Factory Settings and the save run
// from. A new setting is a member of MainSettings and a row here.
constexpr StoredSetting kStoredSettings[] = {
    // key, form, value, default, range, reset, first run[, written only when set]
    {kFileVersionKey,                        Form::Integer, &S::Prefs_FileVersion,                      number(S::kCurrentFileVersion), kAnyNumber,                         Reset::Load,    FirstRun::Value},
    {L("LaunchCount="),                      Form::Integer, &moReview::LaunchCount,                     kZero,                          kCount,                             Reset::Never,   FirstRun::Skip},
    {L("Reviewed="),                         Form::Flag,    &moReview::Reviewed,                        kZero,                          {},                                 Reset::Factory, FirstRun::Skip},
    {L("Review_Title="),                     Form::Base64,  &moReview::Review_Title,                    kZero,                          {},                                 Reset::Factory, FirstRun::Skip},
    {L("Review_Text="),                      Form::Base64,  &moReview::Review_Text,                     kZero,                          {},                                 Reset::Factory, FirstRun::Skip},
    {L("CheckForUpdatesAtLaunch="),          Form::Integer, &S::Prefs_CheckForUpdatesAtLaunch,          number(-1),                     oneOf(R::kCheckForUpdatesAtLaunch), Reset::Load,    FirstRun::Value},
    {L("LastUpdateCheckDate="),              Form::Integer, &S::Prefs_LastUpdateCheckDate,              kZero,                          kDay,                               Reset::Load,    FirstRun::Value},
    {kPrinterSetupKey,                       Form::Base64,  &S::Prefs_PrinterSettings,                  kZero,                          {},                                 Reset::Factory, FirstRun::BareKey},
    {L("WindowLeft="),                       Form::Integer, &S::Prefs_Window_Left,                      kZero,                          kWindowPosition,                    Reset::Factory, FirstRun::Value},
    {L("WindowTop="),                        Form::Integer, &S::Prefs_Window_Top,                       kZero,                          kWindowPosition,                    Reset::Factory, FirstRun::Value},
    {L("WindowHeight="),                     Form::Integer, &S::Prefs_Window_Height,                    kZero,                          kWindowSize,                        Reset::Factory, FirstRun::Value},
    {L("WindowWidth="),                      Form::Integer, &S::Prefs_Window_Width,                     kZero,                          kWindowSize,                        Reset::Factory, FirstRun::Value},
    {L("KnowledgeBaseWindow_Top="),          Form::Integer, &S::Prefs_KnowledgeBaseWindow_Top,          kZero,                          kWindowPosition,                    Reset::Factory, FirstRun::Skip},
    {L("KnowledgeBaseWindow_Left="),         Form::Integer, &S::Prefs_KnowledgeBaseWindow_Left,         kZero,                          kWindowPosition,                    Reset::Factory, FirstRun::Skip},
    {L("KnowledgeBaseWindow_Width="),        Form::Integer, &S::Prefs_KnowledgeBaseWindow_Width,        kZero,                          kWindowSize,                        Reset::Factory, FirstRun::Skip},
    {L("KnowledgeBaseWindow_Height="),       Form::Integer, &S::Prefs_KnowledgeBaseWindow_Height,       kZero,                          kWindowSize,                        Reset::Factory, FirstRun::Skip},
    {L("KnowledgeBaseWindow_Splitter_Top="), Form::Integer, &S::Prefs_KnowledgeBaseWindow_Splitter_Top, kZero,                          kWindowSize,                        Reset::Factory, FirstRun::Skip},
    {L("Bandwidth="),                        Form::Integer, &S::Prefs_Bandwidth,                        number(1),                      oneOf(R::kBandwidth),               Reset::Load,    FirstRun::Value},
    {L("MaxConnections="),                   Form::Integer, &S::Prefs_MaxConnections,                   number(10),                     oneOf(R::kMaxConnections),          Reset::Load,    FirstRun::Value},
    {L("VerifierTimeOut="),                  Form::Integer, &S::Prefs_VerifierTimeOut,                  number(5000),                   oneOf(R::kVerifierTimeOut),         Reset::Load,    FirstRun::Value},
    {L("VerifierRetries="),                  Form::Integer, &S::Prefs_VerifierRetries,                  number(1),                      oneOf(R::kVerifierRetries),         Reset::Load,    FirstRun::Value},
    {L("LookupServer="),                     Form::Integer, &S::Prefs_LookupServer,                     kZero,                          oneOf(R::kSwitch),                  Reset::Load,    FirstRun::Value},
    {kLookupTypeKey,                         Form::Integer, &S::Prefs_LookupType,                       ofRun(defaultLookupType),       oneOf(R::kSwitch),                  Reset::Load,    FirstRun::Value},
    {L("LookupFailureRule="),                Form::Integer, &S::Prefs_LookupFailureRule,                number(3),                      oneOf(R::kLookupFailureRule),       Reset::Load,    FirstRun::Value},
    {L("HighestMXOnly="),                    Form::Integer, &S::Prefs_HighestMXOnly,                    kZero,                          oneOf(R::kSwitch),                  Reset::Load,    FirstRun::Value},
    {L("TryVRFY="),                          Form::Integer, &S::Prefs_TryVRFY,                          kZero,                          oneOf(R::kSwitch),                  Reset::Load,    FirstRun::Value},
    {L("TryRCPT="),                          Form::Integer, &S::Prefs_TryRCPT,                          number(1),                      oneOf(R::kSwitch),                  Reset::Load,    FirstRun::Value},
    {L("TryRSET="),                          Form::Integer, &S::Prefs_TryRSET,                          number(1),                      oneOf(R::kSwitch),                  Reset::Load,    FirstRun::Value},
    {L("Group="),                            Form::Integer, &S::Prefs_Group,                            number(10),                     oneOf(R::kGroup),                   Reset::Load,    FirstRun::Value},
    {L("SenderEmail="),                      Form::Text,    &S::Prefs_SenderEmail,                      text(defaultSenderEmail),       {},                                 Reset::Load,    FirstRun::Value},
    {L("UseCustomHelo="),                    Form::Integer, &S::Prefs_UseCustomHelo,                    kZero,                          oneOf(R::kSwitch),                  Reset::Load,    FirstRun::Value},
    {L("CustomHeloStr="),                    Form::Text,    &S::Prefs_CustomHeloStr,                    kZero,                          {},                                 Reset::Load,    FirstRun::Value},
    {L("SaveResultFilter="),                 Form::Integer, &S::Prefs_SaveResultFilter,                 number(67),                     kExportBits,                        Reset::Load,    FirstRun::Value},
    {L("SaveConnectionLog="),                Form::Integer, &S::Prefs_SaveConnectionLog,                number(1),                      oneOf(R::kSwitch),                  Reset::Load,    FirstRun::Value},
    {L("MakerWebServer="),                   Form::Text,    &S::Prefs_MakerWebServer,                   kZero,                          {},                                 Reset::Load,    FirstRun::Skip,    true},
};

// Each row's form fits the type of its value; a row added with a wrong form
// does not build.
constexpr bool formsFitValues()
{
    for (const StoredSetting &row : kStoredSettings) {
        const Place &p = row.place;
        const bool number = std::holds_alternative<qint64 S::*>(p) || std::holds_alternative<qint64 *>(p);
        const bool flag = std::holds_alternative<bool *>(p);
        const bool text = std::holds_alternative<QString S::*>(p) || std::holds_alternative<QString *>(p);
        const bool fits = row.form == Form::Integer ? number : row.form == Form::Flag ? flag : text;
        if (!fits || (row.onlyWhenSet && !text))
            return false;
    }
    return true;
}
static_assert(formsFitValues(), "a stored setting's form does not fit its value");

// Each number's fixed default is one of the values it may hold.
constexpr bool defaultsInRange()
{
    for (const StoredSetting &row : kStoredSettings) {
        if (row.form == Form::Integer && !row.byDefault.ofRun && !row.range.holds(row.byDefault.number))
            return false;
    }
    return true;
}
static_assert(defaultsInRange(), "a stored number's default lies outside its range");

qint64 defaultNumber(const StoredSetting &row, const MainSettings &s)
{
    return row.byDefault.ofRun ? row.byDefault.ofRun(s) : row.byDefault.number;
}

// A stored setting of one settings object: its row and its value.
struct Binding {
    const StoredSetting *row;
    std::variant<qint64 *, bool *, QString *> value;
    QLatin1StringView key() const { return row->key; }
};

// The stored settings of the object, in the order written.
std::vector<Binding> storedValues(MainSettings &s)
{
    std::vector<Binding> bindings;
    bindings.reserve(std::size(kStoredSettings));
    for (const StoredSetting &row : kStoredSettings) {
        std::visit(
            [&](auto place) {
                if constexpr (std::is_member_object_pointer_v<decltype(place)>)
                    bindings.push_back({&row, &(s.*place)});
                else
                    bindings.push_back({&row, place});
            },
            row.place);
    }
    return bindings;
}

// Puts a stored setting back to its default.
void assignDefault(const Binding &b, const MainSettings &s)
{
    const Default &d = b.row->byDefault;
    std::visit(
        [&](auto *value) {
            using T = std::remove_pointer_t<decltype(value)>;
            if constexpr (std::is_same_v<T, QString>)
                *value = d.text ? d.text() : QString();
            else if constexpr (std::is_same_v<T, bool>)
                *value = d.number != 0;
            else
                *value = defaultNumber(*b.row, s);
        },
        b.value);
}

const Binding *findBinding(const std::vector<Binding> &bindings, QAnyStringView key)
{
    for (const Binding &b : bindings) {
        if (QAnyStringView::compare(key, b.key(), Qt::CaseInsensitive) == 0)
            return &b;
    }
    return nullptr;
}

QString valueText(const Binding &b)
{
    switch (b.row->form) {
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

// Logs a number of the file that was not taken (no number, or one its
// setting may not hold), with the value used instead.
void logRefusedNumber(const Binding &b, const QString &value, qint64 used)
{
    // A damaged file may hold anything: the log shows the start of the
    // value, control characters as "?".
    constexpr qsizetype kShownLength = 40;
    QString shown = value.left(kShownLength);
    for (QChar &c : shown) {
        if (!c.isPrint())
            c = u'?';
    }
    if (value.size() > kShownLength)
        shown += QStringLiteral("...");
    Log_Exception(kLoadLocation,
                  unhandledExceptionText(0, QStringLiteral("%1%2 is out of range; %3 is used")
                                                    .arg(b.key(), shown, QString::number(used))));
}

// Assigns a value read from the file. A number that cannot be read or that
// its setting may not hold gives the setting its default, logged; a value
// that is not Base64 leaves the setting at its default.
void assignValue(const Binding &b, const QString &value, const MainSettings &s)
{
    switch (b.row->form) {
    case Form::Integer: {
        const auto number = prefsformat::readNumber(value);
        if (number && b.row->range.holds(*number)) {
            *std::get<qint64 *>(b.value) = *number;
        } else {
            assignDefault(b, s);
            logRefusedNumber(b, value, *std::get<qint64 *>(b.value));
        }
        break;
    }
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
        try {
            content = prefsfiles::readWholeFile(path);
        } catch (...) {
            // A file that is there but cannot be read: the session runs on
            // the settings of a first run, written nowhere (the file stays
            // the user's), and the failure is logged.
            qint64 firstRunVersion = 0;
            bool firstRunNeedsSave = false;
            readContent(firstRunContent(), firstRunVersion, firstRunNeedsSave);
            throw;
        }
    }
    qint64 version = 0;
    bool needsSave = false;
    readContent(content, version, needsSave);
    m_prefsReadOk = true;
    migrate(version, needsSave);
}

void MainSettings::applyDefaults()
{
    for (const Binding &b : storedValues(*this)) {
        if (b.row->reset == Reset::Load)
            assignDefault(b, *this);
    }
    CustomRules.reset(0, kRuleColumns);
}

QByteArray MainSettings::firstRunContent()
{
    QString text;
    for (const Binding &b : storedValues(*this)) {
        if (b.row->firstRun == FirstRun::BareKey)
            text += b.key() + u'\n';
        else if (b.row->firstRun == FirstRun::Value)
            text += record(b.key(), {valueText(b)});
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
            assignValue(*b, value, *this);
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
    // The launch count stays (Reset::Never): it counts this session's launch
    // too, and 0 would ask for a review at every new window.
    for (const Binding &b : storedValues(*this)) {
        if (b.row->reset == Reset::Factory)
            assignDefault(b, *this);
    }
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
        if (b.row->onlyWhenSet && std::get<QString *>(b.value)->isEmpty())
            continue;
        text += record(b.key(), {valueText(b)});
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

std::optional<qint64> MainSettings::Prefs_DefaultNumber(qint64 MainSettings::*setting) const
{
    for (const StoredSetting &row : kStoredSettings) {
        const auto *member = std::get_if<qint64 MainSettings::*>(&row.place);
        if (member && *member == setting)
            return defaultNumber(row, *this);
    }
    return std::nullopt;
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

MainSettings &requireSettings()
{
    MainSettings *settings = gAppSettings;
    if (!settings)
        throw NilObjectException(QStringLiteral("no application settings"));
    return *settings;
}
