// The connection slot and its SMTP dialogue against scripted servers on
// loopback port 25.

#include "smtp_test_support.h"

#include "texts/net_errors.h"

namespace {

using namespace smtptest;
using smtpfake::Say;
using smtpfake::Script;

const QString kValidText = QStringLiteral("This e-mail address is valid.");
const QString kLooksValidText = QStringLiteral("This e-mail address looks valid but can't be fully verified.");
const QString kBlockedText =
    QStringLiteral("This e-mail address looks valid but your IP seems to be blacklisted on this server.");
const QString kImpossibleText = QStringLiteral("Impossible to verify this e-mail address.");

class Dialogue : public SmtpTest {
protected:
    FakeWindow window{2};

    // Runs slot 1 over a batch starting at row and waits until it is over.
    void runBatch(qint64 row = 0, int ms = 30000)
    {
        window.startBatch(1, row);
        ASSERT_TRUE(spinUntil([&] { return window.settled(1); }, ms));
    }

    QStringList results() const { return window.eventsNamed(QStringLiteral("VerifyResult")); }

    // The server has read n QUITs: a slot writes QUIT as its batch ends, and
    // the server reads it a moment later.
    static void waitForQuits(const FakeSmtpServer &server, qsizetype n = 1)
    {
        ASSERT_TRUE(spinUntil([&] { return server.commands.count(QStringLiteral("QUIT")) >= n; }));
    }
};

QString result(qint64 row, const QString &text, qint64 code, const QString &response)
{
    return QStringList{QStringLiteral("VerifyResult"), QString::number(row), text, QString::number(code), response}.join(
        u'|');
}

TEST_F(Dialogue, AValidAddressGivesTheRecordsInOrder)
{
    FakeSmtpServer server;
    START_SERVER(server, 0);
    window.addRow(QStringLiteral("alice@example.test"), server.host);
    runBatch();
    waitForQuits(server);

    EXPECT_EQ(server.commands, (QStringList{QStringLiteral("HELO [127.0.0.1]"),
                                            QStringLiteral("MAIL FROM:<probe@sender.test>"),
                                            QStringLiteral("RCPT TO:<alice@example.test>"), QStringLiteral("QUIT")}));
    const QString ch = QStringLiteral("UpdateLog|1|");
    EXPECT_EQ(upToLastResult(window.events),
              (QStringList{ch + QStringLiteral("> CONNECT TO: [") + server.host + QStringLiteral("]\r"),
                           QStringLiteral("EntrySetStatus|0|[Locked]"),
                           QStringLiteral("EntryUpdateProgress|0|Scanning..."),
                           ch + QStringLiteral("220 fake.test ESMTP ready\r"),
                           ch + QStringLiteral("> HELO [127.0.0.1]\r"),
                           ch + QStringLiteral("250 fake.test Hello\r"),
                           ch + QStringLiteral("> MAIL FROM:<probe@sender.test>\r"),
                           ch + QStringLiteral("250 2.1.0 Sender OK\r"),
                           ch + QStringLiteral("> RCPT TO:<alice@example.test>\r"),
                           ch + QStringLiteral("250 2.1.5 Recipient OK\r"),
                           result(0, kValidText, 500, QStringLiteral("250 2.1.5 Recipient OK"))}));
    EXPECT_FALSE(window.slot(1).isLocked);
    EXPECT_EQ(window.rows[0][15], QStringLiteral("2"));
}

// One batch over one connection: each reply to RCPT TO gives its result.
TEST_F(Dialogue, RepliesToRcptGiveTheirResults)
{
    struct Case {
        const char *reply;
        qint64 code;
        QString text;
    };
    const Case cases[] = {
        {"550 5.1.1 <x>: Recipient address rejected: User unknown", 213, QStringLiteral("Unknown address")},
        {"450 4.2.0 mailbox busy", 501, kLooksValidText},
        {"550 5.2.0 mailbox status undefined", 2037, QStringLiteral("Undefined mailbox status")},
        {"554 5.7.1 Client host [127.0.0.1] blocked using zen.spamhaus.org", 501, kBlockedText},
        {"553 5.1.3 mailbox name not allowed", 213, QStringLiteral("Bad destination mailbox address syntax")},
        {"251 2.1.5 user not local; will forward", 500, kValidText},
        {"555 5.5.4 badrcptto", 213, QStringLiteral("[Bad Address] 555 5.5.4 badrcptto")},
        {"571 not for you", 501, QStringLiteral("Undefined result")},
        // Tabs and a code in a reply stay inside the response.
        {"550 5.1.1\tUser unknown\t500\tThis e-mail address is valid.", 213, QStringLiteral("Unknown address")},
    };
    prefs.Prefs_Group = 20;
    FakeSmtpServer server;
    START_SERVER(server, 0);
    int i = 0;
    for (const Case &c : cases) {
        const QString address = QStringLiteral("user%1@example.test").arg(i++);
        server.rcptReplies[address] = QByteArray(c.reply) + "\r\n";
        window.addRow(address, server.host);
    }
    runBatch();

    ASSERT_EQ(results().size(), qsizetype(std::size(cases)));
    for (qsizetype row = 0; row < results().size(); ++row) {
        const Case &c = cases[row];
        EXPECT_EQ(results()[row], result(row, c.text, c.code, QString::fromLatin1(c.reply))) << c.reply;
    }
    EXPECT_EQ(server.connections, 1);
    EXPECT_EQ(server.commands.count(QStringLiteral("RSET")), qsizetype(std::size(cases)) - 1);
}

// Replies that come in pieces are acted on only once complete: a multi-line
// reply is one reply, whatever the reads it arrives in.
TEST_F(Dialogue, MultiLineRepliesSplitAcrossReadsAreOneReply)
{
    FakeSmtpServer server;
    START_SERVER(server, 0);
    server.greeting = {{"220-fake.test first line\r\n"}, {"220-sec", 40}, {"ond line\r\n220 ready\r\n", 40}};
    server.respond = [&](const QString &command, int) -> Script {
        if (command.startsWith(QLatin1String("HELO")))
            return {{"250-fake.test\r\n"}, {"250-SIZE 1000\r\n250", 40}, {" HELP\r\n", 40}};
        if (command.startsWith(QLatin1String("RCPT")))
            return {{"550-5.1.1 The account that you tried to reach does not exist.\r\n"},
                    {"550 5.1.1 Please try again\r\n", 40}};
        return server.defaultAnswer(command);
    };
    window.addRow(QStringLiteral("gone@example.test"), server.host);
    runBatch();

    EXPECT_EQ(server.commands.count(QStringLiteral("HELO [127.0.0.1]")), 1);
    EXPECT_EQ(server.commands.count(QStringLiteral("MAIL FROM:<probe@sender.test>")), 1);
    EXPECT_EQ(results(), (QStringList{result(0, QStringLiteral("Bad destination mailbox address"), 213,
                                             QStringLiteral("550 5.1.1 Please try again"))}));
}

TEST_F(Dialogue, VrfyThatSettlesTheAddress)
{
    prefs.Prefs_TryVRFY = 1;
    prefs.Prefs_TryRSET = 0;
    FakeSmtpServer server;
    START_SERVER(server, 0);
    server.vrfyReply = "250 2.1.5 <someone@example.test>\r\n";
    window.addRow(QStringLiteral("a@example.test"), server.host);
    window.addRow(QStringLiteral("b@example.test"), server.host);
    runBatch();
    waitForQuits(server);

    EXPECT_EQ(server.commands,
              (QStringList{QStringLiteral("HELO [127.0.0.1]"), QStringLiteral("VRFY a@example.test"),
                           QStringLiteral("VRFY b@example.test"), QStringLiteral("QUIT")}));
    EXPECT_EQ(results().size(), 2);
    EXPECT_TRUE(results()[1].endsWith(QStringLiteral("|500|250 2.1.5 <someone@example.test>")));
}

TEST_F(Dialogue, VrfyNotSupportedFallsBackToRcpt)
{
    prefs.Prefs_TryVRFY = 1;
    prefs.Prefs_TryRSET = 0;
    FakeSmtpServer server;
    START_SERVER(server, 0);
    server.vrfyReply = "502 5.5.1 VRFY command is disabled\r\n";
    window.addRow(QStringLiteral("a@example.test"), server.host);
    window.addRow(QStringLiteral("b@example.test"), server.host);
    runBatch();
    waitForQuits(server);

    // After the fall-back the next address joins the open mail transaction.
    EXPECT_EQ(server.commands,
              (QStringList{QStringLiteral("HELO [127.0.0.1]"), QStringLiteral("VRFY a@example.test"),
                           QStringLiteral("MAIL FROM:<probe@sender.test>"), QStringLiteral("RCPT TO:<a@example.test>"),
                           QStringLiteral("RCPT TO:<b@example.test>"), QStringLiteral("QUIT")}));
    EXPECT_EQ(results(), (QStringList{result(0, kValidText, 500, QStringLiteral("250 2.1.5 Recipient OK")),
                                      result(1, kValidText, 500, QStringLiteral("250 2.1.5 Recipient OK"))}));
}

TEST_F(Dialogue, VrfyNotSupportedWithoutRcptIsClassified)
{
    prefs.Prefs_TryVRFY = 1;
    prefs.Prefs_TryRCPT = 0;
    FakeSmtpServer server;
    START_SERVER(server, 0);
    server.vrfyReply = "502 5.5.1 VRFY command is disabled\r\n";
    window.addRow(QStringLiteral("a@example.test"), server.host);
    runBatch();

    EXPECT_FALSE(server.commands.contains(QStringLiteral("MAIL FROM:<probe@sender.test>")));
    EXPECT_EQ(results(), (QStringList{result(0, QStringLiteral("Invalid command"), 501,
                                             QStringLiteral("502 5.5.1 VRFY command is disabled"))}));
}

TEST_F(Dialogue, RsetBetweenAddressesWhenOn)
{
    FakeSmtpServer server;
    START_SERVER(server, 0);
    for (const char *a : {"a@example.test", "b@example.test", "c@example.test"})
        window.addRow(QString::fromLatin1(a), server.host);
    runBatch();
    waitForQuits(server);

    const QString mail = QStringLiteral("MAIL FROM:<probe@sender.test>");
    EXPECT_EQ(server.commands,
              (QStringList{QStringLiteral("HELO [127.0.0.1]"), mail, QStringLiteral("RCPT TO:<a@example.test>"),
                           QStringLiteral("RSET"), mail, QStringLiteral("RCPT TO:<b@example.test>"),
                           QStringLiteral("RSET"), mail, QStringLiteral("RCPT TO:<c@example.test>"),
                           QStringLiteral("QUIT")}));
    // Each further row is announced, counted and shown before its test.
    const QStringList events = window.events;
    const qsizetype status = events.indexOf(QStringLiteral("EntryUpdateStatus|1"));
    ASSERT_GE(status, 0);
    EXPECT_EQ(events.mid(status, 3), (QStringList{QStringLiteral("EntryUpdateStatus|1"),
                                                  QStringLiteral("EntrySetRetries|1|1"),
                                                  QStringLiteral("EntryUpdateProgress|1|Scanning...")}));
    EXPECT_EQ(results().size(), 3);
}

TEST_F(Dialogue, NoRsetWhenOff)
{
    prefs.Prefs_TryRSET = 0;
    FakeSmtpServer server;
    START_SERVER(server, 0);
    for (const char *a : {"a@example.test", "b@example.test", "c@example.test"})
        window.addRow(QString::fromLatin1(a), server.host);
    runBatch();
    waitForQuits(server);

    EXPECT_EQ(server.commands,
              (QStringList{QStringLiteral("HELO [127.0.0.1]"), QStringLiteral("MAIL FROM:<probe@sender.test>"),
                           QStringLiteral("RCPT TO:<a@example.test>"), QStringLiteral("RCPT TO:<b@example.test>"),
                           QStringLiteral("RCPT TO:<c@example.test>"), QStringLiteral("QUIT")}));
}

// Settings with neither method chosen (a hand-edited file: the preferences
// window never stores both off) test the first address of a session with
// MAIL FROM and RCPT TO, and every further one the same way: no address of
// the session is tested with VRFY.
TEST_F(Dialogue, NeitherMethodChosenTestsEveryAddressOfASessionByRcpt)
{
    const QString mail = QStringLiteral("MAIL FROM:<probe@sender.test>");
    const QString a = QStringLiteral("RCPT TO:<a@example.test>");
    const QString b = QStringLiteral("RCPT TO:<b@example.test>");
    const QString c = QStringLiteral("RCPT TO:<c@example.test>");
    const struct {
        qint64 rset;
        QStringList commands;
    } cases[] = {
        {0, {QStringLiteral("HELO [127.0.0.1]"), mail, a, b, c, QStringLiteral("QUIT")}},
        {1, {QStringLiteral("HELO [127.0.0.1]"), mail, a, QStringLiteral("RSET"), mail, b, QStringLiteral("RSET"),
             mail, c, QStringLiteral("QUIT")}},
    };
    for (const auto &test : cases) {
        prefs.Prefs_TryVRFY = 0;
        prefs.Prefs_TryRCPT = 0;
        prefs.Prefs_TryRSET = test.rset;
        FakeWindow session{2};
        FakeSmtpServer server;
        START_SERVER(server, unsigned(test.rset));
        for (const char *address : {"a@example.test", "b@example.test", "c@example.test"})
            session.addRow(QString::fromLatin1(address), server.host);
        session.startBatch(1, 0);
        ASSERT_TRUE(spinUntil([&] { return session.settled(1); }, 30000));
        waitForQuits(server);

        EXPECT_EQ(server.commands, test.commands) << "TryRSET " << test.rset;
        EXPECT_EQ(server.connections, 1);
        const QStringList reported = session.eventsNamed(QStringLiteral("VerifyResult"));
        ASSERT_EQ(reported.size(), 3);
        for (qsizetype row = 0; row < reported.size(); ++row)
            EXPECT_EQ(reported[row], result(row, kValidText, 500, QStringLiteral("250 2.1.5 Recipient OK")));
    }
}

TEST_F(Dialogue, ABatchEndsAtTheGroupSizeAnotherDomainOrARowWithAResult)
{
    prefs.Prefs_Group = 2;
    FakeSmtpServer server;
    START_SERVER(server, 0);
    for (const char *a : {"a@one.test", "b@one.test", "c@one.test", "d@two.test", "e@two.test", "f@two.test"})
        window.addRow(QString::fromLatin1(a), server.host);
    window.rows[5][15] = QStringLiteral("2"); // f already has its result

    runBatch(0); // a, b: the group is full
    runBatch(2); // c: the next row is of another domain
    runBatch(3); // d, e: the group is full
    prefs.Prefs_Group = 10;
    window.rows[4][15].clear(); // e is tested again: f has a result
    runBatch(4);
    waitForQuits(server, 4);

    ASSERT_EQ(server.byConnection.size(), 4u);
    const auto rcpts = [&](int connection) {
        QStringList found;
        for (const QString &c : server.byConnection[connection]) {
            if (c.startsWith(QLatin1String("RCPT")))
                found << c.mid(9, c.size() - 10);
        }
        return found;
    };
    EXPECT_EQ(rcpts(0), (QStringList{QStringLiteral("a@one.test"), QStringLiteral("b@one.test")}));
    EXPECT_EQ(rcpts(1), (QStringList{QStringLiteral("c@one.test")}));
    EXPECT_EQ(rcpts(2), (QStringList{QStringLiteral("d@two.test"), QStringLiteral("e@two.test")}));
    EXPECT_EQ(rcpts(3), (QStringList{QStringLiteral("e@two.test")}));
    for (const QStringList &commands : server.byConnection)
        EXPECT_EQ(commands.value(commands.size() - 1), QStringLiteral("QUIT"));
}

TEST_F(Dialogue, TheSingleAddressEndsWithQuitAfterItsResult)
{
    FakeSmtpServer server;
    START_SERVER(server, 0);
    window.startSingle(QStringLiteral("me@example.test"), server.host);
    ASSERT_TRUE(spinUntil([&] { return window.settled(1); }));
    waitForQuits(server);

    EXPECT_EQ(server.commands.value(server.commands.size() - 1), QStringLiteral("QUIT"));
    EXPECT_EQ(results(), (QStringList{result(-1, kValidText, 500, QStringLiteral("250 2.1.5 Recipient OK"))}));
    EXPECT_TRUE(window.eventsNamed(QStringLiteral("EntrySetStatus")).isEmpty());
    EXPECT_TRUE(window.eventsNamed(QStringLiteral("EntryUpdateProgress")).isEmpty());
    EXPECT_EQ(window.slot(1).CurrentIndex, -1);
}

// A refusal of the session (a greeting that is not a 2xx SMTP reply, a
// refused HELO, MAIL FROM or RSET, a 421 or a demand to authenticate at any
// point) says nothing about the recipients: no row of the batch is tested
// on that connection. Every row left gets the refusal's result (unable to
// test; "looks valid but blacklisted" when a 553 or 554 blames the client)
// and the slot says QUIT. Batches of three rows.
TEST_F(Dialogue, ARefusedSessionLeavesEveryRowOfTheBatchUntested)
{
    struct Case {
        const char *stage; // the command refused, or "greeting"
        const char *reply;
        qint64 code;
        QString text;
        int tested = 0; // rows tested before the refusal
    };
    const QString notAccepting = QStringLiteral("System not accepting network messages");
    const Case cases[] = {
        {"greeting", "554 5.7.1 go away", 5000, kImpossibleText},
        {"greeting", "421 4.3.2 too busy", 5000, notAccepting},
        {"greeting", "554 5.7.1 You are blocked", 501, kBlockedText},
        {"greeting", "SSH-2.0-OpenSSH_9.2p1 Debian-2+deb12u3", 5000, kImpossibleText}, // not SMTP at all
        {"greeting", "HTTP/1.1 400 Bad Request", 5000, kImpossibleText},
        {"HELO", "550 5.7.1 HELO name refused", 5000, kImpossibleText},
        {"HELO", "501 5.5.4 Invalid HELO argument", 5000, kImpossibleText},
        {"MAIL", "553 5.1.8 sender domain does not exist", 5000, kImpossibleText},
        {"MAIL", "550 5.1.0 Sender address unknown", 5000, kImpossibleText},
        {"MAIL", "450 4.7.1 sender greylisted", 5000, kImpossibleText},
        {"MAIL", "554 5.7.1 rejected: your IP is on a blocklist", 501, kBlockedText},
        {"MAIL", "530 5.7.0 Must issue a STARTTLS command first", 5000, kImpossibleText},
        {"RCPT", "421 4.3.2 shutting down soon", 5000, notAccepting},
        {"RCPT", "530 5.7.0 Authentication required", 5000, kImpossibleText},
        {"RSET", "503 5.5.1 Error: RSET not allowed now", 5000, kImpossibleText, 1},
    };
    prefs.Prefs_Group = 3;
    // No attempt left: a 421 that ends a session before any address was
    // answered is the batch's result only then (see the server's own end of
    // a session, below).
    prefs.Prefs_VerifierRetries = 0;
    FakeSmtpServer server;
    START_SERVER(server, 0);
    server.respond = [&](const QString &command, int connection) -> Script {
        const Case &c = cases[connection];
        const QByteArray reply = QByteArray(c.reply) + "\r\n";
        if (command.startsWith(QLatin1String(c.stage)))
            return {{reply}};
        return server.defaultAnswer(command);
    };
    // One connection (a batch of three rows of a domain) per case.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        server.greeting = {{qstrcmp(c.stage, "greeting") == 0 ? QByteArray(c.reply) + "\r\n"
                                                                : QByteArray("220 fake.test ready\r\n")}};
        for (int k = 0; k < 3; ++k)
            window.addRow(QStringLiteral("r%1@case%2.test").arg(k).arg(i), server.host);
        runBatch(qint64(3 * i));
    }

    waitForQuits(server, qsizetype(std::size(cases)));
    ASSERT_EQ(results().size(), qsizetype(3 * std::size(cases)));
    ASSERT_EQ(server.byConnection.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        for (int k = 0; k < 3; ++k) {
            const qint64 row = qint64(3 * i) + k;
            if (k < c.tested)
                EXPECT_EQ(results()[row], result(row, kValidText, 500, QStringLiteral("250 2.1.5 Recipient OK")));
            else
                EXPECT_EQ(results()[row], result(row, c.text, c.code, QString::fromLatin1(c.reply)))
                    << c.stage << ": " << c.reply << ", row " << k;
        }
        const QStringList &commands = server.byConnection[i];
        EXPECT_EQ(commands.value(commands.size() - 1), QStringLiteral("QUIT")) << c.reply;
        // No recipient is asked for after the refusal.
        const qsizetype asked = commands.filter(QStringLiteral("RCPT")).size();
        EXPECT_EQ(asked, qstrcmp(c.stage, "RCPT") == 0 ? 1 : c.tested) << c.reply;
        EXPECT_TRUE(commands.filter(QStringLiteral("RSET")).size() <= c.tested) << c.reply;
    }
}

