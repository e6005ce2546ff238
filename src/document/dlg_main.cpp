#include "document/dlg_main.h"

#include <QToolBar>

#include "app/core/failures.h"
#include "app/gui/shell_services.h"
#include "app/gui/menu.h"
#include "app/gui/named_pictures.h"
#include "app/prefs/main_settings.h"
#include "widgets/desktop_canvas.h"
#include "widgets/graffiti_html_label.h"
#include "widgets/list_box.h"
#include "document/entry_pictures.h"
#include "document/toolbar_main.h"
#include "widgets/window_splitter.h"
#include "loading/load_file_interface.h"
#include "lookup/lookup_interface.h"
#include "platform/gui/attention.h"
#include "platform/heap_release.h"
#include "smtp/verifier_interface.h"
#include "texts/catalogue.h"
#include "texts/gui/email_field.h"
#include "texts/gui/reDevuvod_gui.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryFile>
#include <QTimer>

Dlg_Main::Dlg_Main(QWidget *parent) : DocumentWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
    // The toolbar now stands above the content: the window grows by it.
    applyDesignSize();
    // One point higher and back, so that the resize handling runs with every
    // control present. A hidden window gets its resize events only when it
    // is shown, so each change is handled here as it is made.
    for (const int step : {1, -1}) {
        resize(width(), height() + step);
        if (layout())
            layout()->activate();
        m_anchors->relayout();
        Event_Resizing();
        Event_Resized();
    }
    openControls();
    Event_Opening();
    AddMenuHandlers();
    // From now on each input page shows its own counters and commands.
    connect(PagePanel_Input(), &QStackedWidget::currentChanged, this, [this] { Interface_PageChanged(); });
    connectRun();
    // A closed document's rows, results and controls go back to the system,
    // not only to the allocator, once the whole window is gone.
    connect(this, &QObject::destroyed, [] { platform::releaseFreedHeapSoon(); });
}

// The window shows what its run tells it. The window's own members do the
// showing (subclasses and tests may replace them).
void Dlg_Main::connectRun()
{
    VerificationRun *run = &RunControl;
    connect(run, &VerificationRun::rowShown, this, [this](qint64 row) { selectListRow(row); });
    connect(run, &VerificationRun::countsChanged, this, [this] { Interface_UpdateResults(false); });
    connect(run, &VerificationRun::countsSettled, this, [this] { Interface_SettleResults(); });
    connect(run, &VerificationRun::statusText, this,
            [this](const QString &text, bool isError) { Interface_UpdateStatus(text, isError); });
    connect(run, &VerificationRun::singleResult, this,
            [this](const QString &line, bool isError) { Interface_UpdateSingleResult(line, isError); });
    connect(run, &VerificationRun::singlePicture, this,
            [this](EntryPicture picture) {
                if (DesktopCanvas *icon = StatusIcon())
                    icon->setBackdrop(entryPicturePixmap(picture));
            });
    connect(run, &VerificationRun::documentChanged, this, [this] { Document_HasChanged(true); });
    // The bridges the run's handlers answer and start slots with.
    run->attachBridges(VerifierInterface(), LookupInterface());
    connect(run, &VerificationRun::consoleLine, this, [this](const QString &line) { Console_AddLine(line); });
    connect(run, &VerificationRun::progressShown, this, [this](int percent) {
        if (QProgressBar *bar = ProgressBar_Verify())
            bar->setValue(percent);
    });
    connect(run, &VerificationRun::beepAsked, this, [] { platform::beep(); });
    connect(run, &VerificationRun::displayBatchBegins, this, [this] { Display_BeginBatch(); });
    connect(run, &VerificationRun::displayBatchEnds, this, [this] { Display_EndBatch(); });
    connect(run, &VerificationRun::repaintAsked, this, [this] { update(); });
    connectRunLife();
}

