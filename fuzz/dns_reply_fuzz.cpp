// DNS kit replies: any message in wire format read into records, and the
// exchanger list the lookup makes of them.

#include "fuzz_support.h"

#include "lookup/lookup_slot.h"
#include "lookup/lookup_texts.h"
#include "platform/dns_kit.h"
#include "texts/internet.h"

namespace {

class ReplyKit : public platform::DnsKit {
public:
    explicit ReplyKit(platform::DnsReply reply) : m_reply(std::move(reply)) {}
    std::optional<platform::DnsReply> Lookup(const QString &, int, int) override { return m_reply; }

private:
    platform::DnsReply m_reply;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::application();
    const platform::DnsReply reply =
        platform::parseDnsMessage(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (reply.Status == platform::kDnsSuccess) {
        FUZZ_CHECK(reply.Answers.has_value());
        FUZZ_CHECK(reply.answerCount >= 0);
        for (const platform::DnsResourceRecord &record : *reply.Answers) {
            if (record.MX)
                FUZZ_CHECK(!record.MX->name.contains(QChar(0)));
        }
    }

    // What the lookup makes of the reply: an error text, nothing, or host
    // names and nothing else.
    ReplyKit kit(reply);
    QString result;
    std::optional<platform::DnsReply> kept;
    cLookUp::Lookup_MBS_macOS(result, QStringLiteral("example.test"), kit, kept);
    if (!result.isEmpty() && !lookuptexts::isErrorText(result)) {
        for (const QString &host : result.split(u','))
            FUZZ_CHECK(reDevuvod::Internet_isValidHostName(host));
    }
    return 0;
}