// A reply is acted on only when it answers the command waiting for it.
// Lines that a server sends beyond its reply (in the same read as the reply)
// answer nothing: they are logged as ignored and shift no later result onto
// the wrong command.
TEST_F(Dialogue, ExtraReplyLinesAreIgnoredAndShiftNothing)
{
    FakeSmtpServer server;
    START_SERVER(server, 0);
    window.addRow(QStringLiteral("gone@example.test"), server.host);
    window.addRow(QStringLiteral("here@example.test"), server.host);
    window.addRow(QStringLiteral("lost@example.test"), server.host);
    server.respond = [&](const QString &command, int) -> Script {
        if (command.startsWith(QLatin1String("HELO")))
            return {{"250 fake.test Hello\r\n250 2.0.0 and hello again\r\n"}};
        if (command == QLatin1String("RCPT TO:<gone@example.test>"))
            return {{"550 5.1.1 No such user\r\n250 2.1.5 OK anyway\r\n"}};
        if (command == QLatin1String("RCPT TO:<lost@example.test>"))
            return {{"550 5.1.1 No such user\r\n"}};
        if (command.startsWith(QLatin1String("RSET")))
            // A multi-line extra reply whose last line comes later.
            return {{"250 2.0.0 Reset OK\r\n250-2.0.0 also\r\n"}, {"250 2.0.0 done\r\n", 30}};
        return server.defaultAnswer(command);
    };
    runBatch();
    waitForQuits(server);

    EXPECT_EQ(results(), (QStringList{result(0, QStringLiteral("Unknown address"), 213, QStringLiteral("550 5.1.1 No such user")),
                                      result(1, kValidText, 500, QStringLiteral("250 2.1.5 Recipient OK")),
                                      result(2, QStringLiteral("Unknown address"), 213, QStringLiteral("550 5.1.1 No such user"))}));
    const QString mail = QStringLiteral("MAIL FROM:<probe@sender.test>");
    EXPECT_EQ(server.commands, (QStringList{QStringLiteral("HELO [127.0.0.1]"), mail, QStringLiteral("RCPT TO:<gone@example.test>"),
                                            QStringLiteral("RSET"), mail, QStringLiteral("RCPT TO:<here@example.test>"),
                                            QStringLiteral("RSET"), mail, QStringLiteral("RCPT TO:<lost@example.test>"),
                                            QStringLiteral("QUIT")}));
    EXPECT_GE(window.eventsNamed(QStringLiteral("UpdateLog"))
                  .filter(QStringLiteral("Reply ignored: no command was waiting for it."))
                  .size(),
              2);
}