// The workers read and write the window's state from their own threads and
// timers: they are stopped before any of it is released, and the bridges
// are detached so that nothing reaches the window while its children go.
Dlg_Main::~Dlg_Main()
{
    if (cLookupInterface *lookup = LookupInterface())
        lookup->handlers = cLookupInterface::Handlers();
    for (QTimer *timer : {Timer1(), VerifierTimeout()}) {
        if (timer)
            timer->stop();
    }
    // Controls and bridges raise no event into the window any more: their
    // children go after this part of the window (a tab panel losing its pages
    // still reports a change of page).
    for (const auto &entry : m_objects) {
        if (QObject *object = entry.second.data())
            object->disconnect(this);
    }
    if (QWidget *field = ED_EmailAddress())
        field->removeEventFilter(this);
    delete m_anchors;
    m_anchors = nullptr;
    Workers_Stop();
    queueList().setBeforeChange({});
    if (cListBox *list = LB_Queue())
        list->setModel(nullptr);
}

namespace {

const QLatin1String kModifiedMark("[*]");
const QLatin1String kLiteralMark("[*][*]");

} // namespace

void Dlg_Main::setWindowTitle(const QString &title)
{
    QString marked = title;
    marked.replace(kModifiedMark, kLiteralMark);
    QMainWindow::setWindowTitle(marked + kModifiedMark);
}

QString Dlg_Main::windowTitle() const
{
    QString title = QMainWindow::windowTitle();
    if (title.endsWith(kModifiedMark))
        title.chop(kModifiedMark.size());
    return title.replace(kLiteralMark, kModifiedMark);
}

void Dlg_Main::Layout()
{
    setWindowTitle(GenericStrings::kUntitled());
    if (!m_menu) {
        m_menu = new Menu(this);
        setMenuBar(m_menu);
    }
    // A document window with title bar, close, minimise and maximise
    // buttons, and no full-screen button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setMaximumSize(32000, 32000);
    applyDesignSize();
    setAcceptDrops(true);
    if (!m_content) {
        m_content = new QWidget(this);
        m_content->setObjectName(QStringLiteral("ContentArea"));
        setCentralWidget(m_content);
        m_anchors = new AnchorLayout(m_content, QSize(kDesignWidth, kDesignHeight), this);
        connect(m_anchors, &AnchorLayout::rootResized, this, [this] {
            Event_Resizing();
            Event_Resized();
        });
    }
}

void Dlg_Main::CreateControls()
{
    _CreateControls0();
    _CreateControls1();
    _CreateControls2();
    applyTabOrder();
}

// ---- The named objects -----------------------------------------------------------

void Dlg_Main::registerObject(const QString &name, QObject *object)
{
    if (!object)
        throw NilObjectException(QStringLiteral("No object to register as ") + name);
    if (controlNamed(name))
        throw UnsupportedOperationException(QStringLiteral("Two objects named ") + name);
    object->setObjectName(name);
    m_objects.append({name, QPointer<QObject>(object)});
}

QObject *Dlg_Main::controlNamed(const QString &name) const
{
    for (const auto &entry : m_objects) {
        if (entry.first == name)
            return entry.second.data();
    }
    return nullptr;
}

QStringList Dlg_Main::controlNames() const
{
    QStringList names;
    for (const auto &entry : m_objects)
        names.append(entry.first);
    return names;
}

void Dlg_Main::throwIllegalCast(const char *name)
{
    throw IllegalCastException(QStringLiteral("%1 is not of the accessor's class").arg(QLatin1String(name)));
}

