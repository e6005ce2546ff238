#pragma once

// The support chat: the maker's support-chat page in an HTML view that fills
// an ordinary window. One window at a time (Contact Support, the toolbar's
// Help button); it loads its page when it first becomes active and keeps it
// afterwards, so that a conversation is not lost when the user switches
// windows (a page that failed to load is tried again at the next activation).

#include "info/html_viewer.h"

#include <QWidget>

class Dlg_Support_Chat : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 720;

    // The support-chat window: the open one, or a new one centred on the
    // main screen.
    static Dlg_Support_Chat *instance();
    // The open window, if any.
    static Dlg_Support_Chat *existing();

    DesktopHTMLViewer *HTMLViewer1() const { return m_viewer; }

    // The page: "/store/brevo_embedded_support_chat.php" on the maker's web server.
    static QString pageAddress();

protected:
    bool event(QEvent *event) override;
    void Event_Activated();

private:
    Dlg_Support_Chat();
    ~Dlg_Support_Chat() override;

    DesktopHTMLViewer *m_viewer = nullptr;
    bool m_pageLoaded = false;
    bool m_loading = false;
};
