// The commands that start and stop a run's operations: the toolbar's
// buttons and the plug picture's first state.

#include "document/dlg_main.h"

#include "app/gui/shell_services.h"
#include "widgets/desktop_canvas.h"
#include "widgets/list_box.h"
#include "document/toolbar_main.h"
#include "prefs_window/dlg_prefs.h"
#include "texts/gui/email_field.h"
#include "run/run_support.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QFrame>
#include <QStackedWidget>


// The toolbar's items are told apart by their names only. An item whose
// work is not in the program is never enabled (the command table), and its
// name does nothing here.
void Dlg_Main::ToolbarMain_Pressed(QAction *item)
{
    // A failure of a command is logged as one nobody caught; it never
    // crosses the toolbar's event.
    runsupport::runGuarded(QStringLiteral("[Dlg_Main] ToolbarMain.Pressed (event)"), CatchKinds::Common, [&] {
        if (!item)
            return;
        const QString name = item->objectName();
        const int page = requireControl(PagePanel_Input()).currentIndex();
        if (name == QLatin1String("RunButton")) {
            Verify_Start();
        } else if (name == QLatin1String("StopButton")) {
            Verify_Cancel();
        } else if (name == QLatin1String("ResetButton")) {
            if (page == 1) {
                requireControl(ST_SingleResult()).setText(QString());
                requireControl(StatusIcon()).setBackdrop(QPixmap());
                Verify_Reset_Full();
            } else if (page == 0) {
                Verify_Reset_Full();
            }
        } else if (name == QLatin1String("ImportButton")) {
            File_Select();
        } else if (name == QLatin1String("ButtonExport")) {
            File_Save();
        } else if (name == QLatin1String("PreferencesButton")) {
            Dlg_Prefs::showModal();
        } else if (name == QLatin1String("HelpButton")) {
            // The support chat, centred on this window unless its place is stored.
            if (ShellServices *app = Shell())
                app->Support_ShowForDocument(this);
        } else if (name == QLatin1String("DeleteButton")) {
            if (page == 1) {
                requireControl(ED_EmailAddress()).setText(QString());
            } else if (page == 0) {
                const QItemSelectionModel *selection = requireControl(LB_Queue()).selectionModel();
                if (selection && selection->hasSelection())
                    Entry_Remove(-1);
            }
        } else if (name == QLatin1String("FindButton")) {
            List_Find();
        }
    });
}

// The line under the toolbar spans the window.
void Dlg_Main::ToolbarMain_Opening()
{
    QFrame &line = requireControl(ToolbarSeparator());
    anchors()->place(&line, QRect(-1, -1, requireControl(contentArea()).width() + 1, 2));
    anchors()->setLocks(&line, AnchorEdges(AnchorEdge::Left) | AnchorEdge::Right);
    line.setVisible(true);
}

void Dlg_Main::CV_ConnectionStatus_Opening()
{
    Interface_UpdatePlugStatus(false);
}
