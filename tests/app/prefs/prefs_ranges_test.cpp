// Numbers of a hand-edited or damaged preferences file: a value outside the
// values its setting may hold, or no number at all, gives the setting its
// default, one line in the error log, and the next save writes the default.

#include "prefs_test_support.h"

#include <cctype>
#include <string>

namespace {

const QString kLoad = QStringLiteral("[Main] Prefs_Load (method)");

struct NumberCase {
    const char *key; // without its "="
    const char *value;
    qint64 held;     // the value in force after the load
    bool refused;    // the value was not taken (then it is logged)
};

void PrintTo(const NumberCase &c, std::ostream *out)
{
    *out << c.key << "=" << c.value;
}

// Refused: the file's value gives way to the default.
constexpr NumberCase refused(const char *key, const char *value, qint64 byDefault)
{
    return {key, value, byDefault, true};
}
// Kept: a value the setting may hold.
constexpr NumberCase kept(const char *key, const char *value, qint64 held)
{
    return {key, value, held, false};
}

constexpr NumberCase kNumberCases[] = {
    // The connection settings, as the preferences window offers them.
    refused("MaxConnections", "0", 10),
    refused("MaxConnections", "-5", 10),
    refused("MaxConnections", "200000", 10),
    refused("MaxConnections", "many", 10),
    refused("MaxConnections", "11", 10),
    kept("MaxConnections", "1", 1),
    kept("MaxConnections", "50", 50),
    refused("VerifierTimeOut", "0", 5000),
    refused("VerifierTimeOut", "-5", 5000),
    refused("VerifierTimeOut", "200000", 5000),
    refused("VerifierTimeOut", "soon", 5000),
    refused("VerifierTimeOut", "7000", 5000),
    kept("VerifierTimeOut", "60000", 60000),
    refused("VerifierRetries", "0", 1),
    refused("VerifierRetries", "-5", 1),
    refused("VerifierRetries", "200000", 1),
    refused("VerifierRetries", "99999999999999999999", 1),
    kept("VerifierRetries", "10", 10),
    refused("Bandwidth", "0", 1),
    refused("Bandwidth", "-5", 1),
    refused("Bandwidth", "200000", 1),
    refused("Bandwidth", "fast", 1),
    kept("Bandwidth", "750", 750),
    refused("Group", "0", 10),
    refused("Group", "-5", 10),
    refused("Group", "200000", 10),
    refused("Group", "30", 10),
    kept("Group", "250", 250),
    refused("LookupFailureRule", "0", 3),
    refused("LookupFailureRule", "-5", 3),
    refused("LookupFailureRule", "200000", 3),
    refused("LookupFailureRule", "bad", 3),
    kept("LookupFailureRule", "-2", -2),
    // Switches: 0 or 1.
    refused("LookupServer", "-5", 0),
    refused("LookupServer", "2", 0),
    refused("LookupType", "200000", 1),
    kept("LookupType", "0", 0),
    refused("HighestMXOnly", "-5", 0),
    refused("TryVRFY", "2", 0),
    refused("TryRCPT", "-5", 1),
    kept("TryRCPT", "0", 0),
    refused("TryRSET", "200000", 1),
    refused("UseCustomHelo", "2", 0),
    refused("UseCustomHelo", "yes", 0),
    refused("SaveConnectionLog", "-1", 1),
    // The update check: not yet asked (-1), off or on.
    refused("CheckForUpdatesAtLaunch", "2", -1),
    refused("CheckForUpdatesAtLaunch", "-5", -1),
    kept("CheckForUpdatesAtLaunch", "0", 0),
    // The export's eight option bits.
    refused("SaveResultFilter", "-5", 67),
    refused("SaveResultFilter", "256", 67),
    refused("SaveResultFilter", "200000", 67),
    kept("SaveResultFilter", "0", 0),
    kept("SaveResultFilter", "255", 255),
    // A day as yyyymmdd, 0 for none.
    refused("LastUpdateCheckDate", "-5", 0),
    refused("LastUpdateCheckDate", "100000000", 0),
    refused("LastUpdateCheckDate", "today", 0),
    kept("LastUpdateCheckDate", "20240131", 20240131),
    // Counted up at every launch: it must not run past its type.
    refused("LaunchCount", "-5", 0),
    refused("LaunchCount", "9223372036854775807", 0),
    kept("LaunchCount", "41", 41),
    // Window bounds, far beyond any screen or not numbers at all.
    refused("WindowLeft", "-200000000", 0),
    refused("WindowTop", "top", 0),
    refused("WindowHeight", "-5", 0),
    refused("WindowWidth", "200000000", 0),
    kept("WindowLeft", "-300", -300),
    kept("WindowWidth", "900", 900),
    refused("KnowledgeBaseWindow_Top", "200000000", 0),
    refused("KnowledgeBaseWindow_Left", "-200000000", 0),
    refused("KnowledgeBaseWindow_Width", "-5", 0),
    refused("KnowledgeBaseWindow_Height", "wide", 0),
    refused("KnowledgeBaseWindow_Splitter_Top", "-5", 0),
    kept("KnowledgeBaseWindow_Splitter_Top", "120", 120),
};

class NumberRangeTest : public PrefsTest, public ::testing::WithParamInterface<NumberCase> {
protected:
    // The value of the key's line in the preferences file.
    QString savedValue(const QString &key) const
    {
        const QString prefix = key + QStringLiteral("=\t");
        for (const QString &line : QString::fromUtf8(readBytes(prefsPath())).split(u'\n')) {
            if (line.startsWith(prefix))
                return line.mid(prefix.size());
        }
        return QStringLiteral("(no line)");
    }
};

TEST_P(NumberRangeTest, AValueOutsideItsRangeGivesTheDefaultLoggedAndSavedInRange)
{
    const NumberCase &c = GetParam();
    const QString key = QString::fromLatin1(c.key);
    loadFile("FileVersion=\t4\n" + QByteArray(c.key) + "=\t" + c.value + "\n");
    ASSERT_TRUE(settings->Prefs_FileReadOk());

    // What a save writes is the value in force.
    ASSERT_TRUE(settings->Prefs_Save());
    EXPECT_EQ(savedValue(key).toStdString(), std::to_string(c.held));

    const QStringList logged = loggedKinds(kLoad);
    if (!c.refused) {
        EXPECT_EQ(logged, QStringList());
        return;
    }
    ASSERT_EQ(logged.size(), 1) << logged.join(u'|').toStdString();
    // The line names the key, the value read and the value used instead.
    EXPECT_TRUE(logged.first().contains(key + u'=' + QString::fromLatin1(c.value).left(20))) << logged.first().toStdString();
    EXPECT_TRUE(logged.first().endsWith(QStringLiteral("; %1 is used").arg(c.held))) << logged.first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryNumberKey, NumberRangeTest, ::testing::ValuesIn(kNumberCases),
                         [](const ::testing::TestParamInfo<NumberCase> &info) {
                             std::string name = std::string(info.param.key) + "_" + info.param.value;
                             for (char &ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             }
                             return name + "_" + std::to_string(info.index);
                         });

} // namespace
