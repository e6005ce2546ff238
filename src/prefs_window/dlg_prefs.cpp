// The preferences window as a shell: obtaining and showing it, its frame,
// the named controls, the opening event with the fitting of controls to
// their texts, the toolbar, Cancel and Select All.

#include "prefs_window/dlg_prefs.h"

#include "prefs_window/dlg_prefs_support.h"
#include "prefs_window/editable_list.h"
#include "prefs_window/toolbar_prefs.h"
#include "texts/catalogue.h"
#include "texts/gui/email_field.h"
#include "texts/gui/reDevuvod_gui.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

using prefswindow::runHandler;

namespace {

// The window that is open now: the one the implicit instance stands for.
QPointer<Dlg_Prefs> &openWindow()
{
    static QPointer<Dlg_Prefs> window;
    return window;
}

// The width of the text of a control in the control's own font, not bold.
int textWidth(const QWidget &control, const QString &text)
{
    const QFont font = control.font();
    const int size = font.pointSizeF() > 0 ? int(font.pointSizeF()) : 0;
    return reDevuvod::Graph_GetTextSizeinPixels(text, font.family(), size, false);
}

} // namespace

// ---- cSummaryCheckBox -------------------------------------------------------------------

cSummaryCheckBox::cSummaryCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent)
{
    setTristate(true);
}

void cSummaryCheckBox::nextCheckState()
{
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// ---- Obtaining and showing -------------------------------------------------------------

Dlg_Prefs *Dlg_Prefs::implicitInstance()
{
    QPointer<Dlg_Prefs> &window = openWindow();
    if (window && !window->m_closing)
        return window.data();
    window = new Dlg_Prefs();
    return window.data();
}

void Dlg_Prefs::showModal()
{
    Dlg_Prefs *window = implicitInstance();
    window->setWindowModality(Qt::ApplicationModal);
    window->exec();
}

// ---- Building -----------------------------------------------------------------------

Dlg_Prefs::Dlg_Prefs() : QDialog(nullptr)
{
    setObjectName(QStringLiteral("Dlg_Prefs"));
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
    runOpeningHandlers();
    Event_Opening();
    AddMenuHandlers();
}

Dlg_Prefs::~Dlg_Prefs()
{
    // The focus moves while the controls go: nothing of the window may run then.
    disconnect(m_focusWatch);
}

void Dlg_Prefs::Layout()
{
    setWindowTitle(kStandardButtons::kPreferencesBtn());
    // A movable modal window with a minimise button only; never resized.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    m_frame = new QVBoxLayout(this);
    m_frame->setContentsMargins(0, 0, 0, 0);
    m_frame->setSpacing(0);
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("Content"));
    m_content->setFixedSize(kDesignWidth, kDesignHeight);
    m_frame->addWidget(m_content);
}

void Dlg_Prefs::CreateControls()
{
    CreateControls0();
    CreateControls1();
    CreateControls2();
    // The content below the toolbar is the design's size; nothing resizes.
    setFixedSize(m_frame->sizeHint());
}

void Dlg_Prefs::runOpeningHandlers()
{
    ED_SenderEmail_Opening(requireControl(ED_SenderEmail()));
    Popup_Group_Opening(requireControl(Popup_Group()));
    ED_CustomHelo_Opening(requireControl(ED_CustomHelo()));
    LB_Rules_Opening(requireControl(LB_Rules()));
    Radio_CustomDNSServer_Opening(requireControl(Radio_CustomDNSServer()));
    LB_Servers_DNS_Opening(requireControl(LB_Servers_DNS()));
    ToolbarPrefs_Opening(requireControl(ToolbarPrefs()));
}

// ---- Named controls -------------------------------------------------------------------

void Dlg_Prefs::registerObject(const QString &name, QObject *object)
{
    object->setObjectName(name);
    m_controls.insert(name, object);
    m_controlOrder.append(name);
}

QObject *Dlg_Prefs::controlNamed(const QString &name) const
{
    return m_controls.value(name).data();
}

QStringList Dlg_Prefs::controlNames() const
{
    return m_controlOrder;
}

QWidget *Dlg_Prefs::pane(int page) const
{
    return m_panes.value(page);
}

void Dlg_Prefs::throwIllegalCast(const char *name)
{
    throw IllegalCastException(QStringLiteral("The control %1 is not of the expected class.")
                                   .arg(QString::fromLatin1(name)));
}

// ---- The opening event ------------------------------------------------------------------

