/*
 * Builds the application's menu bar of File, Edit, Verify, Window and Help menus and hands each
 * choice and each menu opening to the shell services object. Every item is an action found by its
 * object name. Two dynamic properties tag the actions: whether the shell enables them
 * automatically and, for Open Recent entries, the entry's id. Each Menu registers itself in a
 * static list of guarded pointers. The free accessors at the end look items up on whichever bar
 * the shell calls current. The constructor builds every menu before Menu_Adopt, so the shell is
 * handed a bar with all its named items in place.
 */
#include "app/gui/menu.h"

#include "app/gui/shell_services.h"
#include "app/gui/named_pictures.h"
#include "app/gui/recent_menu.h"
#include "texts/catalogue.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace {

// Boolean read by isAutoEnabled; title actions always get false.
constexpr char kAutoEnabledProperty[] = "corvaneAutoEnabled";
// Holds a recent entry's id. Its presence, not its value, marks the action as an entry, so an id
// of 0 still counts.
constexpr char kRecentEntryProperty[] = "corvaneRecentEntryId";

QList<QPointer<Menu>> &liveMenus()
{
    // Guarded pointers, so instances() skips a menu that is already gone.
    static QList<QPointer<Menu>> menus;
    return menus;
}

void collectNamed(const QList<QAction *> &actions, QList<QAction *> &out)
{
    // Depth first: a named submenu's own action is collected before its items, so a parent
    // precedes its children in the result.
    for (QAction *action : actions) {
        if (!action->objectName().isEmpty())
            out.append(action);
        if (QMenu *submenu = action->menu<QMenu *>())
            collectNamed(submenu->actions(), out);
    }
}

// "&" in a caption would mark a mnemonic; document names show as they are.
QString plainCaption(const QString &text)
{
    QString caption = text;
    // Doubling each ampersand makes Qt show one literal "&": "R&D.txt" becomes "R&&D.txt".
    return caption.replace(u'&', QStringLiteral("&&"));
}

} // namespace

Menu::Menu(QWidget *parent) : QMenuBar(parent)
{
    setObjectName(QStringLiteral("Menu"));
    // The building order fixes the order of the titles on the bar.
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();
    Untitled4();
    liveMenus().append(this);
    if (ShellServices *app = Shell())
        app->Menu_Adopt(this);
}

Menu::~Menu()
{
    liveMenus().removeAll(QPointer<Menu>(this));
    // Also drops entries whose menus are already gone, so the list does not keep growing with null
    // pointers.
    liveMenus().removeAll(QPointer<Menu>());
}

QList<Menu *> Menu::instances()
{
    QList<Menu *> menus;
    // std::as_const avoids detaching the shared static list during the loop.
    for (const QPointer<Menu> &menu : std::as_const(liveMenus())) {
        if (menu)
            menus.append(menu.data());
    }
    return menus;
}

Menu *Menu::ofWindow(const QWidget *window)
{
    if (!window)
        return nullptr;
    for (Menu *menu : instances()) {
        // window() is the top-level widget holding the bar, so a bar matches the window it sits
        // in; the first match wins.
        if (menu->window() == window)
            return menu;
    }
    return nullptr;
}

bool Menu::isAutoEnabled(const QAction *item)
{
    return item && item->property(kAutoEnabledProperty).toBool();
}

bool Menu::isRecentEntry(const QAction *item)
{
    return item && item->property(kRecentEntryProperty).isValid();
}

QKeySequence Menu::shortcutFromNotation(const QString &notation)
{
    // Turns Mac-style notation into Qt's portable text: "Cmd+Option+O" becomes "Ctrl+Alt+O". Only
    // whole parts are replaced, so Shift and the key itself pass unchanged.
    QStringList parts = notation.split(u'+');
    for (QString &part : parts) {
        if (part == u"Cmd")
            part = QStringLiteral("Ctrl");
        else if (part == u"Option")
            part = QStringLiteral("Alt");
    }
    return QKeySequence(parts.join(u'+'), QKeySequence::PortableText);
}

QAction *Menu::item(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    // Items inside the menus are searched before the titles on the bar, and the first action with
    // the name wins. A title's own action is found only by the second loop.
    for (QAction *action : namedItems()) {
        if (action->objectName() == name)
            return action;
    }
    for (QAction *title : actions()) {
        if (title->objectName() == name)
            return title;
    }
    return nullptr;
}

QMenu *Menu::menuNamed(const QString &name) const
{
    QAction *found = item(name);
    // Null when the name is unknown or names a plain item rather than a menu.
    return found ? found->menu<QMenu *>() : nullptr;
}

