#pragma once

// The application object: the one instance of Main per process, reached
// everywhere through App(). It holds the settings (MainSettings), the table
// of open document windows and Open Recent, answers the application's events
// (start-up, documents to open, activation, menus, failures nobody caught)
// and the menu items that need no document window.
//
// Start-up: main() creates the object and calls Run(), which enters the event
// loop; the loop's first turn runs Event_Opening, then Event_DocumentOpened
// for each document named on the command line (a file manager passes the
// documents to open that way) or Event_DocumentCreated when none was named.
//
// Failures: an exception that leaves a menu handler, an application event or
// any other event handler is logged by Event_UnhandledException and the
// application goes on; notify() makes sure that no exception crosses Qt's
// event loop.

#include "widgets/menu_handlers.h"
#include "app/prefs/main_settings.h"
#include "app/gui/recent_menu.h"
#include "app/gui/document_window.h"
#include "app/gui/shell_services.h"
#include "app/gui/tld_countries.h"
#include "texts/gui/reDevuvod_gui.h"

#include <QApplication>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QStringList>

#include <exception>
#include <functional>

class Dlg_Main;
class Menu;
class QAction;
class QLineEdit;
class QMenu;
class QUrl;

// The windows of the program below the shell: the program installs these
// hooks at start-up (Main::setWindows). Until then no document window and no
// preferences window opens.
struct ShellWindowHooks {
    // Makes a new, hidden document window.
    std::function<DocumentWindow *()> newDocumentWindow;
    // Shows the preferences window modally.
    std::function<void()> showPreferences;
    // Registers the document types; called once before start-up.
    std::function<void()> registerFileTypes;
};

class Main : public QApplication, public MainSettings, public ShellServices {
    Q_OBJECT
public:
    // The maker's web server, home of the manual and the home page.
    static constexpr char kMakerHost[] = "www.orvenal.com";
    static constexpr char kManualPath[] = "/site/manuals/corvane/mac/us/index.php";
    static constexpr char kHomePagePath[] = "/";
    // The two built-in public DNS resolvers.
    static constexpr char kBuiltInDNSServer1[] = "9.9.9.9";
    static constexpr char kBuiltInDNSServer2[] = "1.1.1.1";

    // Creates the application object with its version data and binds the
    // application's menu handlers. argc must outlive the object.
    Main(int &argc, char **argv);
    ~Main() override;

    // Runs the start-up on the event loop's first turn, then the loop itself
    // until the application quits; returns the exit status.
    int Run();
    // The start-up proper: Event_Opening, then one document event per
    // document to open, or Event_DocumentCreated without any. A failure ends
    // the event it happened in (logged); the next event still runs.
    void Launch(const QStringList &documents);

    // A document window as the shell keeps it; Dlg_Main where its class is known.
    using DocumentPointer = DocumentWindowPointer<Dlg_Main>;

    // --- State ---------------------------------------------------------------
    // Activated, Find_String, Prefs_AppIcon, MainWindowCount and TLDTypeList
    // come from ShellServices.
    DocumentPointer VerifyDlg;      // the document window created last (cleared when a window closes)
    QPointer<QWidget> ParentWindow; // the document window a dialog was last shown for
    bool Startingup = false;        // from Event_Opening until the first document window exists
    qint64 Window_Number = 0;       // document windows created since start-up, from -1
    bool isSandBoxed = false;       // documents are handled by path: always false here
    // Open Recent, newest first; hidden entries stay until cleared or dropped.
    QList<cRecentMenuItem> RecentMenuItem;
    // Every document window created since start-up, at its DocumentNumber;
    // index 0 never holds one, a closed window leaves an empty slot.
    QList<DocumentPointer> OpenedDoc;

    // --- Application events ------------------------------------------------------
    void Event_Opening();
    void Event_DocumentCreated();
    void Event_DocumentOpened(const QString &file);
    void Event_Activated();
    void Event_Deactivated();
    // The application's menu enabling, run before the menus of a window's bar
    // are used (after the automatic enabling, before the window's own).
    void Event_MenuBarSelected();
    // Logs a failure that nobody caught ("Error #" number " - " message under
    // "[Main] UnhandledException (event)"); returns true: the application goes on.
    bool Event_UnhandledException(std::exception_ptr failure) override;

    // --- Menu handlers of the application (bound by item name) ------------------
    bool AppleAboutMenu_Action();
    bool WindowMenuUntitled_Action();
    bool FileNew_Action();
    bool EditPreferences_Action();
    bool HelpAppMenu_Action();
    bool HelpHomePageMenu_Action();
    bool HelpSupportMenu_Action();
    bool AppleCheckForUpdatesMenu_Action();
    bool FileOpen_Action();
    bool FilePageSetupMenu_Action();
    bool HelpWhatsNewMenu_Action();

    // --- Documents ---------------------------------------------------------------
    // The only creator of document windows: a new untitled document (isNew),
    // or the document in the file (brought to the front when already open;
    // nothing but a menu refresh for the empty path).
    void Document_Create(const QString &file, bool isNew);
    // Places and sizes VerifyDlg, a new document's window.
    void Document_SetSize();
    // True (and that window brought to the front) when a document window
    // already holds the file.
    bool Document_AlreadyOpened(const QString &file);
    // Advances the window counter; a window created without a title then
    // gets "untitled" and its number (from the second window on).
    void Interface_UpdateWindowMenu(const QString &title);
    // Builds TLDTypeList for the interface language.
    void Document_GetTLDList();
    // A document window closed: it leaves its slot in OpenedDoc (and
    // VerifyDlg) empty.
    void Document_Closed(qint64 documentNumber) override;