void Dlg_Prefs::Event_Opening()
{
    isOpening = true;
    reDevuvod::Interface_SetButtonHeight(PB_Ok());
    reDevuvod::Interface_SetButtonHeight(PB_Cancel());
    reDevuvod::Interface_SetButtonHeight(PB_Defaults());

    const int windowWidth = kDesignWidth;
    // Fits a control to its text and places the control after it; a
    // stretched follower ends 20 points short of the window's right edge.
    const auto fit = [&](QWidget &control, const QString &text, int extra, QWidget *follower, int gap,
                         bool stretchFollower) {
        int width = textWidth(control, text) + extra;
        // Marks and bezels are drawn by the style: the text is never cut.
        if (qobject_cast<QAbstractButton *>(&control))
            width = std::max(width, control.sizeHint().width());
        control.setGeometry(control.x(), control.y(), width, control.height());
        if (!follower)
            return;
        const int left = control.x() + width + gap;
        const int followerWidth = stretchFollower ? windowWidth - left - 20 : follower->width();
        follower->setGeometry(left, follower->y(), followerWidth, follower->height());
    };
    QRadioButton &custom = requireControl(Radio_CustomDNSServer());
    fit(custom, custom.text(), kMarkRoom, LB_Servers_DNS(), 10, true);
    QRadioButton &dig = requireControl(Radio_Dig());
    fit(dig, dig.text(), 60, Radio_Internal(), 5, false);
    QLabel &failure = requireControl(ST_OnLookupFailureMarkAddressAs());
    fit(failure, failure.text(), 5, Popup_LookupFailureRule(), 5, false);
    QLabel &sender = requireControl(ST_SenderEmail());
    fit(sender, sender.text(), 5, ED_SenderEmail(), 5, true);
    QCheckBox &helo = requireControl(CK_CustomHelo());
    fit(helo, helo.text(), kMarkRoom, ED_CustomHelo(), 5, true);
    QPushButton &defaults = requireControl(PB_Defaults());
    fit(defaults, defaults.text(), 40, nullptr, 0, false);

    Prefs_Populate();
    isOpening = false;
}

// ---- Toolbar ---------------------------------------------------------------------------

void Dlg_Prefs::ToolbarPrefs_Opening(Toolbar_Prefs &toolbar)
{
    Q_UNUSED(toolbar);
    requireControl(TabPanel1()).setCurrentIndex(0);
}

void Dlg_Prefs::ToolbarPrefs_Pressed(Toolbar_Prefs &toolbar, QAction *item)
{
    Q_UNUSED(toolbar);
    if (!item)
        throw NilObjectException(QStringLiteral("no toolbar item"));
    const QString name = item->objectName();
    int page = -1;
    if (name == QLatin1String("GeneralButton"))
        page = 0;
    else if (name == QLatin1String("AdvancedButton"))
        page = 1;
    else if (name == QLatin1String("RulesButton"))
        page = 2;
    if (page >= 0)
        requireControl(TabPanel1()).setCurrentIndex(page);
}

// ---- Cancel and closing ------------------------------------------------------------------

void Dlg_Prefs::PB_Cancel_Pressed(QPushButton &button)
{
    Q_UNUSED(button);
    closeWindow(QDialog::Rejected);
}

void Dlg_Prefs::closeWindow(int result)
{
    m_closing = true;
    done(result);
}

// Escape and the window manager's close both stand for Cancel.
void Dlg_Prefs::reject()
{
    if (m_closing) {
        QDialog::reject();
        return;
    }
    runHandler([this] { PB_Cancel_Pressed(requireControl(PB_Cancel())); });
}

void Dlg_Prefs::closeEvent(QCloseEvent *event)
{
    if (!m_closing) {
        event->ignore();
        reject();
        return;
    }
    QDialog::closeEvent(event);
}

// ---- Select All -------------------------------------------------------------------------

void Dlg_Prefs::AddMenuHandlers()
{
    AddMenuHandler(QStringLiteral("EditSelectAllMenu"), [this] { return EditSelectAllMenu_Action(); });
    // The window is modal and has no menu bar: its Select All item is its own,
    // with the standard shortcut, kept enabled for the focused control.
    m_selectAll = new QAction(QStringLiteral("Select All"), this);
    m_selectAll->setObjectName(QStringLiteral("EditSelectAllMenu"));
    m_selectAll->setShortcut(QKeySequence::SelectAll);
    m_selectAll->setShortcutContext(Qt::WindowShortcut);
    addAction(m_selectAll);
    connect(m_selectAll, &QAction::triggered, this, [this] {
        runHandler([this] { menuHandlers().run(QStringLiteral("EditSelectAllMenu")); });
    });
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this,
                           [this] { runHandler([this] { Event_MenuBarSelected(); }); });
    for (QLineEdit *field : {static_cast<QLineEdit *>(ED_SenderEmail()), ED_CustomHelo()}) {
        connect(field, &QLineEdit::textChanged, this, [this] { runHandler([this] { Event_MenuBarSelected(); }); });
    }
    Event_MenuBarSelected();
}

void Dlg_Prefs::Event_MenuBarSelected()
{
    reDevuvod::Interface_Control_SelectAll_Enable(focusWidget(), m_selectAll);
}

bool Dlg_Prefs::EditSelectAllMenu_Action()
{
    reDevuvod::Interface_Control_SelectAll(focusWidget());
    return true;
}

// ---- Texts ---------------------------------------------------------------------------

QString Dlg_Prefs::cutAtControlCharacter(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).category() == QChar::Other_Control)
            return text.left(i);
    }
    return text;
}
