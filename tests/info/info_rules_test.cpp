// The rules of the update check, the review form's texts and request body,
// the maker's web server address and the daily check at launch.
#include "info_test_support.h"

#include "app/update_launch_check.h"
#include "info/maker_web_server.h"
#include "info/review_texts.h"
#include "info/version_checker.h"
#include "texts/catalogue.h"

#include <QDate>
#include <QLocale>

#include <gtest/gtest.h>

// ---- Version replies ---------------------------------------------------------------

struct VersionCase {
    // The reply text as the server would send it, before any trimming.
    const char *reply;
    // The three numbers of the running version that the reply is weighed against.
    qint64 a1, a2, a3;
    bool newer;
};

class NewerVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(NewerVersion, ComparesNumbersNotTexts)
{
    const VersionCase c = GetParam();
    // Each row is checked on its own, and a failure message prints the reply beside the running
    // version.
    EXPECT_EQ(cVersionChecker::isNewerVersion(QString::fromUtf8(c.reply), c.a1, c.a2, c.a3), c.newer)
        << c.reply << " against " << c.a1 << '.' << c.a2 << '.' << c.a3;
}

// The rows compare numbers, not texts: "3.8.10" beats 3.8.7 because 10 > 7, though "10" sorts
// before "7" as text. A missing third number loses to a present one, so "3.9" is not newer than
// 3.9.1. White space on either side is ignored, "abc" never counts as newer, and "3.7.99" loses to
// 3.8.7 because the second number decides first.
INSTANTIATE_TEST_SUITE_P(
    Table, NewerVersion,
    ::testing::Values(VersionCase{"3.8.10", 3, 8, 7, true}, VersionCase{"3.9", 3, 8, 7, true},
                      VersionCase{"3.9", 3, 9, 1, false}, VersionCase{"4.0.0", 3, 9, 9, true},
                      VersionCase{"2.9.9", 3, 0, 0, false}, VersionCase{"3.8.7", 3, 8, 7, false},
                      VersionCase{"0.9.9", 3, 8, 7, false}, VersionCase{"9.9.9", 0, 8, 7, false},
                      VersionCase{"3.8.8\n", 3, 8, 7, true}, VersionCase{"3.8.8\r\n", 3, 8, 7, true},
                      // White space before the version: still the version (was never newer).
                      VersionCase{" 3.8.8\n", 3, 8, 7, true}, VersionCase{"\r\n\t4.0", 3, 9, 9, true},
                      VersionCase{"abc", 3, 8, 7, false}, VersionCase{"3.7.99", 3, 8, 7, false}));

TEST(VersionReply, OnlyAPlainVersionIsAnAnswer)
{
    // A plain version is one to three dot-separated numbers, with white space allowed around it.
    for (const char *good : {"3.9.0", "3.9", "4", " 3.9.0\n", "3.9.0\r\n"})
        EXPECT_TRUE(cVersionChecker::isVersionReply(QString::fromUtf8(good))) << good;
    // Refused: empty text, words, markup around a version, a suffix after a space, an empty number
    // between two dots, and a leading letter.
    for (const char *bad : {"", "ERROR", "letters", "<html>3.9.0</html>", "3.9.0 beta", "3..9", "v3.9.0"})
        EXPECT_FALSE(cVersionChecker::isVersionReply(QString::fromUtf8(bad))) << bad;
}

TEST(VersionChecker, AcceptedAddressesAndFileNames)
{
    // The scheme is matched without regard to case.
    EXPECT_TRUE(cVersionChecker::isValidURL(QStringLiteral("https://x/y")));
    EXPECT_TRUE(cVersionChecker::isValidURL(QStringLiteral("HTTP://x/y")));
    // Only http and https are taken, and something must follow the "//", so "https:/" and an empty
    // text both fail.
    EXPECT_FALSE(cVersionChecker::isValidURL(QStringLiteral("ftp://x/y")));
    EXPECT_FALSE(cVersionChecker::isValidURL(QStringLiteral("https:/")));
    EXPECT_FALSE(cVersionChecker::isValidURL(QString()));

    // A query string still counts as a plain file name.
    EXPECT_TRUE(cVersionChecker::isPlainFileName(QStringLiteral("Corvane-3.9.0.tar.gz")));
    EXPECT_TRUE(cVersionChecker::isPlainFileName(QStringLiteral("download.php?file=1")));
    // Refused: empty, the two directory names "." and "..", any slash, and control characters such
    // as a line feed or a tab.
    for (const QString &bad : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b"),
                               QStringLiteral("name\n"), QStringLiteral("tab\tname")})
        EXPECT_FALSE(cVersionChecker::isPlainFileName(bad)) << bad.toStdString();
}

