/*
 * Chooses the server's base address. It takes the preference value, trimmed and stripped of
 * trailing slashes, when it passes the strict https check, and the built-in address otherwise.
 */
#include "info/maker_web_server.h"

#include "app/prefs/main_settings.h"

namespace info {

bool isAcceptableServer(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && url.scheme() == u"https" && !url.host().isEmpty() && url.userInfo().isEmpty()
           && (url.path().isEmpty() || url.path() == u"/") && !url.hasQuery() && !url.hasFragment();
}

QString MakerWebServer()
{
    if (const MainSettings *settings = AppSettings()) {
        QString custom = settings->Prefs_MakerWebServer.trimmed();
        if (isAcceptableServer(custom)) {
            while (custom.endsWith(u'/'))
                custom.chop(1);
            return custom;
        }
    }
    return QString::fromLatin1(kBuiltInMakerWebServer);
}

QString makerAddress(const QString &pathAndQuery)
{
    return MakerWebServer() + pathAndQuery;
}

} // namespace info
