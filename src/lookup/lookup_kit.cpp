// The MX lookup through the DNS kit.

#include "lookup/lookup_slot.h"

#include "app/core/failures.h"
#include "lookup/lookup_texts.h"
#include "texts/catalogue.h"
#include "texts/internet.h"

namespace {

// The detail that follows the text of a failed query, by kit status.
QString statusSuffix(int status)
{
    switch (status) {
    case platform::kDnsBadHandle:
        return QStringLiteral(" (#1 Bad Handle)");
    case platform::kDnsMalformedQuery:
        return QStringLiteral(" (#2 Malformed Query)");
    case platform::kDnsTimeout:
        return QStringLiteral(" (#3 Timeout)");
    case platform::kDnsSendFailed:
        return QStringLiteral(" (#4 Send Failed)");
    case platform::kDnsReceiveFailed:
        return QStringLiteral(" (#5 Receive Failed)");
    case platform::kDnsConnectionFailed:
        return QStringLiteral(" (#6 Connection Failed)");
    case platform::kDnsWrongServer:
        return QStringLiteral(" (#7 Wrong Server)");
    case platform::kDnsWrongXID:
        return QStringLiteral(" (#8 Wrong XID)");
    case platform::kDnsWrongQuestion:
        return QStringLiteral(" (#9 Wrong Question)");
    default:
        return QString();
    }
}

// The exchanger line of an MX answer; empty when its host is no strict host
// name (the root "." of a null MX, or a name holding other characters).
QString exchangerLine(const platform::DnsMXRecord &mx)
{
    QString host = mx.name.trimmed();
    if (host.endsWith(u'.'))
        host.chop(1);
    host = reDevuvod::Internet_HostNameToAce(host);
    if (host.isEmpty() || host.endsWith(u'.'))
        return QString();
    return QString::number(mx.preference) + u':' + host;
}

} // namespace

QString cLookUp::Lookup_MBS_macOS(QString &result, const QString &domain, platform::DnsKit &kit,
                                  std::optional<platform::DnsReply> &DNSReply_MBS_macOS)
{
    catchAndLog(QStringLiteral("[cLookup] Lookup_MBS (method)"), CatchKinds::Common, [&] {
        DNSReply_MBS_macOS = kit.Lookup(domain, platform::kDnsClassInternet, platform::kDnsTypeMX);
        if (!DNSReply_MBS_macOS) {
            result = lookuptexts::errorText(kErrors::kError_ImpossibleToVerifyAddress() + QStringLiteral(" (#6)"));
            return;
        }
        const platform::DnsReply &reply = *DNSReply_MBS_macOS;
        if (reply.Status != platform::kDnsSuccess) {
            const QString suffix = statusSuffix(reply.Status);
            if (!suffix.isEmpty())
                result = lookuptexts::errorText(kErrors::kError_ImpossibleToVerifyAddress() + suffix);
            return;
        }
        if (reply.answerCount <= 0) {
            result = lookuptexts::errorText(kErrors::kError_ImpossibleToExtractInfoFromMXRecord());
            return;
        }
        QStringList lines;
        if (reply.Answers) {
            for (const platform::DnsResourceRecord &answer : *reply.Answers) {
                if (!answer.MX)
                    continue;
                if (const QString line = exchangerLine(*answer.MX); !line.isEmpty())
                    lines << line;
            }
        }
        // Without an exchanger the text of an earlier try must not pass for
        // a host list.
        result = lines.isEmpty() ? QString() : SortExchangers(lines.join(u'\r'));
    });
    return QString();
}
