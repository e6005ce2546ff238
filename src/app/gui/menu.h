#pragma once

// The menu bar of Corvane: File, Edit, Verify, Window and Help with all their
// items. Every item is a QAction whose objectName is the item's name; menus
// (and their title actions) carry the menu's name. Names are the contract with
// the handlers, which are bound by name (menu_handlers.h), never by position
// or caption.
//
// Linux has no menu bar of the application: every document window (and every
// dialog that has one) builds its own Menu. The application object keeps what
// all bars share (changed captions, the Open Recent entries) and brings each
// new bar up to date.

#include <QKeySequence>
#include <QList>
#include <QMenuBar>
#include <QString>

class QAction;
class QMenu;
struct cRecentMenuItem;

class Menu : public QMenuBar {
    Q_OBJECT
public:
    explicit Menu(QWidget *parent = nullptr);
    ~Menu() override;

    // The item (title, submenu, separator or plain item) of that name
    // anywhere in the bar, or nullptr.
    QAction *item(const QString &name) const;
    // The menu or submenu of that name, or nullptr.
    QMenu *menuNamed(const QString &name) const;
    // Every named item of the bar below the titles, submenus included, in
    // display order.
    QList<QAction *> namedItems() const;

    // Shows the visible Open Recent entries at the top of the Open Recent
    // submenu, in the order given, above its fixed items.
    void setRecentEntries(const QList<cRecentMenuItem> &entries);
    // The entry actions now in the Open Recent submenu, top first.
    QList<QAction *> recentEntryActions() const;

    // Every menu bar that exists, oldest first.
    static QList<Menu *> instances();
    // The bar of a window, or nullptr.
    static Menu *ofWindow(const QWidget *window);

    // Whether the item enables itself when a handler for its name exists.
    static bool isAutoEnabled(const QAction *item);
    // Whether the item is an Open Recent document entry.
    static bool isRecentEntry(const QAction *item);
    // "Cmd+Shift+S" -> Ctrl+Shift+S: Cmd stands for Ctrl and Option for Alt.
    static QKeySequence shortcutFromNotation(const QString &notation);

private:
    void Untitled0();
    void Untitled1();
    void Untitled2();
    void Untitled3();
    void Untitled4();

    QMenu *addTitle(const QString &name, const QString &caption);
    QAction *addItem(QMenu *menu, const QString &name, const QString &caption, const QString &shortcut,
                     bool autoEnabled);
    QAction *addSeparatorItem(QMenu *menu, const QString &name, bool autoEnabled);
    QMenu *addSubmenu(QMenu *menu, const QString &name, const QString &caption, bool autoEnabled);
    void itemChosen(QAction *item);
    void aboutToShowMenu();
};

// The items of the menu bar in use (the bar of the window whose menus are
// being prepared or chosen, else the active window's), found by their names;
// nullptr when there is no such bar or item.
QAction *AppleAboutMenu();
QAction *FileNew();
QAction *FileOpen();
QAction *FileMenuRecentDocuments();
QAction *EditPreferences();
QAction *EditSelectAllMenu();
QAction *HelpAppMenu();
QAction *HelpHomePageMenu();
QAction *RecentDocumentsClearMenu();
QAction *RecentDocumentsSeparator();
QAction *RecentDocumentNoneMenu();
