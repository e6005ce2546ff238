// The document window's results export: the options dialog, the save
// dialog, the file, and the removal of the exported entries. The program
// installs these commands into the document window (DocumentCommands).

#include "export/export_command.h"

#include "document/dlg_main.h"

#include "app/prefs/main_settings.h"
#include "app/gui/required.h"
#include "app/core/failures.h"
#include "app/gui/shell_services.h"
#include "widgets/list_box.h"
#include "export/dlg_save_results.h"
#include "model/results_writer.h"
#include "texts/catalogue.h"
#include "texts/gui/notifier.h"
#include "texts/gui/reDevuvod_gui.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QSaveFile>
#include <QStandardPaths>


namespace resultsexport {

namespace {

// The progress bar is drawn again at most this often while the file is
// written (the loop does not go back to the event loop).
constexpr qint64 kProgressPaintInterval = 100; // ms

} // namespace

QString chooseResultFile(Dlg_Main &window, const QString &proposedName)
{
    // The folder of the last export, else the documents folder.
    QString folder = window.ResultFile.isEmpty() ? QString() : QFileInfo(window.ResultFile).absolutePath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();

    QFileDialog dialog(nullptr);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDirectory(folder);
    const bool csv = proposedName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
    // Plain text files; a CSV file is one of them.
    dialog.setMimeTypeFilters(csv ? QStringList{QStringLiteral("text/csv"), QStringLiteral("text/plain"),
                                                QStringLiteral("application/octet-stream")}
                                  : QStringList{QStringLiteral("text/plain"), QStringLiteral("text/csv"),
                                                QStringLiteral("application/octet-stream")});
    dialog.setDefaultSuffix(csv ? QStringLiteral("csv") : QStringLiteral("txt"));
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.constFirst();
}

void exportResults(Dlg_Main &window)
{
    catchAndLog(QStringLiteral("[Dlg_Main] File_Save (method)"), CatchKinds::Common, [&] {
        ShellServices *main = Shell();
        if (!main)
            throw NilObjectException(QStringLiteral("The application object does not exist."));
        // A stop still marking its rows: the results are those it leaves.
        window.Verify_FinishCancelNow();

        // The options dialog; a filter of 0 afterwards means cancelled.
        const qint64 keptFilter = requireSettings().Prefs_SaveResultFilter;
        Dlg_SaveResults::instance()->exec();
        if (requireSettings().Prefs_SaveResultFilter == 0) {
            requireSettings().Prefs_SaveResultFilter = keptFilter;
            return;
        }
        const Choices choices = Choices::fromSettings(requireSettings().Prefs_SaveResultFilter, requireSettings().Prefs_SaveResultCustom,
                                                      requireSettings().Prefs_ExportDelimiter);

        window.ResultFile = window.File_ChooseResultFile(QStringLiteral("Results") + extensionFor(choices.delimiter));

        // The status line, the progress bar and the item count go back to
        // rest however the export ends.
        QProgressBar &bar = requireControl(window.ProgressBar_Verify());
        QLabel &items = requireControl(window.ST_Items());
        struct Closing {
            Dlg_Main *window;
            QProgressBar &bar;
            QLabel &items;
            ~Closing()
            {
                try {
                    window->Interface_UpdateStatus(GenericStatus::kStatus_Idle(), false);
                } catch (...) {
                }
                bar.setVisible(false);
                items.setVisible(true);
            }
        } closing{&window, bar, items};

        if (window.ResultFile.isEmpty())
            return;

        QSaveFile file(window.ResultFile);
        window.Interface_UpdateStatus(QStringLiteral("Saving results to ") + u'"' + QFileInfo(window.ResultFile).fileName() + u'"',
                               false);
        items.setVisible(false);
        bar.setRange(0, 100);
        bar.setValue(0);
        bar.setVisible(true);
        bar.repaint();

        ResultsWriter writer(choices);
        QElapsedTimer sincePaint;
        sincePaint.start();
        const auto progress = [&](qint64 row, qint64 count) {
            bar.setValue(int(double(row) / double(count) * 100.0));
            if (sincePaint.elapsed() >= kProgressPaintInterval) {
                bar.repaint();
                sincePaint.restart();
            }
        };
        const bool written = file.open(QIODevice::WriteOnly) && writer.write(file, window.queueList(), progress)
            && file.flush() && file.commit(); // flushed first: commit() misses a failure of its last flush
        if (!written) {
            const QString reason = file.errorString();
            file.cancelWriting();
            reDevuvod::Interface_ShowAlert(reDevuvod::kAlertStop, GenericStrings::kError(),
                                           GenericErrors::kGenericError_CreatingFileShort(),
                                           QDir::toNativeSeparators(window.ResultFile) + u'\n' + reason,
                                           kStandardButtons::kOkBtn(), QString(), QString(), false, false, &window,
                                           true);
            return;
        }
        bar.setValue(100);

        if (choices.removeExported() && writer.writtenCount() > 0) {
            if (window.List_RefusesChange(Dlg_Main::ListChange::Remove)) {
                reDevuvod::Interface_ShowAlert(reDevuvod::kAlertCaution, GenericStrings::kWarning(),
                                               Multilingua::kEntriesNotRemovedDuringRun(), QString(),
                                               kStandardButtons::kOkBtn(), QString(), QString(), false, false,
                                               &window, true);
            } else if (window.Entry_RemoveRows(writer.writtenRows(window.queueList())) > 0) {
                window.Document_HasChanged(true);
            }
        }

        if (!main->Activated)
            moNotifierModule::NewNotifier(QString(), true, true, true, 128);
    });
}

} // namespace resultsexport
