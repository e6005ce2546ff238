/*
 * Makes licence windows: the constructor keeps the title and SKU, pageAddress puts the SKU into
 * the page path, and showNew makes and shows a new window on every call.
 */
#include "info/dlg_license_agreement.h"

#include "info/maker_web_server.h"

Dlg_LicenseAgreement::Dlg_LicenseAgreement(const QString &title, const QString &sku)
{
    setWindowTitle(title);
    mSKU = sku;
}

QString Dlg_LicenseAgreement::pageAddress() const
{
    QString address = info::makerAddress(
        QStringLiteral("/site/support/us/common/license_agreement.php?sku=[SKU]&output=html"));
    return address.replace(QStringLiteral("[SKU]"), mSKU);
}

Dlg_LicenseAgreement *Dlg_LicenseAgreement::showNew(const QString &title, const QString &sku)
{
    auto *window = new Dlg_LicenseAgreement(title, sku);
    window->Show();
    return window;
}
