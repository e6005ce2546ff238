/*
 * Runs the application object: guarded start-up, menu dispatch and enabling, the Window menu,
 * quitting, document windows and Open Recent. Run defers Launch to the first event-loop turn,
 * where Event_Opening's ordered steps come before opening the command-line documents or an
 * untitled one. Menu choices and enabling passes set MenuContext so accessors read the bar
 * concerned, and try a text control, then the window's handler owners, then the application's
 * handlers. OpenedDoc maps document numbers to windows, with slot 0 left empty, and each Open
 * Recent change goes to every bar.
 */
#include "app/main_app.h"

#include "app/core/exception_log.h"
#include "app/core/failures.h"
#include "app/gui/documents.h"
#include "app/gui/menu.h"
#include "app/gui/named_pictures.h"
#include "app/gui/printer_settings.h"
#include "app/gui/progress_window.h"
#include "app/gui/review.h"
#include "app/update_launch_check.h"
#include "platform/process_activity.h"
#include "platform/thread_sync.h"
#include "texts/app_version.h"
#include "texts/catalogue.h"
#include "texts/gui/notifier.h"
#include "texts/version_text.h"

#include <QAction>
#include <QDate>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace {

// Looks an item up through its accessor; a bar without it is a nil object.
QAction &need(QAction *item)
{
    // Every accessor result in Event_MenuBarSelected passes through here, so a bar that lacks one
    // of those items ends that bar's pass with this failure, which runGuarded in
    // Interface_EnableMenuItems logs.
    if (!item)
        throw NilObjectException(QStringLiteral("The menu bar has no such item."));
    return *item;
}

QString productName()
{
    return QString::fromLatin1(catalogue::kProductName);
}

// Sets the bar in use for the accessors while a pass or a handler runs.
class MenuContext {
public:
    // Saves the bar in use and restores it on destruction, so a pass nested inside a handler hands
    // the outer bar back to currentMenuBar; a saved bar destroyed meanwhile comes back as null
    // through QPointer.
    MenuContext(QPointer<Menu> &context, Menu *bar) : m_context(context), m_saved(context)
    {
        m_context = bar;
    }
    ~MenuContext() { m_context = m_saved; }
    MenuContext(const MenuContext &) = delete;
    MenuContext &operator=(const MenuContext &) = delete;

private:
    QPointer<Menu> &m_context;
    QPointer<Menu> m_saved;
};

// The interface language: a translation of the catalogue for the system's
// language, when one is installed beside the program or in the shared data
// folders ("corvane/translations/<CODE>.txt"). Read once, before any worker
// thread exists; English otherwise.
void loadCatalogueTranslation()
{
    // The folder beside the executable is tried first, then the shared data folders in the order
    // QStandardPaths gives; the first folder whose load returns a non-empty result ends the
    // search.
    QStringList folders = {QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
    folders += QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("corvane/translations"),
                                         QStandardPaths::LocateDirectory);
    for (const QString &folder : folders) {
        if (!catalogue::loadInterfaceLanguage(folder).isEmpty())
            return;
    }
}

} // namespace

Main *App()
{
    // qobject_cast reads only the class description: safe on any thread, and
    // nullptr (not a wrong pointer) under a plain QApplication in widget tests.
    return qobject_cast<Main *>(QCoreApplication::instance());
}

Main &requireApp()
{
    Main *main = App();
    if (!main)
        throw NilObjectException(QStringLiteral("no application object"));
    return *main;
}

Main::Main(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(productName());
    setOrganizationName(QString::fromLatin1(catalogue::kMakerName));
    const appversion::VersionData &version = appversion::kCurrent;
    setApplicationVersion(QStringLiteral("%1.%2.%3")
                              .arg(version.majorVersion)
                              .arg(version.minorVersion)
                              .arg(version.patchVersion));
    // Windows may close during start-up (the progress window of the legacy
    // move) before the first document window exists: Run() turns quitting on
    // the last window's close back on once start-up is over.
    setQuitOnLastWindowClosed(false);
    // The empty first slot makes registered windows number from 1; Document_Closed and
    // Document_AlreadyOpened leave index 0 alone.
    OpenedDoc.append(DocumentPointer());
    connect(this, &QGuiApplication::applicationStateChanged, this, &Main::applicationStateChanged);
    // Registered in the constructor, before exec, so the first enabling pass already sees the
    // application's handlers.
    ApplicationAddMenuHandlers();
}

Main::~Main() = default;

int Main::Run()
{
    // Loaded first, before Launch sets any menu caption from the catalogue.
    loadCatalogueTranslation();
    if (m_windows.registerFileTypes)
        m_windows.registerFileTypes();
    // The arguments are read now, but the documents open only once exec() is running, through the
    // zero-delay timer, so alerts and yields during start-up happen inside a running event loop.
    const QStringList documentsToOpen = documents::documentArguments(arguments());
    QTimer::singleShot(0, this, [this, documentsToOpen] {
        Launch(documentsToOpen);
        setQuitOnLastWindowClosed(true);
    });
    return exec();
}

