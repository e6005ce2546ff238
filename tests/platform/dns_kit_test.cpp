/*
 * Tests DNS message parsing and the resolver kit. Captured replies, kept as hex text, are parsed
 * into a DnsReply and checked for status, response code, answer count and the MX preference and
 * name of each answer in order; damaged copies of them must parse as receive failures with no
 * answers. A silent loopback UDP server lets the tests count the datagrams the kit sends, showing
 * that names that fail the check are never sent and that an unanswered query times out after one
 * try. A dnsmasq fixture, or a skip where it cannot start, serves live records for the lookup,
 * address-clash and dead-address cases.
 */
#include "platform/dns_kit.h"

#include "support/dnsmasq_fixture.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using platform::DnsReply;
using platform::ResolverDnsKit;
using platform::ResolverSettings;

// Replies captured from dnsmasq (query ID 0x1234, type MX, class IN).
// a.test: MX 5 mx2.a.test and MX 10 mx1.a.test, owner names compressed.
const char kTwoMx[] = "1234858000010002000000000161047465737400000f0001c00c000f000100000000000e0005036d7832016104"
                      "7465737400c00c000f000100000000000e000a036d78310161047465737400";
// d.test: MX 10 "127.0.0.10" (an exchanger name made of digits).
const char kIpLiteralMx[] = "1234858000010001000000000164047465737400000f0001c00c000f000100000000000e000a0331323701"
                            "30013002313000";
// aonly.test: NOERROR without answers.
const char kNoData[] = "12348180000100000000000005616f6e6c79047465737400000f0001";
// nx.test: NXDOMAIN.
const char kNxDomain[] = "123481830001000000000000026e78047465737400000f0001";
// alias.test: CNAME a.test, then the two MX records of a.test.
const char kCnameThenMx[] = "12348580000100030000000005616c696173047465737400000f0001c00c000500010000000000080161"
                            "047465737400c028000f000100000000000e0005036d78320161047465737400c028000f0001000000"
                            "00000e000a036d78310161047465737400";

// Turns a captured hex text into the raw message bytes that parseDnsMessage and the tampering
// below work on.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

struct Mx {
    qint64 preference;
    QString name;
};

// Keeps the MX part of each answer in reply order, skipping answers without one (the CNAME), so
// the CNAME case gives two entries while its answer count is three; absent Answers, as on a
// failure, give an empty list.
std::vector<Mx> mxOf(const DnsReply &reply)
{
    std::vector<Mx> out;
    if (reply.Answers) {
        for (const auto &r : *reply.Answers) {
            if (r.MX)
                out.push_back({r.MX->preference, r.MX->name});
        }
    }
    return out;
}

// One captured reply and what parsing it must give: status, response code, header answer count and
// the MX records in the order they appear.
struct ParseCase {
    const char *name;
    QByteArray message;
    int status;
    int rcode;
    int answerCount;
    std::vector<Mx> mx;
};

TEST(DnsKitParse, CapturedRepliesReadIntoRecords)
{
    const ParseCase cases[] = {
        {"two MX", hex(kTwoMx), 0, 0, 2, {{5, "mx2.a.test"}, {10, "mx1.a.test"}}},
        {"IP-literal exchanger", hex(kIpLiteralMx), 0, 0, 1, {{10, "127.0.0.10"}}},
        {"no data", hex(kNoData), 0, 0, 0, {}},
        {"NXDOMAIN", hex(kNxDomain), 0, 3, 0, {}},
        {"CNAME then MX", hex(kCnameThenMx), 0, 0, 3, {{5, "mx2.a.test"}, {10, "mx1.a.test"}}},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.name);
        const DnsReply reply = platform::parseDnsMessage(c.message);
        EXPECT_EQ(reply.Status, c.status);
        EXPECT_EQ(reply.responseCode, c.rcode);
        EXPECT_EQ(reply.answerCount, c.answerCount);
        // Answers are present even for NOERROR without data and for NXDOMAIN; only unreadable
        // messages leave them absent, as the next test checks.
        ASSERT_TRUE(reply.Answers.has_value());
        // The parsed record list must be as long as the header's answer count, so no record is
        // dropped or read twice.
        EXPECT_EQ(reply.Answers->size(), c.answerCount);
        const std::vector<Mx> mx = mxOf(reply);
        ASSERT_EQ(mx.size(), c.mx.size());
        for (size_t i = 0; i < mx.size(); ++i) {
            EXPECT_EQ(mx[i].preference, c.mx[i].preference);
            EXPECT_EQ(mx[i].name, c.mx[i].name);
        }
    }
    // The CNAME record is an answer without an MX part, owned by the alias.
    const DnsReply alias = platform::parseDnsMessage(hex(kCnameThenMx));
    EXPECT_EQ(alias.Answers->at(0).type, platform::kDnsTypeCNAME);
    EXPECT_EQ(alias.Answers->at(0).name, QStringLiteral("alias.test"));
    EXPECT_FALSE(alias.Answers->at(0).MX.has_value());
    EXPECT_EQ(alias.Answers->at(1).name, QStringLiteral("a.test"));
}

