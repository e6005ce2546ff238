// The top-level-domain country lists: any text parsed into the table that
// gives every address its type.

#include "fuzz_support.h"

#include "app/gui/tld_countries.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::application();
    const QString text = fuzz::utf8(data, size);
    qsizetype lines = 0;
    const TldTypeList list = tldcountries::parseTldList(text, [&] { ++lines; });
    FUZZ_CHECK(list.size() <= lines);
    // The first line files its domain.
    const QString firstLine = text.section(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n")), 0, 0);
    const QString domain = firstLine.section(u';', 0, 0).trimmed();
    if (!domain.isEmpty())
        FUZZ_CHECK(list.contains(domain));
    return 0;
}
