#include "platform/dns_kit.h"

#include "texts/internet.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <netinet/in.h>
#include <resolv.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// The largest DNS message (a reply over TCP).
constexpr int kMaxMessage = 65535;

// One resolver state for one query, closed when the query is over.
class ResolverState {
public:
    ResolverState() { std::memset(&m_state, 0, sizeof m_state); }
    ~ResolverState()
    {
        if (m_open)
            res_nclose(&m_state);
    }
    ResolverState(const ResolverState &) = delete;
    ResolverState &operator=(const ResolverState &) = delete;

    // Reads the system's resolver configuration, then applies the settings.
    bool open(const ResolverSettings &settings)
    {
        if (res_ninit(&m_state) != 0)
            return false;
        m_open = true;
        m_state.retrans = settings.retransSeconds > 0 ? settings.retransSeconds : 1;
        m_state.retry = settings.retry > 0 ? settings.retry : 1;
        if (settings.server.isEmpty())
            return m_state.nscount > 0;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(settings.port);
        if (!reDevuvod::Internet_isValidDNSServer(settings.server)
            || inet_pton(AF_INET, dottedQuad(settings.server).constData(), &address.sin_addr) != 1)
            return false;
        m_state.nsaddr_list[0] = address;
        m_state.nscount = 1;
        return true;
    }

    res_state get() { return &m_state; }

private:
    // inet_pton reads "010" as invalid; the strict check reads it as decimal.
    static QByteArray dottedQuad(const QString &server)
    {
        QByteArray out;
        for (const QString &field : server.trimmed().split(u'.')) {
            if (!out.isEmpty())
                out += '.';
            out += QByteArray::number(field.toInt());
        }
        return out;
    }

    struct __res_state m_state;
    bool m_open = false;
};

DnsReply failed(int status)
{
    DnsReply reply;
    reply.Status = status;
    return reply;
}

// The status of a query that got no reply, from what res_nsend left in errno.
int sendFailureStatus(int error)
{
    switch (error) {
    case ETIMEDOUT:
        return kDnsTimeout;     // servers reached, no reply within the time-out
    case ECONNREFUSED:
    case ESRCH:
        return kDnsConnectionFailed; // no server could be reached
    default:
        return kDnsSendFailed;
    }
}

// The MX data of an answer record; no value when the data cannot be read.
std::optional<DnsMXRecord> readMX(const ns_msg &message, const ns_rr &record)
{
    if (ns_rr_rdlen(record) < 3)
        return std::nullopt;
    const unsigned char *data = ns_rr_rdata(record);
    char host[NS_MAXDNAME];
    if (dn_expand(ns_msg_base(message), ns_msg_end(message), data + 2, host, sizeof host) < 0)
        return std::nullopt;
    DnsMXRecord mx;
    mx.preference = ns_get16(data);
    mx.name = QString::fromLatin1(host);
    return mx;
}

} // namespace

DnsReply parseDnsMessage(QByteArrayView message)
{
    ns_msg handle;
    const auto *bytes = reinterpret_cast<const unsigned char *>(message.data());
    if (message.size() > kMaxMessage || ns_initparse(bytes, int(message.size()), &handle) != 0)
        return failed(kDnsReceiveFailed);

    DnsReply reply;
    reply.responseCode = ns_msg_getflag(handle, ns_f_rcode);
    reply.answerCount = ns_msg_count(handle, ns_s_an);
    QList<DnsResourceRecord> answers;
    for (int i = 0; i < reply.answerCount; ++i) {
        ns_rr rr;
        if (ns_parserr(&handle, ns_s_an, i, &rr) != 0)
            return failed(kDnsReceiveFailed);
        DnsResourceRecord record;
        record.name = QString::fromLatin1(ns_rr_name(rr));
        record.type = ns_rr_type(rr);
        record.dnsClass = ns_rr_class(rr);
        record.ttl = ns_rr_ttl(rr);
        if (record.type == kDnsTypeMX) {
            record.MX = readMX(handle, rr);
            if (!record.MX)
                return failed(kDnsReceiveFailed);
        }
        answers.append(record);
    }
    reply.Answers = answers;
    return reply;
}

std::optional<DnsReply> ResolverDnsKit::Lookup(const QString &name, int dnsClass, int dnsType)
{
    // Only a strict host name, in its ASCII form, is ever put into a query.
    const QByteArray ace = reDevuvod::Internet_HostNameToAce(name).toLatin1();
    if (ace.isEmpty())
        return failed(kDnsMalformedQuery);

    ResolverState state;
    if (!state.open(m_settings))
        return failed(kDnsBadHandle);

    unsigned char query[NS_PACKETSZ];
    const int queryLength = res_nmkquery(state.get(), ns_o_query, ace.constData(), dnsClass, dnsType, nullptr,
                                         0, nullptr, query, sizeof query);
    if (queryLength <= 0)
        return failed(kDnsMalformedQuery);

    QByteArray answer(kMaxMessage, Qt::Uninitialized);
    errno = 0;
    const int answerLength = res_nsend(state.get(), query, queryLength,
                                       reinterpret_cast<unsigned char *>(answer.data()), int(answer.size()));
    if (answerLength < 0)
        return failed(sendFailureStatus(errno));
    if (answerLength > answer.size())
        return failed(kDnsReceiveFailed); // longer than any DNS message
    return parseDnsMessage(QByteArrayView(answer.constData(), answerLength));
}

std::shared_ptr<DnsKit> systemDnsKit()
{
    static const std::shared_ptr<DnsKit> kit = std::make_shared<ResolverDnsKit>();
    return kit;
}

} // namespace platform
