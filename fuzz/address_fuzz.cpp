// Address syntax and extraction, and the host-name checks: any line of an
// address file, any typed address.

#include "fuzz_support.h"

#include "texts/address_syntax.h"
#include "texts/internet.h"

using namespace ZovaVizozirAda_v1_Lite;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::application();
    const QString line = fuzz::utf8(data, size);

    const QString zapped = ZapBadChars(line);
    ZapGremlins(line);
    ValidLine(line);

    const QString candidate = ExtractMailFromText(line);
    if (!line.contains(u'@'))
        FUZZ_CHECK(candidate.isEmpty());
    if (ValidMailAddress(candidate)) {
        // What is admitted reaches SMTP command lines and document records.
        FUZZ_CHECK(candidate.count(u'@') == 1);
        FUZZ_CHECK(!fuzz::holdsLineBreakOrTab(candidate));
        FUZZ_CHECK(!candidate.contains(QChar(0)));
        const QString domain = reDevuvod::Internet_GetDomainNameFromEmailAddress(candidate, true);
        FUZZ_CHECK(!fuzz::holdsLineBreakOrTab(domain));
        reDevuvod::Internet_GetDomainNameFromEmailAddress(candidate, false);
    }
    ValidMailAddress(line);

    // Only strict host names (ASCII letters, digits, hyphens, dots) leave for
    // dig or the resolver.
    const QString ace = reDevuvod::Internet_HostNameToAce(line);
    if (!ace.isEmpty()) {
        FUZZ_CHECK(reDevuvod::Internet_isValidHostName(ace));
        for (const QChar c : ace)
            FUZZ_CHECK(c.isLetterOrNumber() ? c.unicode() < 128 : (c == u'-' || c == u'.'));
    }
    reDevuvod::Internet_isValidHostName(line);
    if (reDevuvod::Internet_isValidDNSServer(line)) {
        // The test reads the text trimmed, and the lookups use it trimmed.
        const QString server = line.trimmed();
        FUZZ_CHECK(!fuzz::holdsLineBreakOrTab(server) && !server.contains(u'-'));
    }
    (void)zapped;
    return 0;
}
