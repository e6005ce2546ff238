/*
 * Builds the main toolbar's buttons and gaps as actions and passes on each button press as Pressed
 * with the pressed action. addButton makes a button from a caption and an icon. addSpace makes a
 * gap as a widget action, either fixed at kSpaceWidth or stretching. The constructor fills the
 * member pointers, and items returns them in the same order, so both must change together when an
 * item is added.
 */
#include "document/toolbar_main.h"

#include "app/gui/named_pictures.h"
#include "platform/gui/toolbar_tips.h"
#include "texts/catalogue.h"

#include <QIcon>
#include <QWidget>

Toolbar_Main::Toolbar_Main(QWidget *parent) : QToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(32, 32));
    setContextMenuPolicy(Qt::PreventContextMenu);
    // Each button is added after the one before it, so this sequence is the left-to-right order on
    // the toolbar.
    RunButton = addButton("RunButton", kStandardButtons::kStartBtn(), Btn_Run_Blue());
    StopButton = addButton("StopButton", kStandardButtons::kStopBtn(), Btn_Stop_Red());
    ResetButton = addButton("ResetButton", kStandardButtons::kResetBtn(), Btn_Reset_Orange());
    Separator1 = addSpace("Separator1", false);
    ImportButton = addButton("ImportButton", kStandardButtons::kImportBtn(), Btn_Import_Green());
    ButtonExport = addButton("ButtonExport", kStandardButtons::kExportBtn(), Btn_Export_Green());
    Separator2 = addSpace("Separator2", false);
    DeleteButton = addButton("DeleteButton", kStandardButtons::kDeleteBtn(), Btn_Delete_Red());
    FindButton = addButton("FindButton", kStandardButtons::kFindBtn(), Btn_Search_Brown());
    // The flexible gap pushes Help and Preferences to the far end of the toolbar.
    FlexibleSpace = addSpace("FlexibleSpace", true);
    HelpButton = addButton("HelpButton", kStandardButtons::kHelpBtn(), Btn_Support_Blue());
    PreferencesButton = addButton("PreferencesButton", kStandardButtons::kPreferencesBtn(), Btn_Prefs());
}

QList<QAction *> Toolbar_Main::items() const
{
    return {RunButton,    StopButton, ResetButton, Separator1,    ImportButton, ButtonExport,
            Separator2,   DeleteButton, FindButton, FlexibleSpace, HelpButton,  PreferencesButton};
}

QAction *Toolbar_Main::addButton(const char *name, const QString &caption, const QPixmap &icon)
{
    QAction *item = addAction(QIcon(icon), caption);
    item->setObjectName(QString::fromLatin1(name));
    item->setEnabled(true);
    item->setToolTip(QString());
    // The lambda captures its own action, so a single Pressed signal serves every button.
    connect(item, &QAction::triggered, this, [this, item] { Q_EMIT Pressed(item); });
    platform::showOnlyOwnToolTip(*this, *item);
    return item;
}

QAction *Toolbar_Main::addSpace(const char *name, bool flexible)
{
    auto *gap = new QWidget(this);
    gap->setObjectName(QString::fromLatin1(name));
    // A flexible gap takes whatever width the other items leave. A fixed gap is always kSpaceWidth
    // wide.
    if (flexible)
        gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    else
        gap->setFixedWidth(kSpaceWidth);
    // addWidget returns the action that stands for the gap widget. The gap is named on both the
    // widget and the action.
    QAction *item = addWidget(gap);
    item->setObjectName(QString::fromLatin1(name));
    item->setText(QStringLiteral("Untitled"));
    item->setEnabled(true);
    item->setToolTip(QString());
    return item;
}
