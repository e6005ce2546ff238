/*
 * Builds and runs the about window, a fixed-size top-level widget holding three labels, three
 * painted canvases and two separator lines. It is created once through instance() and kept in a
 * guarded pointer that empties when the window deletes itself on close. Layout sets the window's
 * kind and size before CreateControls places every child at fixed coordinates. The icon and logo
 * canvases draw through their Paint signals, while the tools canvas builds a fresh menu on each
 * press and runs the chosen command by matching the action's object name. Close arrives through a
 * keyboard shortcut, since the window has no menu bar.
 */
#include "info/dlg_about.h"

#include "app/gui/named_pictures.h"
#include "app/prefs/main_settings.h"
#include "widgets/desktop_canvas.h"
#include "info/dlg_license_agreement.h"
#include "info/info_widgets.h"
#include "info/maker_web_server.h"
#include "texts/catalogue.h"
#include "texts/gui/reDevuvod_gui.h"

#include <QAction>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QPalette>

namespace {
// QPointer empties itself when the window is deleted (WA_DeleteOnClose is set in Layout), so after
// a close existing() returns null and instance() builds a new window.
QPointer<Dlg_About> gInstance;

constexpr char kLicenseItem[] = "LicenseAgreement";
constexpr char kFactoryItem[] = "RestoreFactorySettings";

// The desktop shows a dark appearance when its window background is dark.
bool darkAppearance()
{
    // Lightness runs from 0 to 255; a window colour below 128, such as a dark grey of lightness
    // 40, counts as dark.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}
} // namespace

Dlg_About *Dlg_About::instance()
{
    if (!gInstance)
        gInstance = new Dlg_About();
    return gInstance.data();
}

Dlg_About *Dlg_About::existing()
{
    return gInstance.data();
}

Dlg_About::Dlg_About() : QWidget(nullptr)
{
    Layout();
    CreateControls();
}

Dlg_About::~Dlg_About() = default;

void Dlg_About::Layout()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinimizeButtonHint);
    setWindowTitle(QString());
    setFixedSize(kWidth, kHeight);
}

QString Dlg_About::copyrightLine(const QString &notice)
{
    QString line = notice;
    // The replacement works on the local copy, so the caller's notice is left unchanged; for
    // example "A\nB" becomes "A - B".
    return line.replace(u'\n', QStringLiteral(" - "));
}

void Dlg_About::CreateControls()
{
    const QColor blue(0x2D, 0x53, 0x82);
    m_version = info::makeLabel(this, QStringLiteral("ST_Version"), info::versionLabelText(), blue, "System", 10,
                                false);
    m_version->setGeometry(0, 106, 420, 20);
    m_version->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    m_copyright = info::makeLabel(this, QStringLiteral("StaticText1"), copyrightLine(Version::kAppCopyright()), blue,
                                  "SmallSystem", 0, false);
    m_copyright->setGeometry(8, 171, 405, 20);
    m_copyright->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_copyright->setWordWrap(true);

    m_name = info::makeLabel(this, QStringLiteral("StaticText7"), QString::fromLatin1(catalogue::kProductName),
                             QColor(0x4F, 0x4F, 0x4F), "System", 18, true);
    m_name->setGeometry(0, 81, 420, 25);
    m_name->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    m_icon = new DesktopCanvas(this);
    m_icon->setObjectName(QStringLiteral("Canvas1"));
    m_icon->setTransparent(true);
    m_icon->setGeometry(178, 16, 64, 64);
    // The header is drawn at the canvas's current size, read on every paint rather than fixed at
    // creation.
    connect(m_icon, &DesktopCanvas::Paint, this,
            [this](QPainter *graphics, const QRegion &) { info::paintAppIconHeader(*graphics, m_icon->size()); });

    m_tools = new DesktopCanvas(this);
    m_tools->setObjectName(QStringLiteral("CV_Tools"));
    m_tools->setTransparent(true);
    m_tools->setGeometry(386, 11, 26, 18);
    m_tools->setBackdrop(Btn_small_others());
    m_tools->setCursor(Qt::PointingHandCursor);
    // The handler's result goes back to the canvas, and CV_Tools_MouseDown returns false in every
    // case.
    m_tools->MouseDown = [this](int x, int y) { return CV_Tools_MouseDown(x, y); };

    m_logo = new DesktopCanvas(this);
    m_logo->setObjectName(QStringLiteral("Canvas4"));
    m_logo->setTransparent(true);
    m_logo->setGeometry(165, 147, 90, 20);
    connect(m_logo, &DesktopCanvas::Paint, this, [this](QPainter *graphics, const QRegion &) { Canvas4_Paint(*graphics); });

    m_separator1 = new QFrame(this);
    m_separator1->setObjectName(QStringLiteral("Separator1"));
    m_separator1->setFrameShape(QFrame::HLine);
    m_separator1->setFrameShadow(QFrame::Sunken);
    m_separator1->setGeometry(8, 191, 405, 4);

    m_separator2 = new QFrame(this);
    m_separator2->setObjectName(QStringLiteral("Separator2"));
    m_separator2->setFrameShape(QFrame::HLine);
    m_separator2->setFrameShadow(QFrame::Sunken);
    m_separator2->setGeometry(8, 135, 405, 4);

    // The File menu's Close: this window has no menu bar of its own.
    auto *close = new QShortcut(QKeySequence::Close, this);
    connect(close, &QShortcut::activated, this, [this] { _FileClose_Action(); });
}