TEST(VersionChecker, RedirectAddressFromTheHeaderOrTheFirstLink)
{
    // The header value is trimmed of spaces and the line end before it is used.
    EXPECT_EQ(cVersionChecker::redirectAddress(QStringLiteral("  https://a/b \r\n"), QString()),
              QStringLiteral("https://a/b"));
    // With no header, the first link of the body is taken, not the second.
    EXPECT_EQ(cVersionChecker::redirectAddress(
                  QString(), QStringLiteral("<html><body>Moved <a href=\"https://c/d.tgz\">here</a> "
                                            "<a href=\"https://e/f\">x</a></body></html>")),
              QStringLiteral("https://c/d.tgz"));
    // A header that is not a full address falls back to the body's link, and the tag and attribute
    // names are matched whatever their case.
    EXPECT_EQ(cVersionChecker::redirectAddress(QStringLiteral("relative/path"),
                                               QStringLiteral("<BODY><A HREF=\"http://g/h\">h</A></BODY>")),
              QStringLiteral("http://g/h"));
    // With neither a usable header nor a link, the result fails the address check, so callers can
    // test it with isValidURL.
    EXPECT_FALSE(cVersionChecker::isValidURL(cVersionChecker::redirectAddress(QString(), QStringLiteral("no link"))));
}

TEST(VersionChecker, TheRunningVersionIsThreeNumbers)
{
    // The test settings set the application version to "3.8.7-US (59)"; only the three dotted
    // numbers are expected here.
    EXPECT_EQ(cVersionChecker::currentVersionText(), QStringLiteral("3.8.7"));
}

// ---- The maker's web server ---------------------------------------------------------------

TEST(MakerWebServer, AnOverrideMustBeAPlainHttpsAddress)
{
    // The first call creates and loads the settings, so the value saved next is the loopback
    // address every test starts with.
    infotest::settings();
    // Kept and put back at the end so that later tests still find the server pointed nowhere.
    const QString saved = infotest::settings().Prefs_MakerWebServer;
    // Sets the override, then reads the address that MakerWebServer derives from it.
    const auto with = [](const char *value) {
        infotest::settings().Prefs_MakerWebServer = QString::fromUtf8(value);
        return MakerWebServer();
    };
    // A port is kept.
    EXPECT_EQ(with("https://127.0.0.5:8443"), QStringLiteral("https://127.0.0.5:8443"));
    // A trailing slash is dropped.
    EXPECT_EQ(with("https://maker.example/"), QStringLiteral("https://maker.example"));
    // An empty value, plain http, a missing host, a path, a query, a user name or any other scheme
    // or text falls back to the built-in address.
    for (const char *refused : {"", "http://127.0.0.5", "https://", "https://host/path", "https://host?q=1",
                                "https://user@host", "ftp://host", "not an address"})
        EXPECT_EQ(with(refused), QStringLiteral("https://www.orvenal.com")) << refused;
    // Restores the loopback address, so later tests in this process reach no real server.
    infotest::settings().Prefs_MakerWebServer = saved;
}

// ---- The review form's texts ------------------------------------------------------------------