void Main::Launch(const QStringList &documentsToOpen)
{
    // Each step is guarded on its own: a failure in Event_Opening is logged and the documents are
    // still opened, and a failure opening one file does not stop the next.
    runGuarded([this] { Event_Opening(); });
    if (documentsToOpen.isEmpty()) {
        runGuarded([this] { Event_DocumentCreated(); });
        return;
    }
    for (const QString &file : documentsToOpen)
        runGuarded([this, &file] { Event_DocumentOpened(file); });
}

// Turns any exception from body into a logged unhandled failure, so code called from signals and
// timers never lets one reach the event loop.
template <class F>
void Main::runGuarded(F &&body)
{
    try {
        body();
    } catch (...) {
        Event_UnhandledException(std::current_exception());
    }
}

bool Main::notify(QObject *receiver, QEvent *event)
{
    // An event another thread posted (threadsync::PostedCall) is read here
    // first, before its receiver takes it over.
    threadsync::takeOver(event);
    try {
        // ShortcutOverride arrives before a key combination is matched against the menus;
        // refreshing the bar's enabling here lets the shortcut see current item states.
        if (event->type() == QEvent::ShortcutOverride)
            prepareShortcut(receiver, event);
        return QApplication::notify(receiver, event);
    } catch (...) {
        Event_UnhandledException(std::current_exception());
        // An event whose delivery threw is reported as not handled.
        return false;
    }
}

bool Main::Event_UnhandledException(std::exception_ptr failure)
{
    logUnhandledException(failure);
    return true;
}

// ---- Start-up ----------------------------------------------------------------

void Main::startupStep(const char *name)
{
    // Lets an observer see each step's name before the step runs; with none installed, steps run
    // without notice.
    if (m_startupObserver)
        m_startupObserver(QString::fromLatin1(name));
}

void Main::setStartupObserver(std::function<void(const QString &)> observer)
{
    m_startupObserver = std::move(observer);
}

void Main::Event_Opening()
{
    startupStep("Startingup");
    // Startingup stays true until the first document window is shown or opened; Document_Create
    // and Document_SetSize read it.
    Startingup = true;
    startupStep("isSandBoxed");
    isSandBoxed = reDevuvod::Sandbox_isSandboxed();
    startupStep("Prefs_LookupType");
    Prefs_LookupType = 0;
    Prefs_InternalLookupAvailable = true;
    startupStep("Prefs_AppVersion");
    Prefs_AppVersion = reDevuvod::Application_GetLongVersion();
    startupStep("Prefs_DNSServer");
    Prefs_DNSServer_1 = QString::fromLatin1(kBuiltInDNSServer1);
    Prefs_DNSServer_2 = QString::fromLatin1(kBuiltInDNSServer2);
    Prefs_DNSServer_Default = Prefs_DNSServer_1;
    startupStep("Prefs_CreateFolders");
    // Runs before Prefs_Load, so anything these two steps create or copy is in place for the load.
    Prefs_CreateFolders();
    startupStep("Prefs_CopyOldFiles");
    Prefs_CopyOldFiles();
    startupStep("Interface_InitIcons");
    Interface_InitIcons();
    startupStep("Window_Number");
    // -1 lets the increment in Interface_UpdateWindowMenu give the first window number 0, which
    // gets no numbered title; the second untitled window becomes number 1.
    Window_Number = -1;
    startupStep("AppleAboutMenu");
    // Each "%1" is filled with the product name; setMenuItemCaption also stores the caption so
    // that bars made later get it through Menu_Adopt.
    setMenuItemCaption(QStringLiteral("AppleAboutMenu"),
                       catalogue::replaceFirst(StandardMenus::kAppleAboutMenu(), QStringLiteral("%1"), productName()));
    startupStep("HelpAppMenu");
    setMenuItemCaption(QStringLiteral("HelpAppMenu"),
                       catalogue::replaceFirst(StandardMenus::kHelpAppHelpMenu(), QStringLiteral("%1"), productName()));
    startupStep("HelpHomePageMenu");
    setMenuItemCaption(QStringLiteral("HelpHomePageMenu"),
                       catalogue::replaceFirst(StandardMenus::kHelpHomePageMenu(), QStringLiteral("%1"),
                                               QString::fromLatin1(catalogue::kMakerName)));
    startupStep("Prefs_Load");
    Prefs_Load();
    // A page set-up that cannot be read (garbled, or written for a paper or
    // margins this version does not take) is asked for again at the next
    // print, as before the first one.
    if (!Prefs_PrinterSettings.isEmpty() && !printersettings::fromText(Prefs_PrinterSettings))
        Prefs_PrinterSettings.clear();
    // A preferences file that is there but could not be read (a folder at
    // its path, no permission, a link to nothing) is never written over in
    // this session: Prefs_Save refuses, so settings changed meanwhile hold
    // until the program quits. The user is told once, here.
    if (!Prefs_FileReadOk() && !Prefs_FilePath().isEmpty()) {
        reDevuvod::Interface_ShowAlert(
            reDevuvod::kAlertCaution, kStandardButtons::kPreferencesBtn(), GenericErrors::kError_PrefsNotRead(),
            catalogue::fill(GenericErrors::kError_PrefsNotReadExplanation(), productName(), Prefs_FilePath()),
            kStandardButtons::kOkBtn(), QString(), QString(), false, false, nullptr, false);
    }
    startupStep("Document_GetTLDList");
    // Built after Prefs_Load; the table's language comes from Version::kLanguageCode, and the
    // event loop runs once after every line of the list.
    Document_GetTLDList();
    startupStep("LaunchCount");
    // Incremented once per launch, after Prefs_Load and before any document window, whose first
    // appearance calls Ask_For_Review with this count.
    moReview::LaunchCount += 1;
    startupStep("Prefs_HostName");
    Prefs_HostName = Prefs_GetHostName();
}