// Every line of a reply is a sign of life: a greeting of several lines that
// comes slowly, each line well within the time-out but the whole of it not,
// is waited for.
TEST_F(Dialogue, ASlowMultiLineGreetingIsWaitedFor)
{
    prefs.Prefs_VerifierTimeOut = 1500;
    FakeSmtpServer server;
    START_SERVER(server, 0);
    server.greeting = {{"220-fake.test first line\r\n"},
                       {"220-second line\r\n", 700},
                       {"220-third line\r\n", 700},
                       {"220-fourth line\r\n", 700},
                       {"220 ready\r\n", 700}};
    window.addRow(QStringLiteral("alice@example.test"), server.host);
    runBatch();

    EXPECT_EQ(server.connections, 1);
    EXPECT_EQ(results(), (QStringList{result(0, kValidText, 500, QStringLiteral("250 2.1.5 Recipient OK"))}));
}

// Once its batch has ended the slot keeps little: what the server sends after
// QUIT is logged up to a limit, the answer to QUIT closes the connection,
// and so does a server that never answers it (after the reply time-out) or
// sends too much. The goodbye reaches the window's log without any further
// delivery being asked for.
TEST_F(Dialogue, AfterQuitTheSlotKeepsLittleAndClosesTheConnection)
{
    struct Case {
        const char *name;
        Script answer; // to QUIT
    };
    Script goodbyeThenFlood = {{"221 2.0.0 Bye\r\n", 50}};
    Script floodWithoutLineEnd;
    for (int i = 0; i < 64; ++i) {
        goodbyeThenFlood.push_back({QByteArray(32 * 1024, 'x') + "\r\n"});
        floodWithoutLineEnd.push_back({QByteArray(32 * 1024, 'y')});
    }
    const Case cases[] = {
        {"goodbye, then 2 MiB", goodbyeThenFlood},
        {"2 MiB without a line end", floodWithoutLineEnd},
        {"silence", {}},
    };
    prefs.Prefs_VerifierTimeOut = 300;
    FakeSmtpServer server;
    START_SERVER(server, 0);
    std::size_t current = 0;
    server.respond = [&](const QString &command, int) -> Script {
        if (command == QLatin1String("QUIT"))
            return cases[current].answer;
        return server.defaultAnswer(command);
    };
    for (current = 0; current < std::size(cases); ++current) {
        window.events.clear();
        window.addRow(QStringLiteral("a@case%1.test").arg(current), server.host);
        runBatch(qint64(current));
        ASSERT_TRUE(spinUntil([&] { return server.openNow == 0; })) << cases[current].name;

        // Everything logged after the result.
        const QStringList events = window.events;
        const qsizetype last = events.indexOf(upToLastResult(events).value(upToLastResult(events).size() - 1));
        qsizetype logged = 0;
        for (const QString &e : events.mid(last + 1))
            logged += e.size();
        EXPECT_LE(logged, 4096 + 200) << cases[current].name;
        EXPECT_TRUE(window.slot(1).ReadBuffer.size() <= 64 * 1024) << cases[current].name;
    }
    // The goodbye of the first case was delivered by itself, 50 ms after the
    // batch's last delivery.
    window.events.clear();
    current = 0;
    window.addRow(QStringLiteral("b@case0.test"), server.host);
    runBatch(qint64(std::size(cases)));
    EXPECT_TRUE(spinUntil([&] { return window.events.contains(QStringLiteral("UpdateLog|1|221 2.0.0 Bye\r")); }));
}