TEST(ReviewCounter, ThreeFontElementsAroundTheNumber)
{
    // The counter is three font elements: the text before the %1 in grey, the number in blue or
    // red, then the text after it in grey.
    const QString grey = QStringLiteral("<font color=\"#717980\" face=\"Arial, Helvetica, Verdana\" size=\"11\">");
    const QString blue = QStringLiteral("<font color=\"#003DB8\" face=\"Arial, Helvetica, Verdana\" size=\"11\">");
    const QString red = QStringLiteral("<font color=\"#C83400\" face=\"Arial, Helvetica, Verdana\" size=\"11\">");
    const QString english = QStringLiteral("%1 characters remaining");
    // A positive count is drawn blue: 1024 and 1 both get the blue element.
    EXPECT_EQ(reviewform::characterCountMarkup(1024, english),
              grey + "</font>" + blue + "1024</font>" + grey + " characters remaining</font>");
    EXPECT_EQ(reviewform::characterCountMarkup(1, english),
              grey + "</font>" + blue + "1</font>" + grey + " characters remaining</font>");
    // Zero and negative counts are drawn red: 0 and -6 here.
    EXPECT_EQ(reviewform::characterCountMarkup(0, english),
              grey + "</font>" + red + "0</font>" + grey + " characters remaining</font>");
    EXPECT_EQ(reviewform::characterCountMarkup(-6, english),
              grey + "</font>" + red + "-6</font>" + grey + " characters remaining</font>");
    // A text without %1 goes wholly before the number, and the third element stays empty.
    EXPECT_EQ(reviewform::characterCountMarkup(5, QStringLiteral("Left:")),
              grey + "Left:</font>" + blue + "5</font>" + grey + "</font>");
    // The text is split at the first and second %1: the grey parts are "a " and " b ", and " c"
    // does not appear.
    EXPECT_EQ(reviewform::characterCountMarkup(5, QStringLiteral("a %1 b %1 c")),
              grey + "a </font>" + blue + "5</font>" + grey + " b </font>");
}

// A reply body with the rating and count labels it must give.
struct RatingCase {
    const char *body;
    const char *rating;
    const char *count;
};

class RatingSummary : public ::testing::TestWithParam<RatingCase> {
protected:
    // The count is grouped in the US English way, so 1500 reads "1,500".
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // The C locale is put back so other tests format numbers as before.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_P(RatingSummary, LabelsFollowTheReply)
{
    const RatingCase c = GetParam();
    // The labels are made from the parsed summary, never from the body text itself.
    const reviewform::RatingSummary summary = reviewform::parseRatingSummary(QString::fromUtf8(c.body));
    EXPECT_EQ(reviewform::ratingText(summary), QString::fromUtf8(c.rating)) << c.body;
    EXPECT_EQ(reviewform::ratingCountText(summary), QString::fromUtf8(c.count)) << c.body;
}

// The reply is "rating;count". The label rounds to one decimal while the stars round the raw
// rating half up: 3.49 reads "3.5" with three stars, 4.49 reads "4.5" with four, 4.5 gets five. A
// leading zero is dropped (".8"), a fractional count is cut (7.9 gives 7), one review is singular,
// and a zero, missing or unreadable count shows empty stars and "No Reviews" even when a rating is
// present. A count too big for 64 bits stops at the largest qint64.
INSTANTIATE_TEST_SUITE_P(
    Table, RatingSummary,
    ::testing::Values(RatingCase{"4.6;12", "4.6 ★★★★★", "12 reviews"},
                      RatingCase{"3.49;1", "3.5 ★★★☆☆", "1 review"},
                      RatingCase{"2.5;1500", "2.5 ★★★☆☆", "1,500 reviews"},
                      RatingCase{"0.8;2", ".8 ★☆☆☆☆", "2 reviews"},
                      RatingCase{"4.49;3", "4.5 ★★★★☆", "3 reviews"},
                      RatingCase{"4.5;3", "4.5 ★★★★★", "3 reviews"},
                      RatingCase{"1.495;3", "1.5 ★☆☆☆☆", "3 reviews"},
                      RatingCase{"5;7.9", "5.0 ★★★★★", "7 reviews"},
                      RatingCase{"4.00;0", "☆☆☆☆☆", "No Reviews"},
                      RatingCase{"4.6", "☆☆☆☆☆", "No Reviews"},
                      RatingCase{"", "☆☆☆☆☆", "No Reviews"},
                      RatingCase{"<html><body>Error</body></html>", "☆☆☆☆☆", "No Reviews"},
                      RatingCase{"-1;2", "-1.0 ★★★★★", "2 reviews"},
                      // A count past 2^63 (found by fuzzing: converting it was undefined).
                      RatingCase{"4;77777777777777777777", "4.0 ★★★★☆", "9,223,372,036,854,775,807 reviews"}));

TEST(ReviewStars, OfAChosenScore)
{
    // A chosen score of n fills the first n of five stars.
    EXPECT_EQ(reviewform::scoreStars(1), QStringLiteral("★☆☆☆☆"));
    EXPECT_EQ(reviewform::scoreStars(3), QStringLiteral("★★★☆☆"));
    EXPECT_EQ(reviewform::scoreStars(4), QStringLiteral("★★★★☆"));
    EXPECT_EQ(reviewform::scoreStars(5), QStringLiteral("★★★★★"));
    EXPECT_EQ(reviewform::scoreStars(0), QStringLiteral("★★★★★"));
}

TEST(ReviewBoundary, SixteenFixedCharactersThenTwentyTwoDrawnOnes)
{
    // The 62 characters a boundary draws from: lower case, digits, upper case.
    const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString boundary = reviewform::GetBoundary();
        // 16 fixed characters plus 22 drawn ones make 38.
        ASSERT_EQ(boundary.size(), 38);
        EXPECT_TRUE(boundary.startsWith(QStringLiteral("----FormBoundary")));
        for (const QChar c : boundary.mid(16))
            EXPECT_TRUE(alphabet.contains(c)) << boundary.toStdString();
        seen.insert(boundary);
    }
    // Fifty boundaries must all differ, so the draw is not fixed.
    EXPECT_EQ(seen.size(), 50) << "each submission draws a new boundary";
    // The draw maps [0, 1) onto the alphabet from its first to its last character.
    EXPECT_EQ(reviewform::GetBoundary([] { return 0.0; }).mid(16), QString(22, u'a'));
    // 0.9999 must still land on the last of the 62 characters, "Z", and not past the end.
    EXPECT_EQ(reviewform::GetBoundary([] { return 0.9999; }).mid(16), QString(22, u'Z'));
}