QList<QAction *> Menu::namedItems() const
{
    QList<QAction *> items;
    for (QAction *title : actions()) {
        // Only the titles' menus are walked; an action set straight on the bar without a menu adds
        // nothing.
        if (QMenu *menu = title->menu<QMenu *>())
            collectNamed(menu->actions(), items);
    }
    return items;
}

QMenu *Menu::addTitle(const QString &name, const QString &caption)
{
    auto *menu = new QMenu(caption, this);
    menu->setObjectName(name);
    // The title action carries the menu's name too, so item() finds the title and menuNamed()
    // reaches its menu through it.
    menu->menuAction()->setObjectName(name);
    menu->menuAction()->setProperty(kAutoEnabledProperty, false);
    // Each opening first goes through aboutToShowMenu, which lets the shell enable the items.
    connect(menu, &QMenu::aboutToShow, this, &Menu::aboutToShowMenu);
    addMenu(menu);
    return menu;
}

QAction *Menu::addItem(QMenu *menu, const QString &name, const QString &caption, const QString &shortcut,
                       bool autoEnabled)
{
    auto *action = new QAction(menu);
    action->setObjectName(name);
    action->setProperty(kAutoEnabledProperty, autoEnabled);
    action->setText(caption);
    action->setVisible(true);
    // An empty notation gives no shortcut instead of parsing an empty text.
    action->setShortcut(shortcut.isEmpty() ? QKeySequence() : shortcutFromNotation(shortcut));
    // NoRole keeps Qt on macOS from moving items such as Quit, About or Preferences into the
    // application menu by their captions.
    action->setMenuRole(QAction::NoRole);
    // The action is captured so that the shell learns which item was chosen. With this as context,
    // the connection ends when either the action or the bar is destroyed.
    connect(action, &QAction::triggered, this, [this, action] { itemChosen(action); });
    menu->addAction(action);
    return action;
}

QAction *Menu::addSeparatorItem(QMenu *menu, const QString &name, bool autoEnabled)
{
    auto *action = new QAction(menu);
    action->setObjectName(name);
    action->setProperty(kAutoEnabledProperty, autoEnabled);
    // The caption "-" of a separator is its kind; Qt draws a separator's text
    // as a section title, so it gets none.
    action->setSeparator(true);
    action->setVisible(true);
    menu->addAction(action);
    return action;
}

QMenu *Menu::addSubmenu(QMenu *menu, const QString &name, const QString &caption, bool autoEnabled)
{
    // The submenu is owned by its parent menu, not the bar, but its openings still reach this
    // bar's handler.
    auto *submenu = new QMenu(caption, menu);
    submenu->setObjectName(name);
    submenu->menuAction()->setObjectName(name);
    submenu->menuAction()->setProperty(kAutoEnabledProperty, autoEnabled);
    connect(submenu, &QMenu::aboutToShow, this, &Menu::aboutToShowMenu);
    menu->addMenu(submenu);
    return submenu;
}