void Main::Event_DocumentCreated()
{
    Document_Create(QString(), true);
    // Every document created or opened at launch leads to an update check; LaunchCheck gets
    // today's date as a number and a callback that starts a check through the installed hook.
    Prefs_CheckForUpdates();
}

void Main::Event_DocumentOpened(const QString &file)
{
    Document_Create(file, false);
    Prefs_CheckForUpdates();
}

void Main::applicationStateChanged(Qt::ApplicationState state)
{
    // Every state other than active counts as leaving, but only while Activated is set, so Active,
    // Inactive, Hidden calls Event_Deactivated once.
    runGuarded([this, state] {
        if (state == Qt::ApplicationActive)
            Event_Activated();
        else if (Activated)
            Event_Deactivated();
    });
}

void Main::Event_Activated()
{
    // The menus are refreshed before Activated turns true.
    Interface_RefreshMenus();
    Activated = true;
    moNotifierModule::KillNotifiers();
}

void Main::Event_Deactivated()
{
    Activated = false;
}

void Main::Interface_InitIcons()
{
    // A null icon leaves the window icon as it was.
    Prefs_AppIcon = Icon_App_128x128();
    if (!Prefs_AppIcon.isNull())
        setWindowIcon(QIcon(Prefs_AppIcon));
}

void Main::Document_GetTLDList()
{
    TLDTypeList = buildTldTypeList();
}

void Main::Log_Exception(const QString &location, const QString &kind)
{
    ::Log_Exception(location, kind);
}

void Main::legacyMoveProgress(int value, int maximum)
{
    // Opens the shared progress window on the first report only; m_legacyProgressOpen remembers
    // that until legacyMoveDone. Each report sets the status, maximum and value, so (3, 10) shows
    // 3 of 10.
    Dlg_Progress *progress = Dlg_Progress::instance();
    if (!m_legacyProgressOpen) {
        progress->Show();
        m_legacyProgressOpen = true;
    }
    progress->ST_Status()->setText(GenericStatus::kStatus_UpdatingPreferences());
    progress->ProgressBar1()->setMaximumValue(maximum);
    progress->ProgressBar1()->setValue(value);
    progress->ProgressBar1()->update();
}

void Main::legacyMoveDone()
{
    if (m_legacyProgressOpen)
        Dlg_Progress::instance()->Close();
    // Cleared even when no window was open, so the next move starts with a fresh Show.
    m_legacyProgressOpen = false;
}

// ---- Menu handlers of the application ----------------------------------------

void Main::AddMenuHandler(const QString &itemName, MenuHandler handler)
{
    m_menuHandlers.AddMenuHandler(itemName, std::move(handler));
}

// Each row binds a member-function pointer; the lambda captures that pointer by value, not the
// row, and calls it on this.
void Main::ApplicationAddMenuHandlers()
{
    const struct {
        const char *name;
        bool (Main::*handler)();
    } kHandlers[] = {
        {"AppleAboutMenu", &Main::AppleAboutMenu_Action},
        {"FileNew", &Main::FileNew_Action},
        {"EditPreferences", &Main::EditPreferences_Action},
        {"HelpAppMenu", &Main::HelpAppMenu_Action},
        {"HelpHomePageMenu", &Main::HelpHomePageMenu_Action},
        {"HelpSupportMenu", &Main::HelpSupportMenu_Action},
        {"AppleCheckForUpdatesMenu", &Main::AppleCheckForUpdatesMenu_Action},
        {"FileOpen", &Main::FileOpen_Action},
        {"FilePageSetupMenu", &Main::FilePageSetupMenu_Action},
        {"HelpWhatsNewMenu", &Main::HelpWhatsNewMenu_Action},
        {"WindowMenuUntitled", &Main::WindowMenuUntitled_Action},
    };
    for (const auto &row : kHandlers) {
        const auto handler = row.handler;
        AddMenuHandler(QString::fromLatin1(row.name), [this, handler] { return (this->*handler)(); });
    }
}

bool Main::AppleAboutMenu_Action()
{
    showAboutWindow();
    return false;
}

bool Main::WindowMenuUntitled_Action()
{
    return false;
}

bool Main::FileNew_Action()
{
    Document_Create(QString(), true);
    return false;
}

