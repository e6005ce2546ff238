#include "smtp/engine_support.h"

#include "app/core/exception_log.h"
#include "texts/internet.h"

namespace smtp_engine {

const MainSettings &settings()
{
    const MainSettings *prefs = AppSettings();
    if (!prefs)
        throw NilObjectException(QStringLiteral("no application settings"));
    return *prefs;
}

QString domainOf(const QString &address)
{
    return reDevuvod::Internet_GetDomainNameFromEmailAddress(address, true);
}

bool isSafeCommandArgument(const QString &text)
{
    for (const QChar ch : text) {
        if (ch.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

} // namespace smtp_engine
