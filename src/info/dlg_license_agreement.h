#pragma once

// The licence agreement: the maker's licence page for the product, in the
// version history's window. Made anew each time the about window's tools
// menu asks for it; several can be open at once.

#include "info/web_footer_window.h"

class Dlg_LicenseAgreement : public WebFooterWindow {
    Q_OBJECT
public:
    Dlg_LicenseAgreement(const QString &title, const QString &sku);

    // "/site/support/us/common/license_agreement.php?sku=[SKU]&output=html"
    // on the maker's web server, the identifier put in as it is.
    QString pageAddress() const override;

    // A new window, shown without waiting.
    static Dlg_LicenseAgreement *showNew(const QString &title, const QString &sku);

    QString mSKU;
};
