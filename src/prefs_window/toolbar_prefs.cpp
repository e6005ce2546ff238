/*
 * Builds the toolbar's three buttons in the constructor, each through addButton, which makes a
 * checkable action, adds it to the toolbar and forwards its trigger as Pressed with that action.
 * The constructor then puts all three into one exclusive action group, so pressing one button
 * clears the others.
 */
#include "prefs_window/toolbar_prefs.h"

#include "app/gui/named_pictures.h"
#include "platform/gui/toolbar_tips.h"
#include "texts/catalogue.h"

#include <QActionGroup>
#include <QIcon>

Toolbar_Prefs::Toolbar_Prefs(QWidget *parent) : QToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(32, 32));
    // PreventContextMenu also keeps a right click from being passed on to the parent widget, so no
    // menu opens over the toolbar.
    setContextMenuPolicy(Qt::PreventContextMenu);
    GeneralButton = addButton("GeneralButton", GenericStrings::kPrefPanel_General(), true, Btn_Prefs());
    AdvancedButton =
        addButton("AdvancedButton", GenericStrings::kPrefPanel_Advanced(), false, Btn_Prefs_Advanced_Blue());
    RulesButton = addButton("RulesButton", Multilingua::kRules(), false, Btn_Prefs_Rules_Red());
    auto *group = new QActionGroup(this);
    group->setExclusive(true);
    for (QAction *item : {GeneralButton, AdvancedButton, RulesButton})
        group->addAction(item);
}

QAction *Toolbar_Prefs::addButton(const char *name, const QString &caption, bool pressed, const QPixmap &icon)
{
    auto *item = new QAction(this);
    item->setObjectName(QString::fromLatin1(name));
    item->setText(caption);
    item->setEnabled(true);
    item->setCheckable(true);
    item->setChecked(pressed);
    item->setToolTip(QString());
    item->setIcon(QIcon(icon));
    addAction(item);
    platform::showOnlyOwnToolTip(*this, *item);
    connect(item, &QAction::triggered, this, [this, item] { Q_EMIT Pressed(item); });
    return item;
}