// File menu with the Open Recent submenu.
void Menu::Untitled0()
{
    QMenu *file = addTitle(QStringLiteral("FileMenu"), StandardMenus::kFileMenu());
    addItem(file, QStringLiteral("FileNew"), StandardMenus::kFileNewMenu(), QStringLiteral("Cmd+N"), false);
    addItem(file, QStringLiteral("FileOpen"), StandardMenus::kFileOpenMenu(), QStringLiteral("Cmd+O"), false);
    addItem(file, QStringLiteral("FileClose"), StandardMenus::kFileCloseMenu(), QStringLiteral("Cmd+W"), false);
    addItem(file, QStringLiteral("FileSave"), StandardMenus::kFileSaveMenu(), QStringLiteral("Cmd+S"), false);
    addItem(file, QStringLiteral("FileSaveas"), StandardMenus::kFileSaveasMenu(), QStringLiteral("Cmd+Shift+S"),
            false);
    addSeparatorItem(file, QStringLiteral("UntitledSeparator"), true);
    QMenu *recent = addSubmenu(file, QStringLiteral("FileMenuRecentDocuments"),
                               StandardMenus::kFileOpenRecentMenu(), false);
    addSeparatorItem(file, QStringLiteral("UntitledMenu6"), false);
    addItem(file, QStringLiteral("FileSelectFile"), GenericMenus::kFileImportAsMenu(), QStringLiteral("Cmd+Option+O"),
            false);
    addItem(file, QStringLiteral("FileSaveResult"), GenericMenus::kFileExportMenu(), QStringLiteral("Cmd+Option+S"),
            false);
    addSeparatorItem(file, QStringLiteral("UntitledMenu5"), false);
    addItem(file, QStringLiteral("FilePageSetupMenu"), StandardMenus::kFilePageSetupMenu(), QString(), true);
    addItem(file, QStringLiteral("FilePrintMenu"), StandardMenus::kFilePrintMenu(), QStringLiteral("Cmd+P"), true);
    addSeparatorItem(file, QStringLiteral("UntitledItem11"), true);
    addItem(file, QStringLiteral("FileQuit"), StandardMenus::kFileQuitMenu(), QStringLiteral("Cmd+Q"), true);

    // The None item, separator and Clear item stay fixed; setRecentEntries inserts the document
    // entries above the None item.
    addItem(recent, QStringLiteral("RecentDocumentNoneMenu"), GenericMenus::kNoneItem(), QString(), false);
    addSeparatorItem(recent, QStringLiteral("RecentDocumentsSeparator"), false);
    // The Clear item answers its own choice: it is told apart from the
    // document entries by being this object, whatever its caption.
    auto *clear = new QAction(recent);
    clear->setObjectName(QStringLiteral("RecentDocumentsClearMenu"));
    clear->setProperty(kAutoEnabledProperty, false);
    clear->setText(GenericMenus::kClearRecentMenu());
    clear->setVisible(true);
    connect(clear, &QAction::triggered, this, [] {
        if (ShellServices *app = Shell())
            app->RecentMenu_ClearChosen();
    });
    recent->addAction(clear);
}

// Edit menu.
void Menu::Untitled1()
{
    QMenu *edit = addTitle(QStringLiteral("EditMenu"), StandardMenus::kEditMenu());
    addItem(edit, QStringLiteral("EditUndo"), StandardMenus::kEditUndoMenu(), QStringLiteral("Cmd+Z"), false);
    addSeparatorItem(edit, QStringLiteral("UntitledMenu4"), false);
    addItem(edit, QStringLiteral("EditCut"), StandardMenus::kEditCutMenu(), QStringLiteral("Cmd+X"), true);
    addItem(edit, QStringLiteral("EditCopy"), StandardMenus::kEditCopyMenu(), QStringLiteral("Cmd+C"), true);
    addItem(edit, QStringLiteral("EditPaste"), StandardMenus::kEditPasteMenu(), QStringLiteral("Cmd+V"), true);
    addItem(edit, QStringLiteral("EditClear"), StandardMenus::kEditClearMenu(), QString(), false);
    addItem(edit, QStringLiteral("EditSelectAllMenu"), StandardMenus::kEditSelectAllMenu(), QStringLiteral("Cmd+A"),
            false);
    addSeparatorItem(edit, QStringLiteral("UntitledMenu3"), false);
    addItem(edit, QStringLiteral("EditFind"), StandardMenus::kEditFindMenu(), QStringLiteral("Cmd+F"), false);
    addItem(edit, QStringLiteral("EditFindAgain"), StandardMenus::kEditFindAgainMenu(), QStringLiteral("Cmd+G"),
            false);
    addSeparatorItem(edit, QStringLiteral("UntitledMenu2"), false);
    addItem(edit, QStringLiteral("EditPreferences"), StandardMenus::kEditPreferencesMenu(), QString(), false);
}

// Verify menu.
void Menu::Untitled2()
{
    QMenu *verify = addTitle(QStringLiteral("VerifyMenu"), kMenus::kVerifyMenu());
    addItem(verify, QStringLiteral("VerifyVerify"), kStandardButtons::kStartBtn(), QStringLiteral("Cmd+K"), false);
}

// Window menu: built empty; it lists the open document windows while shown.
void Menu::Untitled3()
{
    addTitle(QStringLiteral("WindowMenu"), StandardMenus::kWindowMenu());
}

// Help menu, with the items that the Mac shows in its application menu.
void Menu::Untitled4()
{
    QMenu *help = addTitle(QStringLiteral("HelpMenu"), StandardMenus::kHelpMenu());
    addItem(help, QStringLiteral("HelpAppMenu"), StandardMenus::kHelpAppHelpMenu(), QStringLiteral("Cmd+?"), true);
    addItem(help, QStringLiteral("HelpWhatsNewMenu"), kStandardButtons::kWhatsNewBtn(), QString(), true);
    addSeparatorItem(help, QStringLiteral("UntitledMenu1"), true);
    addItem(help, QStringLiteral("HelpHomePageMenu"), StandardMenus::kHelpHomePageMenu(), QString(), true);
    addItem(help, QStringLiteral("HelpSupportMenu"), StandardMenus::kHelpSupportMenu(), QString(), true);
    addSeparatorItem(help, QStringLiteral("UntitledMenu0"), true);
    addItem(help, QStringLiteral("AppleAboutMenu"), StandardMenus::kAppleAboutMenu(), QString(), true);
    addItem(help, QStringLiteral("AppleCheckForUpdatesMenu"), kCheckForUpdates::kCheckForUpdatesMenu(), QString(),
            true);
}

