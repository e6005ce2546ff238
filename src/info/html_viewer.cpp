/*
 * Sends off-site link clicks to the desktop browser through its own page object. It also turns the
 * view's loadFinished signal into LoadEnded for every load and DocumentComplete for successful
 * ones, counting loads started and completed.
 */
#include "info/html_viewer.h"

#include <QDesktopServices>

HtmlViewerPage::HtmlViewerPage(QObject *parent) : QWebEnginePage(parent) {}

bool HtmlViewerPage::acceptNavigationRequest(const QUrl &target, NavigationType type, bool isMainFrame)
{
    // A link the user follows to another site belongs in the browser.
    if (type == NavigationTypeLinkClicked && isMainFrame && target.host() != url().host()
        && (target.scheme() == u"https" || target.scheme() == u"http" || target.scheme() == u"mailto")) {
        QDesktopServices::openUrl(target);
        // Returning false keeps the view on its current page; every other navigation follows the
        // base class's rules.
        return false;
    }
    return QWebEnginePage::acceptNavigationRequest(target, type, isMainFrame);
}

DesktopHTMLViewer::DesktopHTMLViewer(QWidget *parent) : QWebEngineView(parent)
{
    setPage(new HtmlViewerPage(this));
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        Q_EMIT LoadEnded(ok);
        if (ok) {
            ++m_completed;
            Q_EMIT DocumentComplete(url().toString());
        }
    });
}

void DesktopHTMLViewer::LoadURL(const QString &address)
{
    ++m_loads;
    load(QUrl(address, QUrl::TolerantMode));
}