bool Main::EditPreferences_Action()
{
    showPreferencesWindow();
    return false;
}

// Help and What's New return true, the other handlers false; MenuItem_Chosen only tests whether
// the application's run gave a value, not which.
bool Main::HelpAppMenu_Action()
{
    Help_Show();
    return true;
}

bool Main::HelpHomePageMenu_Action()
{
    openUrl(makerPage(QString::fromLatin1(kHomePagePath)));
    return false;
}

bool Main::HelpSupportMenu_Action()
{
    showSupportChatWindow();
    return false;
}

bool Main::AppleCheckForUpdatesMenu_Action()
{
    startUpdateCheck(true);
    return false;
}

bool Main::FileOpen_Action()
{
    const QString filter = Version::kAppDocTypeDisplayName() + QStringLiteral(" (*.cvq)");
    // A cancelled dialog gives the empty path, which Document_Create answers with nothing but a
    // menu refresh.
    const QString file = QFileDialog::getOpenFileName(activeWindow(), QString(), QString(), filter);
    Document_Create(file, false);
    return false;
}

bool Main::FilePageSetupMenu_Action()
{
    QPrinter printer;
    // A stored set-up that does not parse leaves the printer's default layout.
    if (const auto layout = printersettings::fromText(Prefs_PrinterSettings))
        printer.setPageLayout(*layout);
    QPageSetupDialog dialog(&printer, activeWindow());
    // Only an accepted dialog stores and saves the new layout; cancelling keeps the stored text as
    // it was.
    if (printersettings::execPageDialog(dialog, printer) == QDialog::Accepted) {
        Prefs_PrinterSettings = printersettings::toText(printer.pageLayout());
        Prefs_Save();
    }
    return false;
}

bool Main::HelpWhatsNewMenu_Action()
{
    ShowWhatsNew();
    return true;
}

// Builds an https URL from kMakerHost and the given path, which is set as it stands.
QUrl Main::makerPage(const QString &path)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QString::fromLatin1(kMakerHost));
    url.setPath(path);
    return url;
}

void Main::Help_Show()
{
    openUrl(makerPage(QString::fromLatin1(kManualPath)));
}

void Main::openUrl(const QUrl &url)
{
    // An installed opener takes every URL in place of QDesktopServices.
    if (m_urlOpener)
        m_urlOpener(url);
    else
        QDesktopServices::openUrl(url);
}

void Main::setUrlOpener(std::function<void(const QUrl &)> opener)
{
    m_urlOpener = std::move(opener);
}

void Main::setInfoWindows(InfoWindowHooks hooks)
{
    m_info = std::move(hooks);
}

void Main::ShowWhatsNew()
{
    if (m_info.showWhatsNew)
        m_info.showWhatsNew();
}

void Main::showAboutWindow()
{
    if (m_info.showAbout)
        m_info.showAbout();
}

void Main::setWindows(ShellWindowHooks hooks)
{
    m_windows = std::move(hooks);
}

void Main::showPreferencesWindow()
{
    if (m_windows.showPreferences)
        m_windows.showPreferences();
}

void Main::showSupportChatWindow()
{
    // With no hook installed the item does nothing; a hook that gives no window is a
    // NilObjectException.
    if (!m_info.supportChatWindow)
        return;
    QWidget *chat = m_info.supportChatWindow();
    if (!chat)
        throw NilObjectException(QStringLiteral("No support-chat window."));
    chat->show();
    chat->raise();
    chat->activateWindow();
}

void Main::Support_ShowForDocument(QWidget *documentWindow)
{
    // ParentWindow is recorded even when no chat hook exists.
    ParentWindow = documentWindow;
    if (!m_info.supportChatWindow)
        return;
    QWidget *chat = m_info.supportChatWindow();
    if (!chat)
        throw NilObjectException(QStringLiteral("No support-chat window."));
    // A stored left or top of 0 counts as never placed: the chat is centred on the document
    // window, not modal; otherwise it is shown where it already is.
    if (Prefs_KnowledgeBaseWindow_Left == 0 || Prefs_KnowledgeBaseWindow_Top == 0) {
        ShowDialog(chat, documentWindow, false);
    } else {
        chat->show();
    }
    chat->raise();
    chat->activateWindow();
}

void Main::startUpdateCheck(bool interactive)
{
    if (m_info.startUpdateCheck)
        m_info.startUpdateCheck(interactive);
}

void Main::Prefs_CheckForUpdates()
{
    updatecheck::LaunchCheck(*this, reDevuvod::Date_ConvertToNumber(QDate::currentDate()),
                             [this](bool interactive) { startUpdateCheck(interactive); });
}

void Main::factorySettingsRestored()
{
    // After this the bars hold an empty list and the enabling pass shows the "none" item; unlike
    // RecentMenu_ClearChosen, nothing is saved here.
    for (cRecentMenuItem &entry : RecentMenuItem)
        entry.Visible = false;
    RecentMenuItem.clear();
    recentEntriesChanged();
    Interface_RefreshMenus();
}

