// The commands that start and stop a run's operations: the toolbar's
// buttons, the list's delete keys, and the plug picture's first state.

#include "document/dlg_main.h"

#include "app/main_app.h"
#include "document/desktop_canvas.h"
#include "document/list_box.h"
#include "document/toolbar_main.h"
#include "prefs_window/dlg_prefs.h"
#include "run/run_support.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QStackedWidget>

using runsupport::existing;

void Dlg_Main::ToolbarMain_Pressed(QAction *item)
{
    // A failure of a command is logged as one nobody caught; it never
    // crosses the toolbar's event.
    runsupport::runGuarded(QStringLiteral("[Dlg_Main] ToolbarMain.Pressed (event)"), CatchKinds::Common, [&] {
        if (!item)
            return;
        const QString name = item->objectName();
        if (name == QLatin1String("RunButton")) {
            Verify_Start();
        } else if (name == QLatin1String("StopButton")) {
            Verify_Cancel();
        } else if (name == QLatin1String("ResetButton")) {
            if (existing(PagePanel_Input()).currentIndex() == 1) {
                existing(ST_SingleResult()).setText(QString());
                existing(StatusIcon()).setBackdrop(QPixmap());
            }
            Verify_Reset_Full();
        } else if (name == QLatin1String("DeleteButton")) {
            const QItemSelectionModel *selection = existing(LB_Queue()).selectionModel();
            if (selection && selection->hasSelection())
                Entry_Remove(-1);
        } else if (name == QLatin1String("ImportButton")) {
            File_Select();
        } else if (name == QLatin1String("ButtonExport")) {
            File_Save();
        } else if (name == QLatin1String("PreferencesButton")) {
            Dlg_Prefs::showModal();
        } else if (name == QLatin1String("HelpButton")) {
            // The support chat, centred on this window unless its place is stored.
            if (Main *app = App())
                app->Support_ShowForDocument(this);
        }
    });
}

bool Dlg_Main::LB_Queue_KeyDown(const QString &key)
{
    if (key == QLatin1String("\b") || key == QLatin1String("\x7f")) {
        Entry_Remove(-1);
        return true;
    }
    return false;
}

void Dlg_Main::CV_ConnectionStatus_Opening()
{
    Interface_UpdatePlugStatus(false);
}