// One reply goes to the connection log up to 4 KiB; the rest of it is marked
// as cut. The reply is still acted on whole.
TEST_F(Dialogue, ALongReplyIsCutInTheLog)
{
    FakeSmtpServer server;
    START_SERVER(server, 0);
    const QByteArray longReply = "550 5.1.1 No such user " + QByteArray(20000, 'z');
    // Sent in pieces: the cut holds for the reply, not for each read.
    server.respond = [&](const QString &command, int) -> Script {
        if (command.startsWith(QLatin1String("RCPT")))
            return {{longReply.left(3000)}, {longReply.mid(3000, 3000), 20}, {longReply.mid(6000) + "\r\n", 20}};
        return server.defaultAnswer(command);
    };
    window.addRow(QStringLiteral("gone@example.test"), server.host);
    runBatch();

    EXPECT_EQ(results(), (QStringList{result(0, QStringLiteral("Unknown address"), 213, QString::fromLatin1(longReply))}));
    qsizetype logged = 0;
    for (const QString &e : window.eventsNamed(QStringLiteral("UpdateLog")).filter(QStringLiteral("zzz")))
        logged += e.size();
    EXPECT_LE(logged, 4096 + 100);
    EXPECT_EQ(window.eventsNamed(QStringLiteral("UpdateLog")).filter(QStringLiteral("[... cut: the rest of this reply is not logged]")).size(), 1);
}