cVerifierInterface *Dlg_Main::VerifierInterface() const { return control<cVerifierInterface>("VerifierInterface"); }
cLookupInterface *Dlg_Main::LookupInterface() const { return control<cLookupInterface>("LookupInterface"); }
QTabWidget *Dlg_Main::TabPanel1() const { return control<QTabWidget>("TabPanel1"); }
QPlainTextEdit *Dlg_Main::ED_Log() const { return control<QPlainTextEdit>("ED_Log"); }
QLabel *Dlg_Main::StaticText2() const { return control<QLabel>("StaticText2"); }
QLabel *Dlg_Main::ST_Tested() const { return control<QLabel>("ST_Tested"); }
QLabel *Dlg_Main::StaticText3() const { return control<QLabel>("StaticText3"); }
QLabel *Dlg_Main::ST_Retries() const { return control<QLabel>("ST_Retries"); }
QLabel *Dlg_Main::ST_Current() const { return control<QLabel>("ST_Current"); }
QLabel *Dlg_Main::StaticText5() const { return control<QLabel>("StaticText5"); }
QRadioButton *Dlg_Main::RB_MailServerResponse() const { return control<QRadioButton>("RB_MailServerResponse"); }
QRadioButton *Dlg_Main::RB_DNSServerResponse() const { return control<QRadioButton>("RB_DNSServerResponse"); }
QPlainTextEdit *Dlg_Main::ED_ServerResponse() const { return control<QPlainTextEdit>("ED_ServerResponse"); }
DesktopCanvas *Dlg_Main::Canvas4() const { return control<DesktopCanvas>("Canvas4"); }
DesktopCanvas *Dlg_Main::Canvas5() const { return control<DesktopCanvas>("Canvas5"); }
DesktopCanvas *Dlg_Main::Canvas6() const { return control<DesktopCanvas>("Canvas6"); }
QFrame *Dlg_Main::Separator9() const { return control<QFrame>("Separator9"); }
QFrame *Dlg_Main::Separator10() const { return control<QFrame>("Separator10"); }
QFrame *Dlg_Main::Separator11() const { return control<QFrame>("Separator11"); }
QFrame *Dlg_Main::Separator12() const { return control<QFrame>("Separator12"); }
QFrame *Dlg_Main::Separator13() const { return control<QFrame>("Separator13"); }
QFrame *Dlg_Main::Separator14() const { return control<QFrame>("Separator14"); }
QTableWidget *Dlg_Main::LB_Results() const { return control<QTableWidget>("LB_Results"); }
DesktopCanvas *Dlg_Main::Canvas1() const { return control<DesktopCanvas>("Canvas1"); }
DesktopCanvas *Dlg_Main::Canvas2() const { return control<DesktopCanvas>("Canvas2"); }
DesktopCanvas *Dlg_Main::Canvas3() const { return control<DesktopCanvas>("Canvas3"); }
QLabel *Dlg_Main::StaticText6() const { return control<QLabel>("StaticText6"); }
DesktopCanvas *Dlg_Main::Canvas7() const { return control<DesktopCanvas>("Canvas7"); }
QLabel *Dlg_Main::StaticText7() const { return control<QLabel>("StaticText7"); }
QLabel *Dlg_Main::StaticText8() const { return control<QLabel>("StaticText8"); }
QLabel *Dlg_Main::StaticText9() const { return control<QLabel>("StaticText9"); }
DesktopCanvas *Dlg_Main::Canvas_Chart() const { return control<DesktopCanvas>("Canvas_Chart"); }
QLabel *Dlg_Main::ST_Status() const { return control<QLabel>("ST_Status"); }
DesktopCanvas *Dlg_Main::StatusIcon() const { return control<DesktopCanvas>("StatusIcon"); }
cListBox *Dlg_Main::LB_Queue() const { return control<cListBox>("LB_Queue"); }
QTimer *Dlg_Main::Timer1() const { return control<QTimer>("Timer1"); }
QTimer *Dlg_Main::VerifierTimeout() const { return control<QTimer>("VerifierTimeout"); }
DesktopCanvas *Dlg_Main::CV_ConnectionStatus() const { return control<DesktopCanvas>("CV_ConnectionStatus"); }
WindowSplitter *Dlg_Main::WindowSplitter1() const { return control<WindowSplitter>("WindowSplitter1"); }
Toolbar_Main *Dlg_Main::ToolbarMain() const { return control<Toolbar_Main>("ToolbarMain"); }
QFrame *Dlg_Main::ToolbarSeparator() const { return control<QFrame>("ToolbarSeparator"); }
cLoadFileInterface *Dlg_Main::LoadFileInterface() const { return control<cLoadFileInterface>("LoadFileInterface"); }
QFrame *Dlg_Main::Separator1() const { return control<QFrame>("Separator1"); }
QStackedWidget *Dlg_Main::PagePanel_Input() const { return control<QStackedWidget>("PagePanel_Input"); }
GraffitiHTMLLabel *Dlg_Main::GL_Instructions() const { return control<GraffitiHTMLLabel>("GL_Instructions"); }
EmailField *Dlg_Main::ED_EmailAddress() const { return control<EmailField>("ED_EmailAddress"); }
QPushButton *Dlg_Main::PushButton1() const { return control<QPushButton>("PushButton1"); }
QPushButton *Dlg_Main::PushButton2() const { return control<QPushButton>("PushButton2"); }
QLabel *Dlg_Main::ST_SingleResult() const { return control<QLabel>("ST_SingleResult"); }
QStackedWidget *Dlg_Main::PagePanel_Results() const { return control<QStackedWidget>("PagePanel_Results"); }
QLabel *Dlg_Main::Label_Valid2() const { return control<QLabel>("Label_Valid2"); }
QLabel *Dlg_Main::Label_Valid1() const { return control<QLabel>("Label_Valid1"); }
QLabel *Dlg_Main::Label_Valid() const { return control<QLabel>("Label_Valid"); }
DesktopCanvas *Dlg_Main::CV_GoodMails_Icon() const { return control<DesktopCanvas>("CV_GoodMails_Icon"); }
cColoredCountLabel *Dlg_Main::CV_GoodAddresses() const { return control<cColoredCountLabel>("CV_GoodAddresses"); }
DesktopCanvas *Dlg_Main::CV_Duplicates_Icon() const { return control<DesktopCanvas>("CV_Duplicates_Icon"); }
cColoredCountLabel *Dlg_Main::CV_BadAddresses() const { return control<cColoredCountLabel>("CV_BadAddresses"); }
DesktopCanvas *Dlg_Main::CV_BadMails_Icon() const { return control<DesktopCanvas>("CV_BadMails_Icon"); }
cColoredCountLabel *Dlg_Main::CV_UnableToTestAddresses() const
{
    return control<cColoredCountLabel>("CV_UnableToTestAddresses");
}
QStackedWidget *Dlg_Main::PagePanel_Top() const { return control<QStackedWidget>("PagePanel_Top"); }
DesktopCanvas *Dlg_Main::Canvas8() const { return control<DesktopCanvas>("Canvas8"); }
DesktopCanvas *Dlg_Main::CV_Progress() const { return control<DesktopCanvas>("CV_Progress"); }
QLabel *Dlg_Main::Label_Progress() const { return control<QLabel>("Label_Progress"); }
QLabel *Dlg_Main::ST_Items() const { return control<QLabel>("ST_Items"); }
QProgressBar *Dlg_Main::ProgressBar_Verify() const { return control<QProgressBar>("ProgressBar_Verify"); }

