#pragma once

// The window of the version history and the licence agreement: a page of
// the maker's web server in an HTML view that fills the window, above a
// footer with the application icon, the product name, the version label, a
// progress wheel (until the first page has loaded) and a Close button.
// Resizable from 600 x 300 up; a movable dialog. Each window is made anew
// and goes when it is closed.

#include "info/html_viewer.h"
#include "info/info_widgets.h"

#include <QDialog>
#include <QPointer>

class AnchorLayout;
class DesktopCanvas;
class QLabel;
class QPushButton;

class WebFooterWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 900;
    static constexpr int kHeight = 500;

    DesktopHTMLViewer *HTML_Viewer() const { return m_viewer; }
    QPushButton *PB_Close() const { return m_close; }
    ProgressWheel *Progress_Wheel() const { return m_wheel.data(); }
    DesktopCanvas *Canvas1() const { return m_icon; }
    QLabel *StaticText7() const { return m_name; }
    QLabel *StaticText4() const { return m_version; }

    // The address of the page this window shows.
    virtual QString pageAddress() const = 0;

    // Shows the window without waiting; it lives on by itself.
    void Show();
    // Shows the window modally; returns when it has been closed.
    void ShowModal();

protected:
    WebFooterWindow();

    bool event(QEvent *event) override;

    // The window became the active window: the page is loaded (again).
    virtual void Event_Activated();
    void HTML_Viewer_DocumentComplete(const QString &url);
    void PB_Close_Pressed();

private:
    void Layout();
    void CreateControls();

    AnchorLayout *m_layout = nullptr;
    DesktopHTMLViewer *m_viewer = nullptr;
    QPushButton *m_close = nullptr;
    QPointer<ProgressWheel> m_wheel;
    DesktopCanvas *m_icon = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_version = nullptr;
};