void Main::ShowDialog(QWidget *dialog, QWidget *documentWindow, bool modal)
{
    // ParentWindow is set before the dialog shows; failures of the Common kinds are logged under
    // this location rather than passed to the caller.
    ParentWindow = documentWindow;
    catchAndLog(QStringLiteral("[Main] ShowDialog (method)"), CatchKinds::Common,
                [&] { moReview::Show_Dialog(dialog, documentWindow, modal); });
}

void Main::RemoveBOM(QLineEdit *field)
{
}

// ---- Menus ------------------------------------------------------------------------

Menu *Main::currentMenuBar() const
{
    // While a pass or handler runs, its bar is the answer; otherwise the bar of the active window,
    // which may be null.
    if (m_menuContext)
        return m_menuContext.data();
    return Menu::ofWindow(activeWindow());
}

void Main::Menu_Adopt(Menu *bar)
{
    // Captions set before this bar existed reach it here; then it gets the current Open Recent
    // list.
    for (auto caption = m_itemCaptions.cbegin(); caption != m_itemCaptions.cend(); ++caption) {
        if (QAction *item = bar->item(caption.key()))
            item->setText(caption.value());
    }
    bar->setRecentEntries(RecentMenuItem);
}

void Main::setMenuItemCaption(const QString &itemName, const QString &caption)
{
    // Stored first, so a bar created later still gets the caption through Menu_Adopt.
    m_itemCaptions.insert(itemName, caption);
    for (Menu *bar : Menu::instances()) {
        if (QAction *item = bar->item(itemName))
            item->setText(caption);
    }
}

void Main::MenuItem_Chosen(Menu *bar, QAction *item)
{
    runGuarded([&] {
        // The context lasts the whole handler, so accessors used inside read this bar even when
        // another window becomes active meanwhile.
        const MenuContext context(m_menuContext, bar);
        const QString name = item->objectName();
        QWidget *window = bar->window();
        // A text control's command comes first; then the window's handler owners in
        // menuHandlerChain order, where only a handler returning true ends the search; then the
        // application's handlers.
        if (textControlDo(window, name))
            return;
        for (MenuHandlerOwner *owner : menuHandlerChain(window)) {
            if (owner->menuHandlers().run(name).value_or(false))
                return;
        }
        const std::optional<bool> handled = m_menuHandlers.run(name);
        // Quit is the fallback for FileQuit only when the application's run gives no value; a
        // registered handler of that name takes its place whatever it returns.
        if (!handled && name == u"FileQuit")
            Quit();
    });
}

void Main::enableAutomatically(Menu *bar)
{
    QWidget *window = bar->window();
    const QList<MenuHandlerOwner *> chain = menuHandlerChain(window);
    // Mirrors the dispatch of MenuItem_Chosen; FileQuit always counts, since Quit stands behind
    // it.
    const auto hasHandler = [&](const QString &name) {
        if (name == u"FileQuit" || m_menuHandlers.has(name))
            return true;
        for (const MenuHandlerOwner *owner : chain) {
            if (owner->menuHandlers().has(name))
                return true;
        }
        return false;
    };
    for (QAction *item : bar->namedItems()) {
        if (item->isSeparator())
            continue;
        const QString name = item->objectName();
        // A text control's answer, when it gives one, decides alone; otherwise an item is enabled
        // only when it is auto-enabled and some handler could take it.
        if (const std::optional<bool> textCan = textControlCanDo(window, name))
            item->setEnabled(*textCan);
        else
            item->setEnabled(Menu::isAutoEnabled(item) && hasHandler(name));
    }
}

void Main::Interface_EnableMenuItems(Menu *bar)
{
    if (!bar)
        return;
    runGuarded([&] {
        const MenuContext context(m_menuContext, bar);
        // Automatic enabling first, then the application's fixed items, then the owners' passes
        // from the end of the chain back to its start, so the owner first in the chain has the
        // last word.
        enableAutomatically(bar);
        Event_MenuBarSelected();
        const QList<MenuHandlerOwner *> chain = menuHandlerChain(bar->window());
        for (auto owner = chain.crbegin(); owner != chain.crend(); ++owner)
            (*owner)->Event_MenuBarSelected();
    });
}

void Main::Interface_RefreshMenus()
{
    for (Menu *bar : Menu::instances())
        Interface_EnableMenuItems(bar);
}

void Main::Event_MenuBarSelected()
{
    need(AppleAboutMenu()).setEnabled(true);
    need(FileNew()).setEnabled(true);
    need(FileOpen()).setEnabled(true);
    need(FileMenuRecentDocuments()).setEnabled(true);
    need(EditPreferences()).setEnabled(true);
    // With no entries the Clear item and its separator hide and the "none" item shows; with
    // entries it is the reverse.
    const bool hasEntries = !RecentMenuItem.isEmpty();
    QAction &clear = need(RecentDocumentsClearMenu());
    clear.setVisible(hasEntries);
    clear.setEnabled(hasEntries);
    need(RecentDocumentsSeparator()).setVisible(hasEntries);
    need(RecentDocumentNoneMenu()).setVisible(!hasEntries);
}

