/*
 * Keeps at most one support-chat window, tracked by a guarded pointer that empties itself once the
 * window, deleted on close, is gone. Each activation of the window passes through event() to
 * Event_Activated, which starts a load only while no page has loaded and none is under way. The
 * viewer's LoadEnded signal then clears the loading flag and records whether the page loaded.
 */
#include "info/dlg_support_chat.h"

#include "info/maker_web_server.h"
#include "texts/catalogue.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace {
QPointer<Dlg_Support_Chat> gInstance;
}

Dlg_Support_Chat *Dlg_Support_Chat::instance()
{
    if (!gInstance)
        gInstance = new Dlg_Support_Chat();
    return gInstance.data();
}

Dlg_Support_Chat *Dlg_Support_Chat::existing()
{
    return gInstance.data();
}

Dlg_Support_Chat::Dlg_Support_Chat() : QWidget(nullptr, Qt::Window)
{
    // Closing deletes the window, which empties gInstance, so the next instance() call builds a
    // fresh window and loads the page again.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kStandardButtons::kHelpBtn());
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(kWidth, kHeight);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(kWidth / 2, kHeight / 2));
    }
    m_viewer = new DesktopHTMLViewer(this);
    m_viewer->setObjectName(QStringLiteral("HTMLViewer1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_viewer);
    connect(m_viewer, &DesktopHTMLViewer::LoadEnded, this, [this](bool ok) {
        m_loading = false;
        // Success latches: a later failed load does not clear it, so activation never reloads a
        // page that has once loaded.
        m_pageLoaded = m_pageLoaded || ok;
    });
}

Dlg_Support_Chat::~Dlg_Support_Chat() = default;

QString Dlg_Support_Chat::pageAddress()
{
    return info::makerAddress(QStringLiteral("/store/brevo_embedded_support_chat.php"));
}

bool Dlg_Support_Chat::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        Event_Activated();
    return QWidget::event(event);
}

void Dlg_Support_Chat::Event_Activated()
{
    // The loading flag stops a second activation from starting a load while the first is still
    // running.
    if (m_pageLoaded || m_loading)
        return;
    m_loading = true;
    m_viewer->LoadURL(pageAddress());
}