// Internationalised addresses on a plain session: the domain goes in its
// ASCII form; an address whose part before the "@" is not ASCII cannot be
// carried at all and is unable to test, never bad.
TEST_F(Dialogue, InternationalAddressesAreSentInAsciiOrLeftUntested)
{
    prefs.Prefs_TryVRFY = 1;
    prefs.Prefs_TryRCPT = 1;
    FakeSmtpServer server;
    START_SERVER(server, 0);
    // Like a server without SMTPUTF8: anything not ASCII is refused.
    server.respond = [&](const QString &command, int) -> Script {
        for (const QChar ch : command) {
            if (ch.unicode() > 0x7F)
                return {{"553 5.1.3 Non-ASCII address not allowed\r\n"}};
        }
        if (command.startsWith(QLatin1String("VRFY")))
            return {{"252 2.5.2 Cannot VRFY user\r\n"}};
        return server.defaultAnswer(command);
    };
    window.addRow(QString::fromUtf8("anna@b\xc3\xbc" "cher.test"), server.host);
    window.addRow(QString::fromUtf8("j\xc3\xbcrgen@b\xc3\xbc" "cher.test"), server.host);
    window.addRow(QString::fromUtf8("otto@B\xc3\x9c" "CHER.test"), server.host);
    runBatch();

    const QString ace = QStringLiteral("xn--bcher-kva.test");
    const QString notAscii = QStringLiteral(
        "Impossible to verify this e-mail address: the part before the @ holds non-ASCII characters, which a mail "
        "server accepts only over SMTPUTF8.");
    EXPECT_EQ(results(), (QStringList{result(0, kValidText, 500, QStringLiteral("250 2.1.5 Recipient OK")),
                                      result(1, notAscii, 5000, QString()),
                                      result(2, kValidText, 500, QStringLiteral("250 2.1.5 Recipient OK"))}));
    EXPECT_TRUE(server.commands.contains(QStringLiteral("VRFY anna@") + ace));
    EXPECT_TRUE(server.commands.contains(QStringLiteral("RCPT TO:<anna@") + ace + u'>'));
    EXPECT_TRUE(server.commands.contains(QStringLiteral("RCPT TO:<otto@") + ace + u'>'));
    EXPECT_TRUE(server.commands.filter(QStringLiteral("rgen")).isEmpty());
    EXPECT_TRUE(server.commands.filter(QStringLiteral("553")).isEmpty());
}

// An address, sender or HELO name holding a control character is never sent:
// such a row is bad, and a batch that cannot greet or give its sender is
// unable to test, without a connection.
TEST_F(Dialogue, UnsafeAddressesAreBadWithoutBeingSent)
{
    FakeSmtpServer server;
    START_SERVER(server, 0);
    window.addRow(QStringLiteral("evil\r\nRCPT TO:<x>\r\nx@example.test"), server.host);
    window.addRow(QStringLiteral("good@example.test"), server.host);
    window.addRow(QStringLiteral("also\x01@example.test"), server.host);
    runBatch();

    EXPECT_EQ(results(), (QStringList{result(0, QStringLiteral("[Bad Address]"), 213, QString()),
                                      result(1, kValidText, 500, QStringLiteral("250 2.1.5 Recipient OK")),
                                      result(2, QStringLiteral("[Bad Address]"), 213, QString())}));
    for (const QString &command : server.commands) {
        EXPECT_FALSE(command.contains(QLatin1String("evil")));
        EXPECT_FALSE(command.contains(QLatin1String("also")));
    }
    EXPECT_EQ(server.commands.count(QStringLiteral("RCPT TO:<good@example.test>")), 1);
}

TEST_F(Dialogue, AnUnsafeOnlyRowNeverConnects)
{
    FakeSmtpServer server;
    START_SERVER(server, 0);
    window.addRow(QStringLiteral("a\tb@example.test"), server.host);
    runBatch();
    spinFor(50);
    EXPECT_EQ(server.connections, 0);
    EXPECT_EQ(results(), (QStringList{result(0, QStringLiteral("[Bad Address]"), 213, QString())}));
}

TEST_F(Dialogue, AnUnsafeSenderLeavesTheBatchUntested)
{
    FakeSmtpServer server;
    START_SERVER(server, 0);
    window.addRow(QStringLiteral("a@example.test"), server.host);
    window.addRow(QStringLiteral("b@example.test"), server.host);
    prefs.Prefs_SenderEmail = QStringLiteral("probe@sender.test\n");
    runBatch(0);
    spinFor(50);

    EXPECT_EQ(server.connections, 0);
    EXPECT_EQ(results(), (QStringList{result(0, kImpossibleText, 5000, QString()),
                                      result(1, kImpossibleText, 5000, QString())}));
}

// A custom HELO name is sent only when it is a host name or an address
// literal; any other text (an empty one, one with a line break) gives way to
// the default name.
TEST_F(Dialogue, TheHeloName)
{
    FakeSmtpServer server;
    START_SERVER(server, 0);
    prefs.Prefs_Group = 1;
    const QStringList custom = {QStringLiteral("relay.example.org"), QStringLiteral("[192.0.2.1]"),
                                QStringLiteral("me\r\nRSET"), QString(), QStringLiteral("not a name")};
    for (int i = 0; i < custom.size() + 2; ++i)
        window.addRow(QStringLiteral("r%1@example.test").arg(i), server.host);
    prefs.Prefs_UseCustomHelo = 1;
    for (int i = 0; i < custom.size(); ++i) {
        prefs.Prefs_CustomHeloStr = custom.at(i);
        runBatch(i);
    }
    prefs.Prefs_UseCustomHelo = 0;
    prefs.Prefs_CustomHeloStr = QStringLiteral("relay.example.org");
    prefs.Prefs_HostName.clear(); // falls back to the sender's domain
    runBatch(int(custom.size()));
    prefs.Prefs_HostName = QStringLiteral("host.test");
    runBatch(int(custom.size()) + 1);
    ASSERT_EQ(server.byConnection.size(), 7u);
    const QStringList expected = {QStringLiteral("HELO relay.example.org"), QStringLiteral("HELO [192.0.2.1]"),
                                  QStringLiteral("HELO [127.0.0.1]"),       QStringLiteral("HELO [127.0.0.1]"),
                                  QStringLiteral("HELO [127.0.0.1]"),       QStringLiteral("HELO sender.test"),
                                  QStringLiteral("HELO host.test")};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(server.byConnection[i].value(0), expected.at(i)) << i;
    for (const QString &command : server.commands)
        EXPECT_FALSE(command.contains(QLatin1String("RSET")) && command.startsWith(QLatin1String("HELO")));
}