void Main::prepareShortcut(QObject *receiver, QEvent *event)
{
    const auto *key = static_cast<QKeyEvent *>(event);
    // Keys without Ctrl, Alt or Meta skip the enabling pass, so plain typing does not run it.
    if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return;
    auto *widget = qobject_cast<QWidget *>(receiver);
    // The bar is that of the receiver's top-level window; a receiver that is no widget, or a
    // window without a bar, gets no pass.
    if (Menu *bar = widget ? Menu::ofWindow(widget->window()) : nullptr)
        Interface_EnableMenuItems(bar);
}

void Main::Interface_ListWindows(QMenu *windowMenu)
{
    // Items leave the menu at once but are deleted only once control is back in the event loop.
    for (QAction *old : windowMenu->actions()) {
        windowMenu->removeAction(old);
        old->deleteLater();
    }
    QWidget *front = windowMenu->window();
    // When the menu belongs to a bar, the checked entry is that bar's window rather than the
    // menu's own window.
    if (auto *bar = qobject_cast<Menu *>(windowMenu->parent()))
        front = bar->window();
    for (const DocumentPointer &entry : std::as_const(OpenedDoc)) {
        DocumentWindow *document = entry.window();
        if (!document)
            continue;
        QString caption = document->documentTitle();
        // Doubling each "&" makes a title such as "A&B" show as written instead of marking a
        // mnemonic.
        auto *action = new QAction(caption.replace(u'&', QStringLiteral("&&")), windowMenu);
        action->setCheckable(true);
        action->setChecked(document == front);
        // Through QPointer, choosing the entry of a window that has since closed does nothing.
        QPointer<DocumentWindow> target = document;
        connect(action, &QAction::triggered, this, [target] {
            if (target) {
                target->show();
                target->raise();
                target->activateWindow();
            }
        });
        windowMenu->addAction(action);
    }
}

// Closes the windows as closing all windows does, in the order the system
// lists them, until one refuses; but a document window that prints comes
// after all the others, so that a quit cancelled at another window's
// question leaves its print going, and the progress window of a print goes
// with its print.
void Main::Quit()
{
    QWidget *lastModal = nullptr;
    // Modal windows close first, the active one each time; a refusal ends the quit, and the loop
    // also stops when the same modal stays active after its close or is hidden.
    while (QWidget *modal = activeModalWidget()) {
        if (modal == lastModal || !modal->isVisible())
            break;
        lastModal = modal;
        if (!modal->close())
            return;
    }
    QList<QPointer<QWidget>> closed;
    const auto nextToClose = [&closed](bool printing) -> QWidget * {
        for (QWidget *window : topLevelWidgets()) {
            if (!window->isVisible() || window->windowType() == Qt::Desktop
                || window->testAttribute(Qt::WA_DontShowOnScreen) || closed.contains(window))
                continue;
            // A progress window whose isOwn is true is never closed by this loop.
            if (const auto *progress = qobject_cast<Dlg_Progress *>(window); progress && progress->isOwn())
                continue;
            const auto *document = qobject_cast<DocumentWindow *>(window);
            // The first pass takes every window that is not a printing document window; the second
            // takes only printing document windows.
            if ((document && document->isPrinting()) == printing)
                return window;
        }
        return nullptr;
    };
    for (const bool printing : {false, true}) {
        while (QWidget *window = nextToClose(printing)) {
            // A window that hid without being destroyed is in closed and is not picked again.
            closed.append(window);
            if (!window->close())
                return;
        }
    }
    // Even when every close succeeded, a document window that is still visible stops the quit.
    for (QWidget *window : topLevelWidgets()) {
        if (qobject_cast<DocumentWindow *>(window) && window->isVisible())
            return;
    }
    quit();
}

// ---- Documents ----------------------------------------------------------------------

DocumentWindow *Main::newDocumentWindow()
{
    // A missing hook and a hook that gives no window are the same failure.
    DocumentWindow *window = m_windows.newDocumentWindow ? m_windows.newDocumentWindow() : nullptr;
    if (!window)
        throw NilObjectException(QStringLiteral("No document window to create."));
    return window;
}

void Main::registerDocumentWindow(DocumentWindow *window)
{
    OpenedDoc.append(DocumentPointer(window));
    // The number is the new slot's index, so numbers grow from 1 and are never reused; a closed
    // window's slot stays, set to null.
    window->setDocumentNumber(OpenedDoc.size() - 1);
}

void Main::Document_Closed(qint64 documentNumber)
{
    // VerifyDlg is dropped on every close, whichever window closed.
    VerifyDlg = nullptr;
    // Slot 0 and numbers outside the table are ignored.
    if (documentNumber > 0 && documentNumber < OpenedDoc.size())
        OpenedDoc[documentNumber] = nullptr;
}

