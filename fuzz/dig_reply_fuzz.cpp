// The output of `dig`: the status, the answer section, the exchanger lines of
// a domain, the address lines of "+short", and the sorted host list made of
// them, which is what reaches the SMTP engine.

#include "fuzz_support.h"

#include "lookup/dig_reply.h"
#include "lookup/lookup_slot.h"
#include "texts/internet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::application();
    QByteArray rest = fuzz::bytes(data, size);
    const QString domain = QString::fromUtf8(fuzz::takePart(rest, '\n'));
    const QString output = QString::fromUtf8(rest);

    DigReply::status(output);
    DigReply::numberValue(output);
    if (DigReply::hasAnswerSection(output)) {
        DigReply::answerBlock(output);
        const QStringList lines = DigReply::exchangerLines(output, domain);
        const QString hosts = lines.isEmpty() ? QString() : cLookUp::SortExchangers(lines.join(u'\r'));
        // Only host names reach the engine, one per item: nothing of the
        // server's text passes for a host.
        if (!hosts.isEmpty()) {
            for (const QString &host : hosts.split(u','))
                FUZZ_CHECK(reDevuvod::Internet_isValidHostName(host));
        }
    }
    // Addresses of "+short": one host or IPv4 address an item, no blanks,
    // nothing of a comment.
    for (const QString &host : DigReply::addressLines(output)) {
        FUZZ_CHECK(!host.isEmpty() && !host.startsWith(u';'));
        for (const QChar c : host)
            FUZZ_CHECK(!c.isSpace() && c.unicode() > 0x20 && c != u',');
    }
    cLookUp::SortExchangers(output);
    return 0;
}