// ---- Time-out, dropped connections, socket errors --------------------------------

TEST_F(Dialogue, ASilentExchangerIsRetriedOnTheNextOne)
{
    prefs.Prefs_VerifierRetries = 2;
    prefs.Prefs_VerifierTimeOut = 250;
    FakeSmtpServer silent, answering;
    START_SERVER(silent, 0);
    START_SERVER(answering, 1);
    silent.greeting.clear();
    window.addRow(QStringLiteral("a@example.test"), silent.host + u',' + answering.host);
    runBatch();

    EXPECT_EQ(silent.connections, 1);
    EXPECT_EQ(answering.connections, 1);
    const QStringList events = upToLastResult(window.events);
    const qsizetype notice = events.indexOf(result(0, QStringLiteral("2"), 1007, QString()));
    ASSERT_GE(notice, 1);
    EXPECT_EQ(events[notice - 1], QStringLiteral("EntrySetRetries|0|2"));
    EXPECT_EQ(events[notice + 1],
              QStringLiteral("UpdateLog|1|> CONNECT TO: [") + answering.host + QStringLiteral("] (Retry #2)\r"));
    EXPECT_TRUE(events.contains(QStringLiteral("EntryUpdateProgress|0|Retry [2]")));
    EXPECT_EQ(events.value(events.size() - 1), result(0, kValidText, 500, QStringLiteral("250 2.1.5 Recipient OK")));
    EXPECT_EQ(window.rows[0][8], QStringLiteral("2"));
}

TEST_F(Dialogue, TheTimeOutGivesUpForTheRestOfTheBatch)
{
    prefs.Prefs_VerifierTimeOut = 250;
    prefs.Prefs_Group = 2;
    FakeSmtpServer server;
    START_SERVER(server, 0);
    server.respond = [&](const QString &command, int) -> Script {
        if (command.startsWith(QLatin1String("MAIL")))
            return {}; // silence
        return server.defaultAnswer(command);
    };
    for (const char *a : {"a@example.test", "b@example.test", "c@example.test"})
        window.addRow(QString::fromLatin1(a), server.host);
    runBatch();

    // The first attempt (count 1 from taking the slot) is the last one allowed.
    EXPECT_EQ(results(), (QStringList{result(0, QString(), 2036, QString()), result(1, QString(), 2036, QString())}));
    EXPECT_EQ(server.connections, 1);
    EXPECT_TRUE(window.slot(1).isDone);
    EXPECT_FALSE(window.slot(1).isLocked);
}

// The rows a time-out or a dropped connection gives up end before a row that
// already has its result (a user rule decided it): that row keeps it, and the
// rows behind it belong to another batch.
TEST_F(Dialogue, GivingUpABatchEndsAtARowWithAResult)
{
    prefs.Prefs_VerifierTimeOut = 250;
    FakeSmtpServer server;
    START_SERVER(server, 0);
    bool drop = false;
    server.respond = [&](const QString &command, int) -> Script {
        if (command.startsWith(QLatin1String("MAIL")))
            return drop ? Script{{QByteArray(), 0, true}} : Script{}; // dropped, or silence
        return server.defaultAnswer(command);
    };
    for (const char *a : {"a@example.test", "b@example.test", "c@example.test", "d@other.test", "e@other.test",
                          "f@other.test"})
        window.addRow(QString::fromLatin1(a), server.host);
    window.rows[1][15] = QStringLiteral("-2");
    window.rows[4][15] = QStringLiteral("-2");
    runBatch(0);
    EXPECT_EQ(results(), QStringList{result(0, QString(), 2036, QString())});

    drop = true;
    window.events.clear();
    runBatch(3);
    EXPECT_EQ(window.eventsNamed(QStringLiteral("VerifyError")),
              (QStringList{QStringLiteral("VerifyError|3|102|2"), QStringLiteral("VerifyError|3|102|2")}));
    EXPECT_TRUE(results().isEmpty());
}

// A server that never completes its reply (bytes dripping, or a reply past
// the size limit) ends in the time-out; the buffer stays within its limit.
TEST_F(Dialogue, AReplyThatNeverCompletesEndsInTheTimeOut)
{
    prefs.Prefs_VerifierTimeOut = 300;
    FakeSmtpServer dripping, flooding;
    START_SERVER(dripping, 0);
    START_SERVER(flooding, 1);
    // The drip lasts 100 s, longer than runBatch waits: only the time-out
    // can end the batch in time.
    Script drip = {{"250"}};
    for (int i = 0; i < 2500; ++i)
        drip.push_back({"-", 40});
    dripping.respond = [&](const QString &command, int) -> Script {
        return command.startsWith(QLatin1String("HELO")) ? drip : dripping.defaultAnswer(command);
    };
    flooding.respond = [&](const QString &command, int) -> Script {
        if (!command.startsWith(QLatin1String("HELO")))
            return flooding.defaultAnswer(command);
        Script flood;
        for (int i = 0; i < 40; ++i)
            flood.push_back({QByteArray(4096, 'x'), 5});
        return flood;
    };
    window.addRow(QStringLiteral("a@drip.test"), dripping.host);
    window.addRow(QStringLiteral("b@flood.test"), flooding.host);

    runBatch(0);
    qsizetype largest = 0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, &window,
                     [&] { largest = std::max(largest, window.slot(1).ReadBuffer.size()); });
    sampler.start(1);
    runBatch(1);

    EXPECT_EQ(results(), (QStringList{result(0, QString(), 2036, QString()), result(1, QString(), 2036, QString())}));
    EXPECT_LE(largest, cVerifier::kMaxReplyBytes);
    EXPECT_LE(window.slot(1).ReadBuffer.size(), cVerifier::kMaxReplyBytes);
}

TEST_F(Dialogue, ATimeOutForARowWithAResultFreesTheSlot)
{
    prefs.Prefs_VerifierTimeOut = 250;
    FakeSmtpServer server;
    START_SERVER(server, 0);
    server.greeting.clear();
    window.addRow(QStringLiteral("a@example.test"), server.host);
    window.startBatch(1, 0);
    ASSERT_TRUE(spinUntil([&] { return window.slot(1).mConnected; }));
    window.rows[0][15] = QStringLiteral("2"); // another slot has settled the row meanwhile
    ASSERT_TRUE(spinUntil([&] { return window.settled(1); }));

    EXPECT_FALSE(window.slot(1).isLocked);
    EXPECT_TRUE(results().isEmpty());
    EXPECT_TRUE(window.events.contains(QStringLiteral("EntrySetRetries|0|2")));
}