    // --- Open Recent -------------------------------------------------------------
    void Interface_UpdateRecentItemMenu(const QString &file) override;
    QStringList recentDocumentTags() const override;
    // A document entry of Open Recent was chosen (by its identity).
    void RecentMenuItem_Chosen(quint64 entryId) override;
    // The Clear item of Open Recent was chosen.
    void RecentMenu_ClearChosen() override;

    // --- Small services ---------------------------------------------------------
    // Centres the dialog on the document window (when given) and shows it,
    // modal or not.
    void ShowDialog(QWidget *dialog, QWidget *documentWindow, bool modal);
    // Has no effect: text fields hold no byte-order mark here.
    void RemoveBOM(QLineEdit *field) override;
    void Interface_InitIcons();
    void Log_Exception(const QString &location, const QString &kind);
    // Opens the on-line manual in the default browser.
    void Help_Show();
    // Opens the version history ("What's new?").
    void ShowWhatsNew();
    // The daily update check at launch.
    void Prefs_CheckForUpdates();
    // The toolbar's Help button of a document window: the support-chat
    // window, centred on that window unless its place is stored.
    void Support_ShowForDocument(QWidget *documentWindow) override;
    // The address of a page of the maker's web server.
    static QUrl makerPage(const QString &path);

    // --- Menus ---------------------------------------------------------------------
    MenuHandlers &menuHandlers() { return m_menuHandlers; }
    void AddMenuHandler(const QString &itemName, MenuHandler handler);
    // The bar whose items the accessors (AppleAboutMenu() ...) look at: the
    // bar being prepared or chosen from, else the active window's.
    Menu *currentMenuBar() const override;
    // Brings a new bar up to date with the shared state of every bar.
    void Menu_Adopt(Menu *bar) override;
    // Changes the caption of an item in every bar, present and future.
    void setMenuItemCaption(const QString &itemName, const QString &caption);
    // An item of the bar was chosen: the window's handlers first, then the
    // application's.
    void MenuItem_Chosen(Menu *bar, QAction *item) override;
    // The enabling pass of one bar.
    void Interface_EnableMenuItems(Menu *bar) override;
    // The enabling pass of every bar.
    void Interface_RefreshMenus() override;
    // Fills the Window menu with the open document windows.
    void Interface_ListWindows(QMenu *windowMenu) override;
    // Closes every window, then quits unless a window refused to close.
    void Quit() override;

    // --- Seams for tests --------------------------------------------------------
    // Called with the name of each start-up step before it runs.
    void setStartupObserver(std::function<void(const QString &step)> observer);
    // The screens that placement works with (default: the desktop's).
    void setScreenAreasProvider(std::function<QList<reDevuvod::ScreenArea>()> provider);
    // Opens URLs instead of the desktop's browser.
    void setUrlOpener(std::function<void(const QUrl &)> opener);
    // The screens that window placement works with.
    QList<reDevuvod::ScreenArea> placementScreens() const override;
    // The about, update and web windows (see InfoWindowHooks).
    void setInfoWindows(InfoWindowHooks hooks) override;
    // The document and preferences windows (see ShellWindowHooks).
    void setWindows(ShellWindowHooks hooks);

    bool notify(QObject *receiver, QEvent *event) override;

    // Shows the preferences window modally (ShellWindowHooks).
    void showPreferencesWindow() override;

protected:
    // Makes a new, hidden document window (ShellWindowHooks).
    virtual DocumentWindow *newDocumentWindow();

    // --- Windows of other parts of the program --------------------------------------
    // The about, support-chat and update-check ones go through InfoWindowHooks.
    virtual void showAboutWindow();
    virtual void showSupportChatWindow();
    virtual void startUpdateCheck(bool interactive);

    void legacyMoveProgress(int value, int maximum) override;
    void factorySettingsRestored() override;
    void legacyMoveDone() override;

private:
    template <class F>
    void runGuarded(F &&body);
    void startupStep(const char *name);
    void ApplicationAddMenuHandlers();
    void openUrl(const QUrl &url);
    void registerDocumentWindow(DocumentWindow *window);
    void recentEntriesChanged();
    void enableAutomatically(Menu *bar);
    void prepareShortcut(QObject *receiver, QEvent *event);
    void applicationStateChanged(Qt::ApplicationState state);

    MenuHandlers m_menuHandlers;
    QHash<QString, QString> m_itemCaptions;
    QPointer<Menu> m_menuContext;
    quint64 m_nextRecentId = 0;
    bool m_legacyProgressOpen = false;
    std::function<void(const QString &)> m_startupObserver;
    std::function<QList<reDevuvod::ScreenArea>()> m_screenAreas;
    std::function<void(const QUrl &)> m_urlOpener;
    InfoWindowHooks m_info;
    ShellWindowHooks m_windows;
};

// The application object, or nullptr while none exists (or when the
// application object is not a Main, as in widget tests).
Main *App();

// The application object as a reference: a NilObjectException while none exists.
Main &requireApp();
