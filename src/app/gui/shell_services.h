#pragma once

// What the windows ask of the application shell: the state every window
// shares (the last search text, whether the application is active, the open
// window count, the country names, the application icon) and the shell's
// services (the menus' enabling, Open Recent, failures nobody caught, the
// support chat, window placement, quitting). The application object of the
// shell (Main) implements it; the first one made is registered and reached
// through Shell(), the way the settings are reached through AppSettings().
//
// Main thread only.

#include "app/gui/tld_countries.h"
#include "texts/gui/reDevuvod_gui.h"

#include <QList>
#include <QPixmap>
#include <QString>

#include <exception>
#include <functional>

class Menu;
class QAction;
class QLineEdit;
class QMenu;
class QWidget;

// The about window, the update check and the web windows live in a library of
// their own (they bring the embedded web engine); the program installs these
// hooks at start-up (setInfoWindows). Until then the items that use them do
// nothing.
struct InfoWindowHooks {
    // Shows the about window (one instance), not modal.
    std::function<void()> showAbout;
    // The support-chat window (one instance, created on first use), shown
    // by the caller.
    std::function<QWidget *()> supportChatWindow;
    // Starts an update check; interactive for the menu item and Check Now.
    std::function<void(bool interactive)> startUpdateCheck;
    // Opens a new version-history window ("What's new?"), not modal.
    std::function<void()> showWhatsNew;
};

class ShellServices {
public:
    ShellServices();
    virtual ~ShellServices();
    ShellServices(const ShellServices &) = delete;
    ShellServices &operator=(const ShellServices &) = delete;

    // --- State ---------------------------------------------------------------
    bool Activated = false;      // the application is the active one
    QString Find_String;         // last text searched in any document window
    QPixmap Prefs_AppIcon;       // the application icon
    qint64 MainWindowCount = 0;  // open document windows
    TldTypeList TLDTypeList;     // top-level domain -> country name

    // --- Menus ---------------------------------------------------------------
    // The enabling pass of every bar.
    virtual void Interface_RefreshMenus() = 0;
    // The enabling pass of one bar.
    virtual void Interface_EnableMenuItems(Menu *bar) = 0;
    // Fills the Window menu with the open document windows.
    virtual void Interface_ListWindows(QMenu *windowMenu) = 0;
    // An item of the bar was chosen.
    virtual void MenuItem_Chosen(Menu *bar, QAction *item) = 0;
    // Brings a new bar up to date with the shared state of every bar.
    virtual void Menu_Adopt(Menu *bar) = 0;
    // The bar whose items the accessors (AppleAboutMenu() ...) look at.
    virtual Menu *currentMenuBar() const = 0;
    // A document entry of Open Recent was chosen (by its identity).
    virtual void RecentMenuItem_Chosen(quint64 entryId) = 0;
    // The Clear item of Open Recent was chosen.
    virtual void RecentMenu_ClearChosen() = 0;

    // --- Documents -------------------------------------------------------------
    // Adds a document file to the top of Open Recent.
    virtual void Interface_UpdateRecentItemMenu(const QString &file) = 0;
    // The document window registered under the number closed.
    virtual void Document_Closed(qint64 documentNumber) = 0;
    // The screens that window placement works with.
    virtual QList<reDevuvod::ScreenArea> placementScreens() const = 0;

    // --- Small services ----------------------------------------------------------
    // Logs a failure that nobody caught; returns true: the application goes on.
    virtual bool Event_UnhandledException(std::exception_ptr failure) = 0;
    // The toolbar's Help button of a document window.
    virtual void Support_ShowForDocument(QWidget *documentWindow) = 0;
    // The toolbar's Preferences button: the preferences window, modally.
    virtual void showPreferencesWindow() = 0;
    // Has no effect: text fields hold no byte-order mark here.
    virtual void RemoveBOM(QLineEdit *field) = 0;
    // Closes every window, then quits unless a window refused to close.
    virtual void Quit() = 0;
    // The about, update and web windows (see InfoWindowHooks).
    virtual void setInfoWindows(InfoWindowHooks hooks) = 0;
};

// The shell's services, or nullptr while no shell exists (as in widget tests
// under a plain QApplication).
ShellServices *Shell();
// The same as a reference: a NilObjectException while no shell exists.
ShellServices &requireShell();