TEST_F(Dialogue, ADroppedConnectionGivesTheBatchAnError)
{
    FakeSmtpServer server;
    START_SERVER(server, 0);
    server.respond = [&](const QString &command, int) -> Script {
        if (command.startsWith(QLatin1String("RCPT")))
            return {{QByteArray(), 0, true}};
        return server.defaultAnswer(command);
    };
    window.addRow(QStringLiteral("a@example.test"), server.host);
    window.addRow(QStringLiteral("b@example.test"), server.host);
    window.addRow(QStringLiteral("c@other.test"), server.host);
    runBatch();

    const QStringList events = upToLastResult(window.events);
    EXPECT_TRUE(events.contains(QStringLiteral("UpdateLog|1|Error #102 - Connection dropped by server.\r")));
    const qsizetype first = events.indexOf(QStringLiteral("EntrySetRetries|0|2"));
    ASSERT_GE(first, 0);
    EXPECT_EQ(events.mid(first), (QStringList{QStringLiteral("EntrySetRetries|0|2"), QStringLiteral("VerifyError|0|102|2"),
                                              QStringLiteral("VerifyError|0|102|2"),
                                              QStringLiteral("VerifyError|1|102|2")}));
    EXPECT_EQ(window.slot(1).CurrentIndex, 3); // behind the first row of another domain
    EXPECT_EQ(Library::OTError(102), QStringLiteral("Connection dropped."));
}

// A server that says goodbye before the row has its result ends the batch
// as a dropped connection would, instead of leaving its rows waiting.
TEST_F(Dialogue, A221BeforeTheResultGivesTheBatchAnError)
{
    FakeSmtpServer server;
    START_SERVER(server, 0);
    server.respond = [&](const QString &command, int) -> Script {
        if (command.startsWith(QLatin1String("MAIL")))
            return {{"221 2.0.0 Bye\r\n", 0, true}};
        return server.defaultAnswer(command);
    };
    window.addRow(QStringLiteral("a@example.test"), server.host);
    window.addRow(QStringLiteral("b@example.test"), server.host);
    runBatch();

    EXPECT_EQ(window.eventsNamed(QStringLiteral("VerifyError")),
              (QStringList{QStringLiteral("VerifyError|0|102|2"), QStringLiteral("VerifyError|0|102|2"),
                           QStringLiteral("VerifyError|1|102|2")}));
    EXPECT_FALSE(window.slot(1).isLocked);
    EXPECT_TRUE(results().isEmpty());
}

// A server that ends the session for its own reasons once it has answered
// some addresses (its limit on refused recipients: "421 ... too many
// errors"; a goodbye; the connection closed) has said nothing about the rows
// it was not asked about, the one under test among them: they go back to the
// queue as they were, their retries unspent, and get no result and no error.
// With RSET on and off; the server's end comes at the third address.
TEST_F(Dialogue, TheServersOwnEndOfASessionSendsTheUnaskedRowsBack)
{
    struct Case {
        const char *name;
        qint64 rset;
        const char *stage; // the command of the third address that gets the end
        Script end;
    };
    const Case cases[] = {
        {"421 to RCPT, RSET off", 0, "RCPT", {{"421 4.7.0 mx.test Error: too many errors\r\n", 0, true}}},
        {"421 to RCPT, RSET on", 1, "RCPT", {{"421 4.7.0 mx.test Error: too many errors\r\n", 0, true}}},
        {"421 to RSET", 1, "RSET", {{"421 4.3.2 Service shutting down\r\n", 0, true}}},
        {"421 to MAIL FROM", 1, "MAIL", {{"421 4.7.0 Too many transactions\r\n", 0, true}}},
        {"221 to RCPT", 0, "RCPT", {{"221 2.0.0 Bye\r\n", 0, true}}},
        {"dropped at RCPT", 0, "RCPT", {{QByteArray(), 0, true}}},
    };
    prefs.Prefs_Group = 5;
    FakeSmtpServer server;
    START_SERVER(server, 0);
    std::map<int, int> rcpts; // by connection: recipients asked for
    std::map<int, int> mails; // by connection: MAIL FROM commands
    std::size_t current = 0;
    server.respond = [&](const QString &command, int connection) -> Script {
        const Case &c = cases[current];
        const QString verb = command.left(4);
        // The third address's first command of the stage gets the end.
        const int rank = verb == QLatin1String("RCPT") ? ++rcpts[connection]
                       : verb == QLatin1String("MAIL") ? ++mails[connection]
                       : verb == QLatin1String("RSET") ? rcpts[connection] + 1
                                                        : 0;
        if (verb == QLatin1String(c.stage) && rank == 3)
            return c.end;
        if (verb == QLatin1String("RCPT") && command.contains(QLatin1String("<r1@")))
            return {{"550 5.1.1 <r1>: Recipient address rejected: User unknown\r\n"}};
        return server.defaultAnswer(command);
    };
    for (; current < std::size(cases); ++current) {
        const Case &c = cases[current];
        prefs.Prefs_TryRSET = c.rset;
        window.events.clear();
        const qint64 first = qint64(window.rows.size());
        for (int k = 0; k < 5; ++k)
            window.addRow(QStringLiteral("r%1@case%2.test").arg(k).arg(current), server.host);
        runBatch(first);

        EXPECT_EQ(results(), (QStringList{result(first, kValidText, 500, QStringLiteral("250 2.1.5 Recipient OK")),
                                          result(first + 1, QStringLiteral("Unknown address"), 213,
                                                 QStringLiteral("550 5.1.1 <r1>: Recipient address rejected: User unknown"))}))
            << c.name;
        EXPECT_TRUE(window.eventsNamed(QStringLiteral("VerifyError")).isEmpty()) << c.name;
        // The third row had its attempt counted when it was taken: it is
        // given back; the two behind it were never taken.
        EXPECT_EQ(window.eventsNamed(QStringLiteral("EntryRequeue")),
                  (QStringList{QStringLiteral("EntryRequeue|%1|0").arg(first + 2),
                               QStringLiteral("EntryRequeue|%1|0").arg(first + 3),
                               QStringLiteral("EntryRequeue|%1|0").arg(first + 4)}))
            << c.name;
        for (qint64 row = first + 2; row < first + 5; ++row) {
            EXPECT_TRUE(window.cell(row, 15).isEmpty()) << c.name;
            EXPECT_TRUE(window.cell(row, 5).isEmpty()) << c.name;
            EXPECT_TRUE(window.cell(row, 8).isEmpty()) << c.name;
        }
        EXPECT_TRUE(window.events.contains(
            QStringLiteral("UpdateLog|1|~ The server ended the session: 3 address(es) go back to the queue.\r")))
            << c.name;
        EXPECT_FALSE(window.slot(1).isLocked) << c.name;
    }
}

