#pragma once

// The document window's toolbar. It builds its twelve items itself, in this
// order: RunButton, StopButton, ResetButton, Separator1 (a fixed gap),
// ImportButton, ButtonExport, Separator2 (a fixed gap), DeleteButton,
// FindButton, FlexibleSpace (takes the free width), HelpButton,
// PreferencesButton. Every item is an action whose objectName is its name;
// the gaps carry the caption "Untitled" and no icon. All items start
// enabled. A press of a button raises Pressed with its item; the window acts
// on the item's name. A button whose item has no tool tip of its own shows
// none (Qt would show its caption in its place).

#include <QAction>
#include <QList>
#include <QToolBar>

class Toolbar_Main : public QToolBar {
    Q_OBJECT
public:
    explicit Toolbar_Main(QWidget *parent = nullptr);

    QAction *RunButton = nullptr;
    QAction *StopButton = nullptr;
    QAction *ResetButton = nullptr;
    QAction *Separator1 = nullptr;
    QAction *ImportButton = nullptr;
    QAction *ButtonExport = nullptr;
    QAction *Separator2 = nullptr;
    QAction *DeleteButton = nullptr;
    QAction *FindButton = nullptr;
    QAction *FlexibleSpace = nullptr;
    QAction *HelpButton = nullptr;
    QAction *PreferencesButton = nullptr;

    // The twelve items in toolbar order.
    QList<QAction *> items() const;

    // Width of the fixed gaps.
    static constexpr int kSpaceWidth = 16;

Q_SIGNALS:
    void Pressed(QAction *item);

private:
    QAction *addButton(const char *name, const QString &caption, const QPixmap &icon);
    QAction *addSpace(const char *name, bool flexible);
};