TEST(ReviewBody, NinePartsInTheirOrderThenTheClosingDelimiter)
{
    reviewform::Submission s;
    s.sku = QStringLiteral("7");
    s.score = 4;
    s.title = QString();
    s.review = QStringLiteral("Line one\nLine two");
    s.language = QStringLiteral("US");
    s.name = QStringLiteral("Zoë");
    s.email = QStringLiteral("zoe@example.org");
    s.source = QStringLiteral("Corvane");
    // The boundary as GetBoundary makes it; each part line adds two more dashes in front.
    const QByteArray b = "----FormBoundaryabcdefghijklmnopqrstuv";
    // One part: the delimiter line, the Content-Disposition header, an empty line, the value, then
    // CRLF.
    const auto part = [&](const char *name, const QByteArray &value) {
        return "--" + b + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    };
    // Parts go in this fixed order, an empty title still gets its part, the line feed inside the
    // review is sent as it is, the name is sent as UTF-8, and public is "1". The closing delimiter
    // ends the body with no CRLF after it.
    QByteArray expected = part("sku", "7") + part("score", "4") + part("title", "")
                          + part("review", "Line one\nLine two") + part("language", "US") + part("name", "Zo\xc3\xab")
                          + part("email", "zoe@example.org") + part("source", "Corvane") + part("public", "1") + "--"
                          + b + "--";
    EXPECT_EQ(reviewform::submissionBody(QString::fromLatin1(b), s), expected);

    // Anonymous: no name and no e-mail address leave the computer.
    s.anonymous = true;
    // Anonymous keeps the nine parts in place but sends name and e-mail empty and public as "0".
    expected = part("sku", "7") + part("score", "4") + part("title", "") + part("review", "Line one\nLine two")
               + part("language", "US") + part("name", "") + part("email", "") + part("source", "Corvane")
               + part("public", "0") + "--" + b + "--";
    EXPECT_EQ(reviewform::submissionBody(QString::fromLatin1(b), s), expected);
}

// ---- The daily check at launch ------------------------------------------------------------------

class LaunchCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every alert of the test is answered from the script instead of shown.
        infotest::scriptAlerts();
        infotest::alerts().clear();
        // No earlier check date, so each test's first launch is the first of its day.
        s().Prefs_LastUpdateCheckDate = 0;
        // -1 is the state in which the launch asks the question; 1 and 0 are what Activate and
        // Deactivate store.
        s().Prefs_CheckForUpdatesAtLaunch = -1;
    }
    // An empty presenter replaces the script so that later tests do not get its answers.
    void TearDown() override { reDevuvod::setAlertPresenter({}); }
    static MainSettings &s() { return infotest::settings(); }
    // The day is a yyyymmdd number; the callback records each check it asks for and whether that
    // check is interactive.
    void launch(qint64 today)
    {
        updatecheck::LaunchCheck(s(), today, [this](bool interactive) { checks.append(interactive); });
    }
    QList<bool> checks;
};

TEST_F(LaunchCheckTest, AskedTheFirstTimeAndActivateChecksQuietly)
{
    // Activate is the action button.
    infotest::alerts().answers = {reDevuvod::kAlertAction};
    launch(20261214);
    ASSERT_EQ(infotest::alerts().shown.size(), 1);
    const reDevuvod::AlertRequest &question = infotest::alerts().shown.first();
    EXPECT_EQ(question.icon, reDevuvod::kAlertQuestion);
    EXPECT_EQ(question.title, QStringLiteral("Software Update"));
    EXPECT_EQ(question.message, QStringLiteral("Corvane can inform you when new versions are available."));
    EXPECT_EQ(question.actionCaption, QStringLiteral("Activate"));
    EXPECT_EQ(question.cancelCaption, QStringLiteral("Deactivate"));
    EXPECT_EQ(question.alternateCaption, QStringLiteral("Check Now"));
    // Activate starts one check at once, and it is a quiet one.
    EXPECT_EQ(checks, QList<bool>{false});
    EXPECT_EQ(s().Prefs_CheckForUpdatesAtLaunch, 1);
    EXPECT_EQ(s().Prefs_LastUpdateCheckDate, 20261214);

    // The second launch of the day does nothing.
    launch(20261214);
    EXPECT_EQ(checks.size(), 1);
    EXPECT_EQ(infotest::alerts().shown.size(), 1);
    // The next day checks without asking.
    launch(20261215);
    EXPECT_EQ(checks, (QList<bool>{false, false}));
    EXPECT_EQ(infotest::alerts().shown.size(), 1);
}

// Check Now is the alternate button; Cancel is the answer given on the second day.
TEST_F(LaunchCheckTest, CheckNowRunsAnInteractiveCheckAndAsksAgainAnotherDay)
{
    infotest::alerts().answers = {reDevuvod::kAlertAlternate, reDevuvod::kAlertCancel};
    launch(20261214);
    // Check Now runs an interactive check but stores no choice, which leaves the setting at -1.
    EXPECT_EQ(checks, QList<bool>{true});
    EXPECT_EQ(s().Prefs_CheckForUpdatesAtLaunch, -1);
    // The setting is still -1, so a new day asks again; Cancel then stores 0 and starts no check.
    launch(20261215);
    EXPECT_EQ(infotest::alerts().shown.size(), 2) << "asked again";
    EXPECT_EQ(s().Prefs_CheckForUpdatesAtLaunch, 0) << "Deactivate";
    EXPECT_EQ(checks.size(), 1);
}

TEST_F(LaunchCheckTest, SwitchedOffNeitherAsksNorWritesTheDate)
{
    // 0 is what Deactivate stores.
    s().Prefs_CheckForUpdatesAtLaunch = 0;
    launch(20261214);
    EXPECT_TRUE(infotest::alerts().shown.isEmpty());
    EXPECT_TRUE(checks.isEmpty());
    // The date is written only when the launch goes on to ask or to check.
    EXPECT_EQ(s().Prefs_LastUpdateCheckDate, 0);
}

TEST_F(LaunchCheckTest, TheDateIsSavedBeforeTheQuestion)
{
    // The hook runs while the question is on screen and reads the preferences file as it stands
    // then.
    infotest::alerts().onShow = [](const reDevuvod::AlertRequest &) {
        QFile file(infotest::settings().Prefs_FilePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Preferences are stored as "name=\tvalue" lines, so the date is already on disk before
        // the answer comes.
        EXPECT_TRUE(file.readAll().contains("\nLastUpdateCheckDate=\t20261216\n"));
    };
    infotest::alerts().answers = {reDevuvod::kAlertCancel};
    launch(20261216);
    EXPECT_EQ(infotest::alerts().shown.size(), 1);
}