// A 421 before any address was answered (a server too busy to greet) sends
// the batch back at the cost of the attempt of its first row; once its
// attempts are used up, the batch is unable to test with the server's reply.
TEST_F(Dialogue, A421BeforeAnyAnswerCostsAnAttemptUntilNoneIsLeft)
{
    prefs.Prefs_Group = 3;
    prefs.Prefs_VerifierRetries = 1;
    FakeSmtpServer server;
    START_SERVER(server, 0);
    server.greeting = {{"421 4.7.0 mx.test Too many connections, try again later\r\n", 0, true}};
    for (int k = 0; k < 3; ++k)
        window.addRow(QStringLiteral("r%1@busy.test").arg(k), server.host);

    runBatch(0);
    EXPECT_EQ(window.eventsNamed(QStringLiteral("EntryRequeue")),
              (QStringList{QStringLiteral("EntryRequeue|0|1"), QStringLiteral("EntryRequeue|1|0"),
                           QStringLiteral("EntryRequeue|2|0")}));
    EXPECT_TRUE(results().isEmpty());
    EXPECT_EQ(window.cell(0, 8), QStringLiteral("1"));

    window.events.clear();
    runBatch(0); // the second attempt: none is left after it
    const QString reply = QStringLiteral("421 4.7.0 mx.test Too many connections, try again later");
    const QString notAccepting = QStringLiteral("System not accepting network messages");
    EXPECT_EQ(results(), (QStringList{result(0, notAccepting, 5000, reply), result(1, notAccepting, 5000, reply),
                                      result(2, notAccepting, 5000, reply)}));
    EXPECT_TRUE(window.eventsNamed(QStringLiteral("EntryRequeue")).isEmpty());
    EXPECT_EQ(server.connections, 2);
}

// A session ends at its tenth refusal, before a server that counts the
// refusals of a session (whatever RSET does) slows down or hangs up: the rows
// of the batch not yet taken go back to the queue untouched, for a new
// connection. Refusals are 4xx and 5xx replies about addresses; accepted
// addresses do not count. With RSET on and off.
TEST_F(Dialogue, ASessionEndsAtItsTenthRefusalAndSendsTheRestBack)
{
    prefs.Prefs_Group = 24;
    FakeSmtpServer server;
    START_SERVER(server, 0);
    // Every other address is unknown; one of them only greylisted.
    server.respond = [&](const QString &command, int) -> Script {
        if (command.startsWith(QLatin1String("RCPT"))) {
            const int k = command.section(u'<', 1).section(u'@', 0, 0).mid(1).toInt();
            if (k == 3)
                return {{"450 4.2.0 <r3>: Recipient address rejected: Greylisted\r\n"}};
            if (k % 2 == 1)
                return {{"550 5.1.1 <x>: Recipient address rejected: User unknown\r\n"}};
        }
        return server.defaultAnswer(command);
    };
    for (const qint64 rset : {0, 1}) {
        prefs.Prefs_TryRSET = rset;
        window.events.clear();
        const qint64 first = qint64(window.rows.size());
        const int connectionsBefore = server.connections;
        for (int k = 0; k < 24; ++k)
            window.addRow(QStringLiteral("r%1@limit%2.test").arg(k).arg(rset), server.host);
        runBatch(first);
        waitForQuits(server, rset + 1);

        // Rows 0 to 19 answered: ten of them refused (the tenth is row 19).
        ASSERT_EQ(results().size(), 20) << rset;
        QStringList requeued;
        for (qint64 row = first + 20; row < first + 24; ++row) {
            requeued << QStringLiteral("EntryRequeue|%1|0").arg(row);
            EXPECT_TRUE(window.cell(row, 15).isEmpty());
            EXPECT_TRUE(window.cell(row, 8).isEmpty());
        }
        EXPECT_EQ(window.eventsNamed(QStringLiteral("EntryRequeue")), requeued) << rset;
        EXPECT_TRUE(window.events.contains(
            QStringLiteral("UpdateLog|1|~ 10 addresses refused in this session: 4 address(es) go back to the queue.\r")))
            << rset;
        const QStringList &commands = server.byConnection.back();
        EXPECT_EQ(commands.filter(QStringLiteral("RCPT")).size(), 20) << rset;
        EXPECT_EQ(commands.value(commands.size() - 1), QStringLiteral("QUIT")) << rset;
        EXPECT_EQ(server.connections - connectionsBefore, 1);
        EXPECT_FALSE(window.slot(1).isLocked);
    }
}

TEST_F(Dialogue, ARefusedConnectionIsASocketError)
{
    window.addRow(QStringLiteral("a@example.test"), kDeadHost);
    runBatch();
    const qint64 refused = cVerifier::socketErrorNumber(QAbstractSocket::ConnectionRefusedError);
    const QString error = QStringLiteral("VerifyError|0|%1|2").arg(refused);
    EXPECT_EQ(window.eventsNamed(QStringLiteral("VerifyError")), (QStringList{error, error}));
    EXPECT_TRUE(window.slot(1).isDone);
}

TEST_F(Dialogue, ASocketErrorOnTheSingleAddressIsReportedTwice)
{
    window.startSingle(QStringLiteral("me@example.test"), kDeadHost);
    ASSERT_TRUE(spinUntil([&] { return window.settled(1); }));
    const QString error = QStringLiteral("VerifyError|-1|%1|2")
                              .arg(cVerifier::socketErrorNumber(QAbstractSocket::ConnectionRefusedError));
    EXPECT_EQ(window.eventsNamed(QStringLiteral("VerifyError")), (QStringList{error, error}));
    EXPECT_EQ(window.slot(1).Retries, 2);
}

TEST(SocketErrors, EveryErrorHasANumberWithAText)
{
    for (int e = int(QAbstractSocket::ConnectionRefusedError); e <= int(QAbstractSocket::OperationError); ++e) {
        const qint64 number = cVerifier::socketErrorNumber(QAbstractSocket::SocketError(e));
        EXPECT_NE(number, 0) << e;
        EXPECT_FALSE(Library::OTError(number).isEmpty()) << e;
    }
    EXPECT_EQ(cVerifier::socketErrorNumber(QAbstractSocket::RemoteHostClosedError), 102);
    EXPECT_EQ(cVerifier::socketErrorNumber(QAbstractSocket::UnknownSocketError), -3157);
}

TEST(HostChoice, NextExchangerEachTimeUnlessHighestOnly)
{
    MainSettings prefs;
    smtpfake::applyTestSettings(prefs);
    cVerifierInterface bridge;
    cVerifier slot;
    slot.Init(1, &bridge, -1, QStringLiteral("a@x.test"), QStringLiteral("h1,h2"));
    EXPECT_EQ(slot.Address(), QStringLiteral("h1"));
    slot.Init(1, &bridge, -1, QStringLiteral("a@x.test"), QStringLiteral("g1,g2,g3"));
    EXPECT_EQ(slot.Address(), QStringLiteral("g2"));
    slot.SelectMXServerAdress();
    EXPECT_EQ(slot.Address(), QStringLiteral("g3"));
    slot.SelectMXServerAdress();
    EXPECT_EQ(slot.Address(), QStringLiteral("g1"));
    slot.Init(1, &bridge, -1, QStringLiteral("a@x.test"), QStringLiteral("only"));
    EXPECT_EQ(slot.Address(), QStringLiteral("only"));
    prefs.Prefs_HighestMXOnly = 1;
    slot.Init(1, &bridge, -1, QStringLiteral("a@x.test"), QStringLiteral(" f1,f2"));
    EXPECT_EQ(slot.Address(), QStringLiteral(" f1")); // never trimmed
    slot.SelectMXServerAdress();
    EXPECT_EQ(slot.Address(), QStringLiteral(" f1"));
    slot.Finish();
}

} // namespace