void Dlg_About::Canvas4_Paint(QPainter &graphics)
{
    // The appearance is checked on every paint, so a change of desktop palette brings the other
    // logo at the next repaint.
    const QPixmap logo = darkAppearance() ? LogoOrvenal_Inverted() : LogoOrvenal();
    graphics.drawPixmap(0, 0, logo);
}

QMenu *Dlg_About::buildToolsMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    QAction *license = menu->addAction(QIcon(Icon_Menu_License_Show()), GenericStrings::kLicenseAgreement());
    license->setObjectName(QString::fromLatin1(kLicenseItem));
    menu->addSeparator();
    QAction *factory =
        menu->addAction(QIcon(Icon_Menu_License_ResetPrefs()), kStandardButtons::kRestoreFactorySettingsBtn());
    factory->setObjectName(QString::fromLatin1(kFactoryItem));
    return menu;
}

bool Dlg_About::CV_Tools_MouseDown(int, int)
{
    // The menu is held in a QPointer because exec runs a nested event loop during which the menu
    // may be deleted; the chosen action's name is copied before the menu goes, and a dismissed
    // menu gives an empty command that matches neither item.
    QPointer<QMenu> menu = buildToolsMenu(this);
    const QAction *chosen = menu->exec(QCursor::pos());
    const QString command = chosen ? chosen->objectName() : QString();
    // The menu has this window as parent, so without deleteLater each press would leave one more
    // menu alive until the window closes.
    if (menu)
        menu->deleteLater();
    if (command == QLatin1String(kLicenseItem))
        ShowLicenseAgreement();
    else if (command == QLatin1String(kFactoryItem))
        RestoreFactorySettings();
    return false;
}

void Dlg_About::ShowLicenseAgreement()
{
    Dlg_LicenseAgreement::showNew(GenericStrings::kLicenseAgreement(), StoreSKU());
}

void Dlg_About::RestoreFactorySettings()
{
    const int answer = reDevuvod::Interface_ShowAlert(
        reDevuvod::kAlertCaution, GenericStrings::kWarning(),
        catalogue::fill(kGenericAlerts::kAlert_ResetPreferencesToFactoryDefault(),
                        QString::fromLatin1(catalogue::kProductName)),
        kGenericAlerts::kAlert_ResetPreferencesToFactoryDefaultComment(), kStandardButtons::kOkBtn(),
        kStandardButtons::kCancelBtn(), QString(), true, false, nullptr, true);
    // Only the alert's action answer goes on; Cancel or any other answer leaves the settings as
    // they were, and so does a missing settings object.
    if (answer != reDevuvod::kAlertAction)
        return;
    if (MainSettings *settings = AppSettings())
        settings->Prefs_RestoreFactorySettings();
}

bool Dlg_About::_FileClose_Action()
{
    // Closes whatever existing() returns rather than this, so with no window recorded nothing
    // happens; the result is true in every case.
    if (Dlg_About *about = existing())
        about->close();
    return true;
}