// ---- Window events ---------------------------------------------------------------

// A window made without the application object (widget tests) has no
// application state to keep.
void Dlg_Main::Event_Opening()
{
    if (ShellServices *main = Shell())
        main->MainWindowCount += 1;
    Interface_Init();
}

void Dlg_Main::closeEvent(QCloseEvent *event)
{
    if (m_closed) {
        event->accept();
        return;
    }
    if (Event_CancelClosing()) {
        event->ignore();
        return;
    }
    m_closed = true;
    event->accept();
    // A print goes no further than its page: the window is gone for the user.
    if (m_printing && m_printStop)
        m_printStop();
    Event_Closing();
    Workers_Stop();
}

// While the window prints, a close hides it but leaves the deletion to the
// end of the print (Print_Ended).
void Dlg_Main::Print_Started(std::function<void()> stop)
{
    m_printing = true;
    m_printStop = std::move(stop);
    m_deleteOnCloseAfterPrint = testAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void Dlg_Main::Print_Ended()
{
    m_printing = false;
    m_printStop = nullptr;
    setAttribute(Qt::WA_DeleteOnClose, m_deleteOnCloseAfterPrint);
    if (m_closed && m_deleteOnCloseAfterPrint)
        deleteLater();
}

// A window that never showed goes without the closing question or the
// closing bookkeeping.
void Dlg_Main::Document_Discard()
{
    m_closed = true;
    hide();
    Workers_Stop();
    deleteLater();
}

void Dlg_Main::Event_Closing()
{
    ShellServices *main = Shell();
    if (!main)
        return;
    main->MainWindowCount -= 1;
    requireSettings().Prefs_Window_Left = pos().x();
    requireSettings().Prefs_Window_Top = pos().y();
    requireSettings().Prefs_Window_Height = contentSize().height();
    requireSettings().Prefs_Window_Width = contentSize().width();
    requireSettings().Prefs_Save();
    main->Document_Closed(DocumentNumber);
}

void Dlg_Main::Event_Resized()
{
    Interface_Resize();
}

void Dlg_Main::Event_Resizing()
{
    // Qt reports one resize event per change of size, during a live resize
    // as after it; Event_Resized handles each.
}

void Dlg_Main::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            Event_Activated();
        else
            Event_Deactivated();
    } else if (event->type() == QEvent::WindowStateChange) {
        if (windowState().testFlag(Qt::WindowMaximized))
            Event_Maximized();
        else
            Event_Restored();
    }
}

