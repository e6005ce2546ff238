#pragma once

// Menu handlers bound by item name. The application object keeps one
// registry, and every window (or control) that answers menu items keeps its
// own: a class that derives from MenuHandlerOwner. When an item is chosen the
// focused control's registry is asked first, then those of the widgets that
// hold it up to the window, then the application's; a handler that returns
// false lets the next one run.

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

using MenuHandler = std::function<bool()>;

class MenuHandlers {
public:
    // Binds the handler to the item name, replacing an earlier one. A name
    // that no menu item bears may be bound; its handler never runs.
    void AddMenuHandler(const QString &itemName, MenuHandler handler);
    bool has(const QString &itemName) const;
    // Runs the handler bound to the name: its result, or nothing when none is
    // bound.
    std::optional<bool> run(const QString &itemName) const;
    QStringList names() const;

private:
    QHash<QString, MenuHandler> m_handlers;
};

// A window or control with menu handlers of its own and its own part of the
// menu enabling.
class MenuHandlerOwner {
public:
    virtual ~MenuHandlerOwner() = default;

    MenuHandlers &menuHandlers() { return m_menuHandlers; }
    const MenuHandlers &menuHandlers() const { return m_menuHandlers; }
    void AddMenuHandler(const QString &itemName, MenuHandler handler)
    {
        m_menuHandlers.AddMenuHandler(itemName, std::move(handler));
    }

    // Enables the owner's items; runs each time its window's menu bar is
    // about to be used, after the application's own enabling.
    virtual void Event_MenuBarSelected() { }

private:
    MenuHandlers m_menuHandlers;
};

// The owners that answer a menu item chosen in the window, first the one
// nearest the focused control, last the window itself.
QList<MenuHandlerOwner *> menuHandlerChain(QWidget *window);

// The editing items that a focused text control answers by itself:
// "EditUndo", "EditCut", "EditCopy", "EditPaste" and "EditClear".
bool isTextEditingItem(const QString &itemName);

// Whether the focused text control of the window can carry out the editing
// item now; nothing when no text control has the focus or the item is not an
// editing one.
std::optional<bool> textControlCanDo(QWidget *window, const QString &itemName);

// Carries out the editing item in the window's focused text control. Returns
// false when no text control has the focus or the item is not an editing one.
bool textControlDo(QWidget *window, const QString &itemName);
