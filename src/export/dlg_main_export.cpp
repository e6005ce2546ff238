// The document window's results export: the options dialog, the save
// dialog, the file, and the removal of the exported entries.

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

using namespace resultsexport;

namespace {

// The progress bar is drawn again at most this often while the file is
// written (the loop does not go back to the event loop).
constexpr qint64 kProgressPaintInterval = 100; // ms

} // namespace

// Returns the chosen path, or an empty string when the user cancels or picks nothing. A folder is
// used only if it is an existing directory, and the home folder is the last fallback.
QString Dlg_Main::File_ChooseResultFile(const QString &proposedName)
{
    // The folder of the last export, else the documents folder.
    QString folder = ResultFile.isEmpty() ? QString() : QFileInfo(ResultFile).absolutePath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();

    QFileDialog dialog(nullptr);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDirectory(folder);
    // The proposed name's suffix decides which filter is listed first and which suffix is added.
    // For example, Results.csv lists text/csv first and adds .csv to a typed name that has no
    // suffix.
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

void Dlg_Main::File_Save()
{
    // Exceptions thrown inside go to catchAndLog with this label. The steps run in order: the
    // options dialog, the file choice, the write through QSaveFile, and then the optional removal
    // of the written rows.
    catchAndLog(QStringLiteral("[Dlg_Main] File_Save (method)"), CatchKinds::Common, [&] {
        ShellServices *main = Shell();
        if (!main)
            throw NilObjectException(QStringLiteral("The application object does not exist."));
        // A stop still marking its rows: the results are those it leaves.
        Verify_FinishCancelNow();

        // The options dialog; a filter of 0 afterwards means cancelled.
        const qint64 keptFilter = requireSettings().Prefs_SaveResultFilter;
        Dlg_SaveResults::instance()->exec();
        if (requireSettings().Prefs_SaveResultFilter == 0) {
            // Cancelling set the stored filter to 0 (see Dlg_SaveResults::reject), so the value
            // from before the dialog is put back.
            requireSettings().Prefs_SaveResultFilter = keptFilter;
            return;
        }
        // Reads back what the dialog's OK stored in the settings.
        const Choices choices = Choices::fromSettings(requireSettings().Prefs_SaveResultFilter, requireSettings().Prefs_SaveResultCustom,
                                                      requireSettings().Prefs_ExportDelimiter);

        // ResultFile is overwritten even when the save dialog is cancelled, and then becomes
        // empty. The next export then starts in the documents folder.
        ResultFile = File_ChooseResultFile(QStringLiteral("Results") + extensionFor(choices.delimiter));

        // The status line, the progress bar and the item count go back to
        // rest however the export ends.
        QProgressBar &bar = requireControl(ProgressBar_Verify());
        QLabel &items = requireControl(ST_Items());
        // Declared before the return on an empty path, so a cancelled file choice also puts the
        // status line back and shows the item count again.
        struct Closing {
            Dlg_Main *window;
            QProgressBar &bar;
            QLabel &items;
            ~Closing()
            {
                // The status update is wrapped so that nothing leaves the destructor; a destructor
                // that throws during unwinding would end the program.
                try {
                    window->Interface_UpdateStatus(GenericStatus::kStatus_Idle(), false);
                } catch (...) {
                }
                bar.setVisible(false);
                items.setVisible(true);
            }
        } closing{this, bar, items};

        if (ResultFile.isEmpty())
            return;

        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // export leaves any existing file as it was.
        QSaveFile file(ResultFile);
        Interface_UpdateStatus(QStringLiteral("Saving results to ") + u'"' + QFileInfo(ResultFile).fileName() + u'"',
                               false);
        items.setVisible(false);
        bar.setRange(0, 100);
        bar.setValue(0);
        bar.setVisible(true);
        // Drawn at once, because the write loop does not go back to the event loop.
        bar.repaint();

        ResultsWriter writer(choices);
        QElapsedTimer sincePaint;
        sincePaint.start();
        // Sets the percentage of rows written; for example, row 250 of 1000 sets 25. The bar is
        // repainted at most once every kProgressPaintInterval.
        const auto progress = [&](qint64 row, qint64 count) {
            bar.setValue(int(double(row) / double(count) * 100.0));
            if (sincePaint.elapsed() >= kProgressPaintInterval) {
                bar.repaint();
                sincePaint.restart();
            }
        };
        // Each step runs only if the one before it succeeded, so the first failure stops the
        // chain.
        const bool written = file.open(QIODevice::WriteOnly) && writer.write(file, queueList(), progress)
            && file.flush() && file.commit(); // flushed first: commit() misses a failure of its last flush
        if (!written) {
            const QString reason = file.errorString();
            // Drops the temporary file and leaves the target untouched.
            file.cancelWriting();
            reDevuvod::Interface_ShowAlert(reDevuvod::kAlertStop, GenericStrings::kError(),
                                           GenericErrors::kGenericError_CreatingFileShort(),
                                           QDir::toNativeSeparators(ResultFile) + u'\n' + reason,
                                           kStandardButtons::kOkBtn(), QString(), QString(), false, false, this,
                                           true);
            return;
        }
        bar.setValue(100);

        // Removal happens only after a successful commit, and only of the rows the writer reports
        // as written.
        if (choices.removeExported() && writer.writtenCount() > 0) {
            // When List_RefusesChange refuses the removal, the rows stay and a caution is shown.
            if (List_RefusesChange(ListChange::Remove)) {
                reDevuvod::Interface_ShowAlert(reDevuvod::kAlertCaution, GenericStrings::kWarning(),
                                               Multilingua::kEntriesNotRemovedDuringRun(), QString(),
                                               kStandardButtons::kOkBtn(), QString(), QString(), false, false,
                                               this, true);
            } else if (Entry_RemoveRows(writer.writtenRows(queueList())) > 0) {
                Document_HasChanged(true);
            }
        }

        if (!main->Activated)
            moNotifierModule::NewNotifier(QString(), true, true, true, 128);
    });
}

// Returns the number of distinct rows removed, or 0 when the change is refused or no rows are
// given. Any row outside 0..count-1 throws before anything is removed.
qint64 Dlg_Main::Entry_RemoveRows(const std::vector<qint64> &rows)
{
    if (List_RefusesChange(ListChange::Remove))
        return 0;
    Workers_DeliverLateReports();
    QueueListModel &list = queueList();
    std::vector<qint64> removing;
    removing.reserve(rows.size());
    QStringList addresses;
    addresses.reserve(qsizetype(rows.size()));
    for (qint64 row : rows) {
        if (row < 0 || row >= list.count())
            throw OutOfBoundsException(QStringLiteral("No row %1 in the list.").arg(row));
        removing.push_back(row);
        // Addresses are collected in the caller's order, duplicates included, for
        // gAddressBase.remove.
        addresses.append(list.cell(row, EntryCell::kAddress));
    }
    // Sorted and deduplicated so that each row is removed once. For example, {5, 2, 5} becomes {2,
    // 5} and the method returns 2.
    std::sort(removing.begin(), removing.end());
    removing.erase(std::unique(removing.begin(), removing.end()), removing.end());
    if (removing.empty())
        return 0;
    {
        // The selection changes in bulk.
        const bool wasLocked = isControlLocked;
        // isControlLocked is restored on both paths, so a removal that throws does not leave the
        // controls locked.
        isControlLocked = true;
        gAddressBase.remove(addresses);
        try {
            list.removeEntriesAt(removing);
        } catch (...) {
            isControlLocked = wasLocked;
            throw;
        }
        isControlLocked = wasLocked;
    }
    // An emptied list empties gAddressBase entirely, not just the removed addresses.
    if (list.count() == 0)
        gAddressBase.clear();
    Document_HasChanged(true);
    Interface_UpdateListCount();
    requireControl(ST_Items()).setVisible(true);
    // The refreshes below run only after the rows are gone, so each one sees the shorter list.
    Interface_UI_To_Params();
    // The counters count the rows that are left.
    Interface_CountResults();
    Interface_UpdateResults(false);
    Entry_ShowResultDetails();
    Interface_EnableVerifyButton();
    // Menus are refreshed only when the application object exists. Unlike File_Save, a missing one
    // does not throw here.
    if (ShellServices *main = Shell())
        main->Interface_RefreshMenus();
    return qint64(removing.size());
}
