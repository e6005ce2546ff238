#pragma once

// The preferences window's toolbar: three toggle buttons, left to right
// GeneralButton, AdvancedButton and RulesButton, each an action whose
// objectName is its item name. GeneralButton starts pressed. The buttons
// form one exclusive group: the pressed one shows the pane on view. A press
// raises Pressed with the item; the window picks the pane by the item's name.

#include <QAction>
#include <QToolBar>

class Toolbar_Prefs : public QToolBar {
    Q_OBJECT
public:
    explicit Toolbar_Prefs(QWidget *parent = nullptr);

    QAction *GeneralButton = nullptr;
    QAction *AdvancedButton = nullptr;
    QAction *RulesButton = nullptr;

Q_SIGNALS:
    void Pressed(QAction *item);

private:
    QAction *addButton(const char *name, const QString &caption, bool pressed, const QPixmap &icon);
};