void Dlg_Main::dragEnterEvent(QDragEnterEvent *event)
{
    if (Event_DragEnter(event->mimeData(), event->proposedAction()))
        event->ignore();
    else
        event->acceptProposedAction();
}

void Dlg_Main::dragLeaveEvent(QDragLeaveEvent *event)
{
    Event_DragExit();
    event->accept();
}

void Dlg_Main::dropEvent(QDropEvent *event)
{
    event->acceptProposedAction();
    Event_DropObject(event->mimeData(), event->dropAction());
    Event_DragExit();
}

// A drag is refused while nothing may be added to the list.
bool Dlg_Main::Event_DragEnter(const QMimeData *, Qt::DropAction)
{
    if (List_RefusesChange(ListChange::Add))
        return true;
    if (DesktopCanvas *dropZone = Canvas8())
        dropZone->setBackdrop(Icon_DropZone_DragOver());
    return false;
}

void Dlg_Main::Event_DragExit()
{
    if (DesktopCanvas *dropZone = Canvas8())
        dropZone->setBackdrop(Icon_DropZone());
}

// The address field's focus and drop events reach the window here.
bool Dlg_Main::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ED_EmailAddress()) {
        switch (event->type()) {
        case QEvent::FocusIn:
            ED_EmailAddress_FocusReceived();
            break;
        case QEvent::FocusOut:
            ED_EmailAddress_FocusLost();
            break;
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            drop->acceptProposedAction();
            ED_EmailAddress_DropObject(drop->mimeData(), drop->dropAction());
            return true;
        }
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Resize handling ---------------------------------------------------------------

void Dlg_Main::Interface_Resize()
{
    if (!m_content)
        return;
    for (QWidget *control : std::initializer_list<QWidget *>{Separator1(), Canvas8(), CV_Progress(), PagePanel_Top(),
                                                             PagePanel_Input(), PagePanel_Results()}) {
        if (!control)
            continue;
        const QRect rect = m_anchors->rectOf(control);
        const int left = int(m_content->width() / 2.0 - rect.width() / 2.0); // toward zero
        m_anchors->place(control, QRect(QPoint(left, rect.top()), rect.size()));
    }
    Chart_Update();
    if (QStackedWidget *top = PagePanel_Top())
        top->update();
}

void Dlg_Main::placeWidth(QWidget *control, int left, int width)
{
    const QRect rect = m_anchors->rectOf(control);
    m_anchors->place(control, QRect(left, rect.top(), width, rect.height()));
}

// ---- Menus -----------------------------------------------------------------------

void Dlg_Main::AddMenuHandlers()
{
    const struct {
        const char *name;
        bool (Dlg_Main::*handler)();
    } kHandlers[] = {
        {"FileSelectFile", &Dlg_Main::FileSelectFile_Action},
        {"FileClose", &Dlg_Main::FileClose_Action},
        {"FileSaveResult", &Dlg_Main::FileSaveResult_Action},
        {"VerifyVerify", &Dlg_Main::VerifyVerify_Action},
        {"EditSelectAllMenu", &Dlg_Main::EditSelectAllMenu_Action},
        {"EditFind", &Dlg_Main::EditFind_Action},
        {"EditFindAgain", &Dlg_Main::EditFindAgain_Action},
        {"FileSave", &Dlg_Main::FileSave_Action},
        {"FileSaveas", &Dlg_Main::FileSaveas_Action},
        {"FilePrintMenu", &Dlg_Main::FilePrintMenu_Action},
        {"EditPaste", &Dlg_Main::EditPaste_Action},
    };
    for (const auto &row : kHandlers) {
        const auto handler = row.handler;
        AddMenuHandler(QString::fromLatin1(row.name), [this, handler] { return (this->*handler)(); });
    }
}

// Runs each time the window's menus are brought up to date (a menu opens, a
// shortcut is about to fire, a part of the window asks for a refresh),
// after the application's own enabling. The items come from the command
// table, so the menu offers what the toolbar offers.
void Dlg_Main::Event_MenuBarSelected()
{
    if (!m_menu)
        return;
    const auto item = [this](const char *name) -> QAction & {
        QAction *found = m_menu->item(QString::fromLatin1(name));
        if (!found)
            throw NilObjectException(QStringLiteral("The menu bar has no such item."));
        return *found;
    };
    const CommandState state = Interface_CommandState(true);
    const CommandEnabling enabling = commandEnabling(state);
    item("FileSelectFile").setEnabled(enabling.menuImport);
    item("FileClose").setEnabled(enabling.menuClose);
    item("FileSave").setEnabled(enabling.menuSave);
    item("FileSaveas").setEnabled(enabling.menuSave);
    QAction &verify = item("VerifyVerify");
    verify.setText(enabling.verifyStops ? kStandardButtons::kStopBtn() : kStandardButtons::kStartBtn());
    // Start answers Ctrl+K; during a run the item is Stop and answers Ctrl+.
    verify.setShortcut(
        Menu::shortcutFromNotation(enabling.verifyStops ? QStringLiteral("Cmd+.") : QStringLiteral("Cmd+K")));
    verify.setEnabled(enabling.menuVerify);
    reDevuvod::Interface_Control_SelectAll_Enable(focusWidget(), &item("EditSelectAllMenu"));
    // Undo stays as the editing rules left it only for a list with rows.
    const auto *recordedList = qobject_cast<const QAbstractItemView *>(FocusedControl.data());
    if (!recordedList || !recordedList->model() || recordedList->model()->rowCount() == 0)
        item("EditUndo").setEnabled(false);
    item("FileSaveResult").setEnabled(enabling.menuExport);
    item("EditFindAgain").setEnabled(enabling.menuFindAgain);
    item("EditFind").setEnabled(enabling.menuFind);
    item("FilePrintMenu").setEnabled(enabling.menuPrint);
    // Paste into the list; a focused text field pastes by its own rules.
    if (!textControlCanDo(this, QStringLiteral("EditPaste")))
        item("EditPaste").setEnabled(enabling.menuPaste);
    // The application's items that open windows of parts not yet in the
    // program are not offered.
    const auto offerOnly = [&](const char *name, bool available) {
        QAction &entry = item(name);
        entry.setEnabled(entry.isEnabled() && available);
    };
    offerOnly("EditPreferences", enabling.menuPreferences);
    offerOnly("HelpSupportMenu", enabling.menuSupport);
    offerOnly("AppleAboutMenu", enabling.menuAbout);
    offerOnly("AppleCheckForUpdatesMenu", enabling.menuCheckForUpdates);
    offerOnly("HelpWhatsNewMenu", enabling.menuWhatsNew);
}

bool Dlg_Main::FileSelectFile_Action()
{
    File_Select();
    return false;
}

// Refused while the document is being written.
bool Dlg_Main::FileClose_Action()
{
    if (!Status_Saving_Document)
        close();
    return false;
}

bool Dlg_Main::FileSaveResult_Action()
{
    File_Save();
    return false;
}

bool Dlg_Main::VerifyVerify_Action()
{
    return VerifyVerify_Choose();
}

int Dlg_Main::chromeHeight() const
{
    // Size hints of widgets not yet polished differ from those once shown.
    int chrome = 0;
    if (QWidget *bar = menuWidget(); bar && !bar->isHidden()) {
        bar->ensurePolished();
        chrome += bar->sizeHint().height();
    }
    for (QToolBar *toolbar : findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!toolbar->isHidden() && toolBarArea(toolbar) == Qt::TopToolBarArea) {
            toolbar->ensurePolished();
            for (QWidget *item : toolbar->findChildren<QWidget *>())
                item->ensurePolished();
            chrome += toolbar->sizeHint().height();
        }
    }
    return chrome;
}

QSize Dlg_Main::contentSize() const
{
    return size() - QSize(0, chromeHeight());
}

void Dlg_Main::setContentSize(const QSize &size)
{
    resize(size + QSize(0, chromeHeight()));
}

void Dlg_Main::applyDesignSize()
{
    const QSize design(kDesignWidth, kDesignHeight);
    setMinimumSize(design + QSize(0, chromeHeight()));
    setContentSize(design);
}
