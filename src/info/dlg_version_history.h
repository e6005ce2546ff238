#pragma once

// The version history: the maker's release notes between two versions. Made
// anew for every use: What's New (Help menu) shows the notes up to the
// running version; the update check shows those between the running version
// and the new one, modally.

#include "info/web_footer_window.h"

class Dlg_VersionHistory : public WebFooterWindow {
    Q_OBJECT
public:
    // The title, the product identifier and the two versions (the older one
    // may be empty); nothing is loaded before the window first becomes active.
    Dlg_VersionHistory(const QString &title, const QString &sku, const QString &fromVersion,
                       const QString &toVersion);

    // "/store/getnews.php?sku=...&fromversion=...&toversion=...&output=html"
    // on the maker's web server; the values go in as they are.
    QString pageAddress() const override;

    // A new window, shown without waiting.
    static Dlg_VersionHistory *showNew(const QString &title, const QString &sku, const QString &fromVersion,
                                       const QString &toVersion);
    // A new window, shown modally; returns when it has been closed.
    static void showModal(const QString &title, const QString &sku, const QString &fromVersion,
                          const QString &toVersion);

    QString mSKU;
    QString mFromVersion;
    QString mToVersion;
};