void Main::Document_Create(const QString &file, bool isNew)
{
    if (isNew) {
        DocumentWindow *window = newDocumentWindow();
        VerifyDlg = window;
        Interface_UpdateWindowMenu(QString());
        // Placed and sized before show, then registered once shown.
        Document_SetSize();
        window->show();
        Startingup = false;
        registerDocumentWindow(window);
        // Every new untitled window may ask for a review; opened documents ask only during
        // start-up.
        moReview::Ask_For_Review(window);
        Interface_RefreshMenus();
        return;
    }
    // An empty path, or a file already open (that window is brought forward), creates no window.
    if (file.isEmpty() || Document_AlreadyOpened(file)) {
        Interface_RefreshMenus();
        return;
    }
    DocumentWindow *window = newDocumentWindow();
    VerifyDlg = window;
    window->setDocumentFile(file);
    const QString title = recentmenu::documentTitleForFile(file);
    window->setDocumentTitle(title);
    Interface_UpdateWindowMenu(title);
    // Registered before the document is read: reading lets the event loop
    // run, and a second request for the same file meanwhile must find this
    // window instead of opening another one.
    registerDocumentWindow(window);
    if (!window->Document_Open()) {
        // Not readable as a document (reported by the window): no window
        // and no Open Recent entry. A launch with nothing else to show
        // gets an untitled document instead.
        OpenedDoc[window->documentNumber()] = nullptr;
        MainWindowCount -= 1;
        // The user never saw it: the next untitled window takes its number.
        Window_Number -= 1;
        // Only this window is forgotten; another one set meanwhile stays.
        if (VerifyDlg.window() == window)
            VerifyDlg = nullptr;
        window->Document_Discard();
        // Only during start-up: a launch naming one unreadable file ends with an untitled window,
        // while a failed open later leaves the other windows as they are.
        if (Startingup && MainWindowCount <= 0) {
            Document_Create(QString(), true);
            return;
        }
        Interface_RefreshMenus();
        return;
    }
    if (Startingup) {
        moReview::Ask_For_Review(window);
        Startingup = false;
    }
    // Files on a remote volume open but are not added to Open Recent.
    if (!documents::isOnRemoteVolume(file))
        Interface_UpdateRecentItemMenu(file);
    // The preferences are saved after every successful open.
    Prefs_Save();
    Interface_RefreshMenus();
}

bool Main::Document_AlreadyOpened(const QString &file)
{
    if (file.isEmpty())
        return false;
    // The table is read again at every step: the yield below may let
    // windows open or close meanwhile.
    for (qsizetype index = 1; index < OpenedDoc.size(); ++index) {
        DocumentWindow *window = OpenedDoc.at(index).window();
        // Windows without a file, such as untitled ones, never match.
        if (window && !window->documentFile().isEmpty()
            && recentmenu::sameFile(window->documentFile(), file)) {
            window->show();
            window->raise();
            window->activateWindow();
            return true;
        }
        // The yield comes after each slot that does not match; a match returns before yielding.
        processEvents();
    }
    return false;
}

void Main::Interface_UpdateWindowMenu(const QString &title)
{
    Window_Number += 1;
    // Only untitled windows after the first get a number: with an empty title and Window_Number 2
    // the title is kUntitled, a space, then "2". An opened document still advances the count.
    if (Window_Number > 0 && title.isEmpty()) {
        if (!VerifyDlg)
            throw NilObjectException(QStringLiteral("No document window to title."));
        VerifyDlg.window()->setDocumentTitle(GenericStrings::kUntitled() + u' ' + QString::number(Window_Number));
    }
}

void Main::setScreenAreasProvider(std::function<QList<reDevuvod::ScreenArea>()> provider)
{
    m_screenAreas = std::move(provider);
}

QList<reDevuvod::ScreenArea> Main::placementScreens() const
{
    // An installed provider replaces the system's screen list.
    return m_screenAreas ? m_screenAreas() : reDevuvod::screenAreas();
}

void Main::Document_SetSize()
{
    DocumentWindow *window = VerifyDlg.window();
    if (!window)
        throw NilObjectException(QStringLiteral("No document window to place."));
    QRect bounds(window->pos(), window->size());
    // At start-up or with one window the stored position resets to (2, 2) before it is clamped.
    if (Startingup || MainWindowCount == 1) {
        Prefs_Window_Left = 2;
        Prefs_Window_Top = 2;
    }
    const QList<reDevuvod::ScreenArea> screens = placementScreens();
    // Stored values from the file may lie far outside any screen.
    constexpr qint64 kLimit = 1 << 24;
    // The bounds keep the values within 2^24 of zero before the int cast; a stored 10^12 becomes
    // 16777216.
    int left = int(qBound(-kLimit, Prefs_Window_Left, kLimit));
    int top = int(qBound(-kLimit, Prefs_Window_Top, kLimit));
    const bool onScreen = reDevuvod::Screen_ValidCoordinates(left, top, screens);
    Prefs_Window_Left = left;
    Prefs_Window_Top = top;
    // A position off every screen is not applied: the window keeps its current corner, and the
    // stored values are overwritten from bounds at the end.
    if (onScreen) {
        // Later windows cascade 25 pixels right and down from the last stored position, so a
        // stored (2, 2) becomes (27, 27).
        if (!Startingup && MainWindowCount > 1) {
            Prefs_Window_Left += 25;
            Prefs_Window_Top += 25;
        }
        bounds.moveTopLeft(QPoint(int(Prefs_Window_Left), int(Prefs_Window_Top)));
    }
    // The main screen's available height picks the row of the size table;
    // the size it gives is the content's, below the menu bar and toolbar.
    const int availableHeight = screens.isEmpty() ? 0 : screens.constFirst().available.height();
    bounds.setSize(documents::sizeForMainScreen(availableHeight,
                                                QSize(DocumentWindow::kDesignWidth, DocumentWindow::kDesignHeight)));
    window->move(bounds.topLeft());
    window->setContentSize(bounds.size());
    // The stored values follow what was applied, so the next window cascades from this one.
    Prefs_Window_Left = bounds.left();
    Prefs_Window_Top = bounds.top();
    Prefs_Window_Height = bounds.height();
    Prefs_Window_Width = bounds.width();
}

