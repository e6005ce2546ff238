#pragma once

// The maker's web server: where the update check, the download, the web
// windows and the review form send their requests. Main thread only.

#include <QString>
#include <QUrl>

namespace info {

// The built-in scheme and host of the maker's web server.
inline constexpr char kBuiltInMakerWebServer[] = "https://www.orvenal.com";
// The product's identifier in the maker's store, sent as "sku".
inline constexpr char kStoreSKU[] = "7";

// The scheme and host (and port) of the maker's web server: the preferences
// file's "MakerWebServer" when it holds an acceptable address, else the
// built-in one.
QString MakerWebServer();

// Whether the text can stand for the maker's web server: an https address
// with a host, an optional port and nothing after it.
bool isAcceptableServer(const QString &text);

// MakerWebServer() followed by the path and query as given.
QString makerAddress(const QString &pathAndQuery);

} // namespace info

// The names the other parts of the program use.
inline QString MakerWebServer()
{
    return info::MakerWebServer();
}
inline QString StoreSKU()
{
    return QString::fromLatin1(info::kStoreSKU);
}
