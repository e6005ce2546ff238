#pragma once

// The DNS kit: one DNS query, made with the C library's resolver and read
// into a reply object (status, answer count, answer records with their MX
// part). A query is synchronous and bounded by the resolver's time-out and
// retry count; it may be made from any thread: every call sets up, uses and
// closes its own resolver state.
//
// The kit is an interface so that a lookup can be given another kit: the
// resolver kit below, the same pointed at one DNS server, or a stand-in.

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace platform {

// The status of a query. The C library's resolver produces Success,
// BadHandle (its state cannot be set up), MalformedQuery (a name that is not
// a strict host name, or a query that cannot be built), Timeout, SendFailed,
// ReceiveFailed (a reply that cannot be read) and ConnectionFailed (no DNS
// server could be reached). It drops replies of a wrong server, ID or
// question itself and waits on, so WrongServer, WrongXID and WrongQuestion
// come only from another kit.
enum DnsKitStatus : int {
    kDnsSuccess = 0,
    kDnsBadHandle = 1,
    kDnsMalformedQuery = 2,
    kDnsTimeout = 3,
    kDnsSendFailed = 4,
    kDnsReceiveFailed = 5,
    kDnsConnectionFailed = 6,
    kDnsWrongServer = 7,
    kDnsWrongXID = 8,
    kDnsWrongQuestion = 9,
};

inline constexpr int kDnsClassInternet = 1;
inline constexpr int kDnsTypeA = 1;
inline constexpr int kDnsTypeCNAME = 5;
inline constexpr int kDnsTypeMX = 15;

// The data of an MX record: the exchanger's preference and host name (as the
// resolver spells it, without a trailing dot).
struct DnsMXRecord {
    qint64 preference = 0;
    QString name;
};

// One answer record: owner name, type, class, time to live, and the MX data
// when the record is an MX record.
struct DnsResourceRecord {
    QString name;
    int type = 0;
    int dnsClass = 0;
    quint32 ttl = 0;
    std::optional<DnsMXRecord> MX;
};

struct DnsReply {
    int Status = kDnsSuccess;
    int responseCode = 0; // the reply header's RCODE (0 NOERROR, 2 SERVFAIL, 3 NXDOMAIN ...)
    int answerCount = 0;  // answer records of the reply
    // The answer records; none when the query failed.
    std::optional<QList<DnsResourceRecord>> Answers;
};

class DnsKit {
public:
    virtual ~DnsKit() = default;
    // Asks for the records of the name, class and type, and returns when the
    // query has ended; no value when no reply object could be made at all.
    virtual std::optional<DnsReply> Lookup(const QString &name, int dnsClass, int dnsType) = 0;
};

// Where and how the resolver kit asks.
struct ResolverSettings {
    // One dotted IPv4 DNS server instead of the system's; empty for the
    // servers of the system's resolver configuration.
    QString server;
    quint16 port = 53;
    // Seconds of the first wait for a reply, and the number of rounds over
    // the servers. With a single server one query lasts at most
    // retransSeconds * retry seconds.
    int retransSeconds = 2;
    int retry = 2;
};

// The kit over the C library's resolver (res_ninit, res_nmkquery, res_nsend,
// ns_initparse, ns_parserr, dn_expand). The name goes out in its ASCII form
// and only when it is a strict host name; anything else is a malformed query
// that never reaches the network.
class ResolverDnsKit final : public DnsKit {
public:
    ResolverDnsKit() = default;
    explicit ResolverDnsKit(ResolverSettings settings) : m_settings(std::move(settings)) { }

    std::optional<DnsReply> Lookup(const QString &name, int dnsClass, int dnsType) override;

    const ResolverSettings &settings() const { return m_settings; }

private:
    ResolverSettings m_settings;
};

// The kit of the system's resolver, shared by every caller.
std::shared_ptr<DnsKit> systemDnsKit();

// Reads a DNS reply message in wire format into a reply of status Success,
// or of status ReceiveFailed when the message cannot be read.
DnsReply parseDnsMessage(QByteArrayView message);

} // namespace platform
