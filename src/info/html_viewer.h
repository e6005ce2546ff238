#pragma once

// The embedded HTML view of the web windows: a QWebEngineView that loads a
// page of the maker's web server and reports each completed page. Its
// certificate checks are the web engine's own and stay on: a certificate
// error is never accepted. A link to another site opens in the default
// browser; pages cannot open windows of their own.

#include <QString>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

class HtmlViewerPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit HtmlViewerPage(QObject *parent = nullptr);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
};

class DesktopHTMLViewer : public QWebEngineView {
    Q_OBJECT
public:
    explicit DesktopHTMLViewer(QWidget *parent = nullptr);

    // Loads the address (text as built by the caller; characters an address
    // cannot hold are percent-encoded).
    void LoadURL(const QString &address);
    // Loads started so far.
    int loadCount() const { return m_loads; }
    // Pages completed without error so far.
    int completedCount() const { return m_completed; }

Q_SIGNALS:
    // A page has been loaded completely (not raised for a failed load).
    void DocumentComplete(const QString &url);
    // A load has ended, well or not.
    void LoadEnded(bool ok);

private:
    int m_loads = 0;
    int m_completed = 0;
};