void Menu::itemChosen(QAction *item)
{
    if (ShellServices *app = Shell())
        app->MenuItem_Chosen(this, item);
}

void Menu::aboutToShowMenu()
{
    ShellServices *app = Shell();
    if (!app)
        return;
    app->Interface_EnableMenuItems(this);
    // sender() is the menu about to open, since every menu's aboutToShow is connected here. Only
    // the Window menu has its window list rebuilt.
    if (auto *menu = qobject_cast<QMenu *>(sender()); menu && menu->objectName() == u"WindowMenu")
        app->Interface_ListWindows(menu);
}

void Menu::setRecentEntries(const QList<cRecentMenuItem> &entries)
{
    QMenu *recent = menuNamed(QStringLiteral("FileMenuRecentDocuments"));
    // A bar without the Open Recent submenu is left unchanged.
    if (!recent)
        return;
    // Removed at once, deleted later: the entry being chosen may be one of them.
    for (QAction *old : recentEntryActions()) {
        recent->removeAction(old);
        old->deleteLater();
    }
    // Entries go in before the None item, in the given order. If that item is missing,
    // insertAction with null appends them at the end.
    QAction *fixedItems = item(QStringLiteral("RecentDocumentNoneMenu"));
    // One icon is built and shared by all entries.
    const QIcon icon = QIcon(Icon_Menu_TextFile());
    for (const cRecentMenuItem &entry : entries) {
        // An entry marked invisible gets no action at all.
        if (!entry.Visible)
            continue;
        auto *action = new QAction(plainCaption(entry.Text), recent);
        action->setIcon(icon);
        action->setProperty(kRecentEntryProperty, entry.id);
        action->setProperty(kAutoEnabledProperty, entry.AutoEnabled);
        // Only the id is captured, not the entry, so the handler does not depend on the list once
        // this call returns.
        const quint64 id = entry.id;
        connect(action, &QAction::triggered, this, [id] {
            if (ShellServices *app = Shell())
                app->RecentMenuItem_Chosen(id);
        });
        recent->insertAction(fixedItems, action);
    }
}

QList<QAction *> Menu::recentEntryActions() const
{
    QList<QAction *> entries;
    if (QMenu *recent = menuNamed(QStringLiteral("FileMenuRecentDocuments"))) {
        for (QAction *action : recent->actions()) {
            // The fixed items lack the id property and are left out, so only document entries are
            // replaced.
            if (isRecentEntry(action))
                entries.append(action);
        }
    }
    return entries;
}

namespace {

QAction *itemInUse(const char *name)
{
    // Each lookup follows the bar the shell calls current. It gives null when there is no shell,
    // no current bar or no item of that name.
    ShellServices *app = Shell();
    Menu *bar = app ? app->currentMenuBar() : nullptr;
    return bar ? bar->item(QString::fromLatin1(name)) : nullptr;
}

} // namespace

// Each accessor repeats the name search on every call. The names must match those given when the
// menus were built, or the accessor returns null.
QAction *AppleAboutMenu() { return itemInUse("AppleAboutMenu"); }
QAction *FileNew() { return itemInUse("FileNew"); }
QAction *FileOpen() { return itemInUse("FileOpen"); }
QAction *FileMenuRecentDocuments() { return itemInUse("FileMenuRecentDocuments"); }
QAction *EditPreferences() { return itemInUse("EditPreferences"); }
QAction *EditSelectAllMenu() { return itemInUse("EditSelectAllMenu"); }
QAction *HelpAppMenu() { return itemInUse("HelpAppMenu"); }
QAction *HelpHomePageMenu() { return itemInUse("HelpHomePageMenu"); }
QAction *RecentDocumentsClearMenu() { return itemInUse("RecentDocumentsClearMenu"); }
QAction *RecentDocumentsSeparator() { return itemInUse("RecentDocumentsSeparator"); }
QAction *RecentDocumentNoneMenu() { return itemInUse("RecentDocumentNoneMenu"); }