// ---- Open Recent ----------------------------------------------------------------------

QStringList Main::recentDocumentTags() const
{
    // Hidden entries and entries without a tag are left out; the order stays newest first.
    QStringList tags;
    for (const cRecentMenuItem &entry : RecentMenuItem) {
        if (entry.Visible && !entry.Tag.isEmpty())
            tags.append(entry.Tag);
    }
    return tags;
}

void Main::recentEntriesChanged()
{
    // Every existing bar gets the whole list, hidden entries included.
    for (Menu *bar : Menu::instances())
        bar->setRecentEntries(RecentMenuItem);
}

void Main::Interface_UpdateRecentItemMenu(const QString &file)
{
    catchAndLog(QStringLiteral("[Main] Interface_UpdateRecentItemMenu(inFile As FolderItem) method"),
                CatchKinds::Common, [&] {
                    // A path that does not exist adds nothing.
                    if (file.isEmpty() || !QFileInfo::exists(file))
                        return;
                    // The list is read again at every step: the yield may change it.
                    for (qsizetype index = 0; index < RecentMenuItem.size(); ++index) {
                        cRecentMenuItem &entry = RecentMenuItem[index];
                        const QString entryFile = recentmenu::resolveSaveInfo(entry.Tag);
                        // Only the first earlier entry of the same file is hidden, and the search
                        // stops there; tags that resolve to nothing are passed over.
                        if (!entryFile.isEmpty() && recentmenu::sameFile(entryFile, file)) {
                            entry.Visible = false;
                            break;
                        }
                        processEvents();
                    }
                    cRecentMenuItem entry;
                    // Ids only grow, so an id from a menu built earlier never names a different
                    // entry.
                    entry.id = ++m_nextRecentId;
                    entry.Text = recentmenu::documentTitleForFile(file);
                    entry.Tag = recentmenu::saveInfo(file);
                    RecentMenuItem.prepend(entry);
                    // The cap counts hidden entries too: the 27th entry drops the oldest one,
                    // visible or not.
                    if (RecentMenuItem.size() > recentmenu::kMaxEntries)
                        RecentMenuItem.removeLast();
                    recentEntriesChanged();
                    Interface_RefreshMenus();
                });
}

void Main::RecentMenuItem_Chosen(quint64 entryId)
{
    runGuarded([&] {
        catchAndLog(QStringLiteral("[cRecentMenuItem] Action (event)"), CatchKinds::Common, [&] {
            // Entries are found by id, not position, so a list changed since the menu was built
            // still resolves; an id no longer there does nothing.
            const auto entry = std::find_if(RecentMenuItem.cbegin(), RecentMenuItem.cend(),
                                            [entryId](const cRecentMenuItem &e) { return e.id == entryId; });
            if (entry == RecentMenuItem.cend())
                return;
            const QString file = recentmenu::resolveSaveInfo(entry->Tag);
            // A tag that resolves to nothing, or a file gone since, shows the not-found alert and
            // leaves the entry in place.
            if (file.isEmpty() || !QFileInfo::exists(file)) {
                reDevuvod::Interface_ShowAlert(reDevuvod::kAlertCaution, GenericStrings::kWarning(),
                                               GenericErrors::kGenericError_FileNotFoundUndefined(), QString(),
                                               kStandardButtons::kOkBtn(), QString(), QString(), false, false,
                                               nullptr, true);
                return;
            }
            // Document_Create brings an open window forward, or opens the file and moves its entry
            // to the top.
            Document_Create(file, false);
        });
    });
}

void Main::RecentMenu_ClearChosen()
{
    runGuarded([&] {
        catchAndLog(QStringLiteral("[cRecentMenuItem] Action (event)"), CatchKinds::Common, [&] {
            for (cRecentMenuItem &entry : RecentMenuItem)
                entry.Visible = false;
            // Unlike factorySettingsRestored, this also saves the preferences, but it leaves the
            // menu refresh to the next enabling pass.
            RecentMenuItem.clear();
            recentEntriesChanged();
            Prefs_Save();
        });
    });
}
