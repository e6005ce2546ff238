/*
 * A resizable dialog that shows a web page in an HTML viewer, above a footer with the app icon,
 * product name, version, a busy wheel and a Close button. The constructor sets up the window
 * before creating its controls. Each time the window is activated, the viewer loads pageAddress().
 * When a document completes, the wheel is hidden. Show() opens the dialog without modality, and
 * ShowModal() blocks in exec() with application modality.
 */
#include "info/web_footer_window.h"

#include "widgets/anchor_layout.h"
#include "widgets/desktop_canvas.h"
#include "texts/catalogue.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

WebFooterWindow::WebFooterWindow() : QDialog(nullptr)
{
    Layout();
    CreateControls();
}

void WebFooterWindow::Layout()
{
    // Any close, including the Close button, deletes the window, so a caller's pointer to it is
    // invalid after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(false);
    resize(kWidth, kHeight);
    setMinimumSize(600, 300);
    setMaximumSize(32000, 32000);
}

void WebFooterWindow::CreateControls()
{
    using E = AnchorEdge;
    // Each control is placed by its rect and the edges it follows when the window is resized. The
    // viewer follows all four edges, so it takes all added space; the footer controls stay against
    // the bottom.
    m_layout = new AnchorLayout(this, QSize(kWidth, kHeight), this);

    m_viewer = new DesktopHTMLViewer(this);
    m_viewer->setObjectName(QStringLiteral("HTML_Viewer"));
    m_layout->add(m_viewer, QRect(0, 0, 900, 443), E::Left | E::Top | E::Right | E::Bottom);
    connect(m_viewer, &DesktopHTMLViewer::DocumentComplete, this, &WebFooterWindow::HTML_Viewer_DocumentComplete);

    m_close = new QPushButton(kStandardButtons::kCloseBtn(), this);
    m_close->setObjectName(QStringLiteral("PB_Close"));
    m_close->setDefault(true);
    m_layout->add(m_close, QRect(780, 460, 100, 20), E::Right | E::Bottom);
    connect(m_close, &QPushButton::clicked, this, &WebFooterWindow::PB_Close_Pressed);

    m_wheel = new ProgressWheel(this);
    m_wheel->setObjectName(QStringLiteral("Progress_Wheel"));
    m_layout->add(m_wheel, QRect(752, 463, 16, 16), E::Right | E::Bottom);

    m_icon = new DesktopCanvas(this);
    m_icon->setObjectName(QStringLiteral("Canvas1"));
    m_icon->setTransparent(true);
    m_layout->add(m_icon, QRect(9, 456, 32, 32), E::Left | E::Bottom);
    connect(m_icon, &DesktopCanvas::Paint, this,
            [this](QPainter *graphics, const QRegion &) { info::paintAppIconHeader(*graphics, m_icon->size()); });

    m_name = info::makeLabel(this, QStringLiteral("StaticText7"), QString::fromLatin1(catalogue::kProductName),
                             QColor(0x4F, 0x4F, 0x4F), "System", 0, true);
    m_layout->add(m_name, QRect(50, 454, 420, 20), E::Left | E::Bottom);

    // The version label fills itself once, when it is made.
    m_version = info::makeLabel(this, QStringLiteral("StaticText4"), info::versionLabelText(),
                                QColor(0x2D, 0x53, 0x82), "System", 10, false);
    m_layout->add(m_version, QRect(50, 472, 420, 20), E::Left | E::Bottom);

    setTabOrder(m_viewer, m_close);
}

bool WebFooterWindow::event(QEvent *event)
{
    // The event is handled on every activation, not only the first, so returning to the window
    // from another one loads the page again.
    if (event->type() == QEvent::WindowActivate)
        Event_Activated();
    return QDialog::event(event);
}

void WebFooterWindow::Event_Activated()
{
    m_viewer->LoadURL(pageAddress());
}

void WebFooterWindow::HTML_Viewer_DocumentComplete(const QString &)
{
    // The wheel is hidden once a document finishes loading.
    if (m_wheel)
        m_wheel->setVisible(false);
}

void WebFooterWindow::PB_Close_Pressed()
{
    close();
}

void WebFooterWindow::Show()
{
    setModal(false);
    show();
    raise();
    activateWindow();
}

void WebFooterWindow::ShowModal()
{
    QPointer<WebFooterWindow> guard(this);
    setWindowModality(Qt::ApplicationModal);
    exec();
}
