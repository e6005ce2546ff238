/*
 * Builds release-notes windows. The constructor only stores the title, the product identifier and
 * the two versions; pageAddress later joins them into the request address. The two static helpers
 * differ only in showing the new window without waiting or modally.
 */
#include "info/dlg_version_history.h"

#include "info/maker_web_server.h"

Dlg_VersionHistory::Dlg_VersionHistory(const QString &title, const QString &sku, const QString &fromVersion,
                                       const QString &toVersion)
{
    setWindowTitle(title);
    mSKU = sku;
    mFromVersion = fromVersion;
    mToVersion = toVersion;
}

QString Dlg_VersionHistory::pageAddress() const
{
    // The values are appended unescaped. An empty fromVersion leaves "fromversion=" with nothing
    // after it.
    return info::makerAddress(QStringLiteral("/store/getnews.php?sku=")) + mSKU + QStringLiteral("&fromversion=")
           + mFromVersion + QStringLiteral("&toversion=") + mToVersion + QStringLiteral("&output=html");
}

Dlg_VersionHistory *Dlg_VersionHistory::showNew(const QString &title, const QString &sku, const QString &fromVersion,
                                                const QString &toVersion)
{
    auto *window = new Dlg_VersionHistory(title, sku, fromVersion, toVersion);
    window->Show();
    return window;
}

void Dlg_VersionHistory::showModal(const QString &title, const QString &sku, const QString &fromVersion,
                                   const QString &toVersion)
{
    auto *window = new Dlg_VersionHistory(title, sku, fromVersion, toVersion);
    window->ShowModal();
}
