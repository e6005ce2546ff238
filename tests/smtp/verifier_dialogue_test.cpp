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
        {"421 4.3.2 shutting down soon", 5000, QStringLiteral("System not accepting network messages")},
        {"530 5.7.0 Authentication required", 5000, kImpossibleText},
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

    EXPECT_EQ(server.commands,
              (QStringList{QStringLiteral("HELO [127.0.0.1]"), QStringLiteral("MAIL FROM:<probe@sender.test>"),
                           QStringLiteral("RCPT TO:<a@example.test>"), QStringLiteral("RCPT TO:<b@example.test>"),
                           QStringLiteral("RCPT TO:<c@example.test>"), QStringLiteral("QUIT")}));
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

    EXPECT_EQ(server.commands.value(server.commands.size() - 1), QStringLiteral("QUIT"));
    EXPECT_EQ(results(), (QStringList{result(-1, kValidText, 500, QStringLiteral("250 2.1.5 Recipient OK"))}));
    EXPECT_TRUE(window.eventsNamed(QStringLiteral("EntrySetStatus")).isEmpty());
    EXPECT_TRUE(window.eventsNamed(QStringLiteral("EntryUpdateProgress")).isEmpty());
    EXPECT_EQ(window.slot(1).CurrentIndex, -1);
}

// A refusal of the session (greeting, HELO, MAIL FROM) or a demand to
// authenticate says nothing about the recipient: unable to test. A 553 or
// 554 that blames the client stays "looks valid but blacklisted".
TEST_F(Dialogue, RefusedSessionsAreUnableToTest)
{
    struct Case {
        const char *stage; // "greeting", "HELO" or "MAIL"
        const char *reply;
        qint64 code;
        QString text;
    };
    const Case cases[] = {
        {"greeting", "554 5.7.1 go away", 5000, kImpossibleText},
        {"greeting", "421 4.3.2 too busy", 5000, QStringLiteral("System not accepting network messages")},
        {"greeting", "554 5.7.1 You are blocked", 501, kBlockedText},
        {"HELO", "550 5.7.1 HELO name refused", 5000, kImpossibleText},
        {"HELO", "501 5.5.4 Invalid HELO argument", 5000, kImpossibleText},
        {"MAIL", "553 5.1.8 sender domain does not exist", 5000, kImpossibleText},
        {"MAIL", "550 5.1.0 Sender address unknown", 5000, kImpossibleText},
        {"MAIL", "450 4.7.1 sender greylisted", 5000, kImpossibleText},
        {"MAIL", "554 5.7.1 rejected: your IP is on a blocklist", 501, kBlockedText},
        {"MAIL", "530 5.7.0 Must issue a STARTTLS command first", 5000, kImpossibleText},
    };
    prefs.Prefs_Group = 1;
    FakeSmtpServer server;
    START_SERVER(server, 0);
    server.greeting.clear();
    server.respond = [&](const QString &command, int connection) -> Script {
        const Case &c = cases[connection];
        const QByteArray reply = QByteArray(c.reply) + "\r\n";
        if (command.startsWith(QLatin1String("HELO")) && qstrcmp(c.stage, "HELO") == 0)
            return {{reply}};
        if (command.startsWith(QLatin1String("MAIL")) && qstrcmp(c.stage, "MAIL") == 0)
            return {{reply}};
        return server.defaultAnswer(command);
    };
    // One connection per case; its greeting is scripted by the case.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        server.greeting = {{qstrcmp(c.stage, "greeting") == 0 ? QByteArray(c.reply) + "\r\n"
                                                                : QByteArray("220 fake.test ready\r\n")}};
        window.addRow(QStringLiteral("x%1@example.test").arg(i), server.host);
        runBatch(qint64(i));
    }
    ASSERT_EQ(results().size(), qsizetype(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(results()[i], result(qint64(i), cases[i].text, cases[i].code, QString::fromLatin1(cases[i].reply)))
            << cases[i].stage << ": " << cases[i].reply;
    // No recipient was ever asked for.
    EXPECT_FALSE(server.commands.join(u'\n').contains(QLatin1String("RCPT")));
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