TEST(DnsKitParse, UnreadableRepliesAreReceiveFailures)
{
    QByteArray shortMx = hex(kIpLiteralMx);
    // RDLENGTH 2: a preference without exchanger.
    const qsizetype rdlength = shortMx.indexOf(QByteArray::fromHex("000a03313237")) - 2;
    shortMx[rdlength + 1] = 2;
    shortMx.truncate(rdlength + 2 + 2);

    QByteArray loop = hex(kTwoMx);
    // The first answer's owner name points at itself.
    const qsizetype owner = loop.indexOf(QByteArray::fromHex("c00c000f"));
    loop[owner + 1] = char(owner);

    // Each damage, from no bytes at all to a pointer loop, must give kDnsReceiveFailed and leave
    // Answers absent rather than partly filled.
    const std::pair<const char *, QByteArray> cases[] = {
        {"empty", QByteArray()},
        {"header cut", hex(kTwoMx).left(8)},
        {"answer cut", hex(kTwoMx).chopped(5)},
        {"MX data too short", shortMx},
        {"compression loop", loop},
    };
    for (const auto &[name, message] : cases) {
        SCOPED_TRACE(name);
        const DnsReply reply = platform::parseDnsMessage(message);
        EXPECT_EQ(reply.Status, platform::kDnsReceiveFailed);
        EXPECT_FALSE(reply.Answers.has_value());
    }
}

// A UDP socket on loopback that receives queries and never answers.
class SilentServer {
public:
    // Binds to loopback with port 0 from the zeroed address, so the system picks a free port,
    // which getsockname then reads back.
    SilentServer()
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    ~SilentServer() { ::close(m_fd); }
    quint16 port() const { return m_port; }
    // Datagrams received so far (drained).
    int received()
    {
        // Polls with a zero wait, so it counts only datagrams already queued, each recv removing
        // one, and returns as soon as none is waiting.
        int n = 0;
        char buffer[1024];
        pollfd p{m_fd, POLLIN, 0};
        while (::poll(&p, 1, 0) == 1 && ::recv(m_fd, buffer, sizeof buffer, 0) >= 0)
            ++n;
        return n;
    }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

TEST(DnsKitResolver, NamesThatAreNoStrictHostNamesNeverLeave)
{
    SilentServer silent;
    ResolverDnsKit kit(ResolverSettings{QStringLiteral("127.0.0.1"), silent.port(), 1, 1});
    const QString names[] = {
        QString(),
        QStringLiteral(" "),
        QStringLiteral("a;touch x.test"),
        QStringLiteral("$(id).test"),
        QStringLiteral("`id`.test"),
        QStringLiteral("-x.test"),
        QStringLiteral("a b.test"),
        QStringLiteral("a\tb.test"),
        QStringLiteral("a\nb.test"),
        QStringLiteral("x\x01.test"),
        QStringLiteral("a..test"),
        QStringLiteral("a|b.test"),
    };
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const auto reply = kit.Lookup(name, platform::kDnsClassInternet, platform::kDnsTypeMX);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->Status, platform::kDnsMalformedQuery);
    }
    // No datagram arrived, so every name was turned away before any query was sent.
    EXPECT_EQ(silent.received(), 0);
}

TEST(DnsKitResolver, NoReplyWithinTheTimeOutIsATimeout)
{
    SilentServer silent;
    ResolverDnsKit kit(ResolverSettings{QStringLiteral("127.0.0.1"), silent.port(), 1, 1});
    QElapsedTimer clock;
    clock.start();
    const auto reply = kit.Lookup(QStringLiteral("a.test"), platform::kDnsClassInternet, platform::kDnsTypeMX);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->Status, platform::kDnsTimeout);
    EXPECT_FALSE(reply->Answers.has_value());
    // It waited for the reply, and made one try only (the settings' one
    // round): a busy machine may make it later, never earlier.
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_EQ(silent.received(), 1);
}

TEST(DnsKitResolver, AServerAddressThatIsNoIPv4AddressIsABadHandle)
{
    // Each text is not four decimal parts of 0 to 255, or has something after them, so the kit
    // must refuse the server before any lookup, with the other settings left at their defaults.
    for (const char *server : {"a.b.c.d", "1.2.3", "256.1.1.1", "1.2.3.4;x"}) {
        ResolverDnsKit kit(ResolverSettings{QString::fromLatin1(server)});
        const auto reply = kit.Lookup(QStringLiteral("a.test"), platform::kDnsClassInternet, platform::kDnsTypeMX);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->Status, platform::kDnsBadHandle) << server;
    }
}

class DnsKitServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests below expect exactly these records: two MX for a.test, an exchanger written as
        // an address, a punycode domain, an alias and a name with only an A record.
        START_DNSMASQ_OR_SKIP(m_server, (QStringList{
                                             QStringLiteral("--mx-host=a.test,mx1.a.test,10"),
                                             QStringLiteral("--mx-host=a.test,mx2.a.test,5"),
                                             QStringLiteral("--mx-host=d.test,127.0.0.10,10"),
                                             QStringLiteral("--mx-host=xn--bcher-kva.test,mx.b.test,1"),
                                             QStringLiteral("--cname=alias.test,a.test"),
                                             QStringLiteral("--host-record=aonly.test,127.0.0.7"),
                                         }));
    }

    // A new kit for each lookup, pointed at the fixture's address on port 53.
    std::optional<DnsReply> lookup(const QString &name)
    {
        ResolverDnsKit kit(ResolverSettings{m_server.address(), 53, 1, 2});
        return kit.Lookup(name, platform::kDnsClassInternet, platform::kDnsTypeMX);
    }

    testenv::DnsmasqServer m_server;
};

TEST_F(DnsKitServer, QueriesTheServerItIsPointedAt)
{
    struct Case {
        const char *name;
        int rcode;
        int answerCount;
        std::vector<Mx> mx;
    };
    // MX entries are compared by position, so the expected lists follow the order in which the
    // server answers, preference 5 first, not the order given in the setup.
    const Case cases[] = {
        {"a.test", 0, 2, {{5, "mx2.a.test"}, {10, "mx1.a.test"}}},
        {"A.TEST", 0, 2, {{5, "mx2.a.test"}, {10, "mx1.a.test"}}},
        {"d.test", 0, 1, {{10, "127.0.0.10"}}},
        {"aonly.test", 0, 0, {}},
        {"nx.test", 3, 0, {}},
        {"alias.test", 0, 3, {{5, "mx2.a.test"}, {10, "mx1.a.test"}}},
        // A name with a non-ASCII label goes out in its ASCII form.
        {"b\u00fccher.test", 0, 1, {{1, "mx.b.test"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto reply = lookup(QString::fromUtf8(c.name));
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->Status, platform::kDnsSuccess);
        EXPECT_EQ(reply->responseCode, c.rcode);
        EXPECT_EQ(reply->answerCount, c.answerCount);
        const std::vector<Mx> mx = mxOf(*reply);
        ASSERT_EQ(mx.size(), c.mx.size());
        for (size_t i = 0; i < mx.size(); ++i) {
            EXPECT_EQ(mx[i].preference, c.mx[i].preference);
            EXPECT_EQ(mx[i].name, c.mx[i].name);
        }
    }
}

// Test processes side by side choose their addresses from their process
// ids, which can meet: a server started on an address that another server
// holds gives it up for one of its own, and never passes the other one's
// answers for its own.
TEST_F(DnsKitServer, AnAddressAnotherServerHoldsIsGivenUp)
{
    testenv::DnsmasqServer second;
    QString whyNot;
    // The third argument asks the second server to start on the address the first already holds;
    // the start must still succeed, on another address.
    ASSERT_TRUE(second.start({QStringLiteral("--mx-host=a.test,mx.second.test,1")}, &whyNot, m_server.address()))
        << whyNot.toStdString();
    EXPECT_NE(second.address(), m_server.address());
    ResolverDnsKit kit(ResolverSettings{second.address(), 53, 1, 2});
    const auto reply = kit.Lookup(QStringLiteral("a.test"), platform::kDnsClassInternet, platform::kDnsTypeMX);
    ASSERT_TRUE(reply.has_value());
    const std::vector<Mx> mx = mxOf(*reply);
    ASSERT_EQ(mx.size(), 1u);
    EXPECT_EQ(mx[0].name, QStringLiteral("mx.second.test"));
    // The first server still answers with its own records.
    EXPECT_EQ(mxOf(*lookup(QStringLiteral("a.test"))).size(), 2u);
}

TEST_F(DnsKitServer, NoServerListeningIsAConnectionFailure)
{
    // With nothing listening on this address, the expected status is a connection failure, not a
    // timeout.
    ResolverDnsKit kit(ResolverSettings{m_server.deadAddress(), 53, 1, 1});
    const auto reply = kit.Lookup(QStringLiteral("a.test"), platform::kDnsClassInternet, platform::kDnsTypeMX);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->Status, platform::kDnsConnectionFailed);
}

} // namespace
