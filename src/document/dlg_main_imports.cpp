// The document window's loading of text and vCard data, which the import
// commands (src/docfile) and the tests hand it: text goes through a temporary
// file of our own (QTemporaryFile: created exclusively, readable by the user
// alone, under a name nobody can guess) that the address-file loader reads
// like any file; it is removed once no loader of the window runs any more.
// vCard data is read on a thread of the import's own, one import at a time.
// Stopping every loader at once, for a list that is being replaced.
//
// While a run, the sort before it or a save is under way nothing is added
// (List_RefusesChange).

#include "document/dlg_main.h"

#include "app/core/failures.h"
#include "app/gui/shell_services.h"
#include "model/vcard_import.h"
#include "widgets/desktop_canvas.h"
#include "widgets/list_box.h"
#include "loading/load_file.h"
#include "platform/gui/attention.h"
#include "app/gui/required.h"
#include "run/run_support.h"
#include "texts/catalogue.h"
#include "texts/gui/reDevuvod_gui.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTemporaryFile>

#include <cmath>

namespace {

// The progress of a vCard import is drawn at most this often (milliseconds).
constexpr qint64 kImportRedrawInterval = 100;

void refusedBeep()
{
    platform::beep();
}

} // namespace

void Dlg_Main::Loading_StopAll()
{
    if (LoadFile)
        LoadFile->stop();
    for (const std::unique_ptr<cLoadFile> &loader : EarlierLoadFiles)
        loader->stop();
    // Destroying a loader joins its thread and drops what it has not
    // delivered yet.
    LoadFile.reset();
    EarlierLoadFiles.clear();
    m_loadingFinishedDelivered = 0;
    VCard_StopAll();
    Status_LoadingDocument = false;
    Loading_EnableCancelKeys();
    Loading_ReleaseTextFiles();
}

bool Dlg_Main::File_LoadText(const QString &text)
{
    // The name starts with the date and time, as the status line shows it.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    auto file = std::make_unique<QTemporaryFile>(QDir(QDir::tempPath()).filePath(stamp + QStringLiteral("-XXXXXX")));
    if (!file->open())
        return false;
    const QByteArray bytes = text.toUtf8();
    if (file->write(bytes) != bytes.size() || !file->flush()) {
        throw IOException(QStringLiteral("Cannot write the text to load: %1").arg(file->errorString()));
    }
    file->close();
    FileToProcess = file->fileName();
    m_textImportFiles.push_back(std::move(file));
    File_StartLoader();
    return true;
}

void Dlg_Main::Loading_ReleaseTextFiles()
{
    if (!Loading_isRunning())
        m_textImportFiles.clear();
}

void Dlg_Main::List_ImportVCFData(const QString &text, const QString &)
{
    if (List_RefusesChange(ListChange::Add)) {
        refusedBeep();
        return;
    }
    VCard_Queue(cImportVCF::Input{cImportVCF::Input::Text, {}, {}, text});
}

bool Dlg_Main::VCard_isRunning() const
{
    return VCardImport || !VCardWaiting.empty();
}

void Dlg_Main::VCard_Queue(cImportVCF::Input input)
{
    VCardWaiting.push_back(std::move(input));
    if (!VCardImport)
        VCard_StartNext();
}

void Dlg_Main::VCard_StartNext()
{
    if (VCardWaiting.empty())
        return;
    cImportVCF::Input input = std::move(VCardWaiting.front());
    VCardWaiting.pop_front();
    m_vcard = VCardFigures{};
    m_vcard.fromFile = input.kind == cImportVCF::Input::File;
    catchAndLog(QStringLiteral("[Dlg_Main] List_ImportVCFData (method)"), CatchKinds::Common, [&] {
        QLabel &percentLabel = requireControl(Label_Progress());
        DesktopCanvas &picture = requireControl(CV_Progress());
        percentLabel.setText(QStringLiteral("0%"));
        picture.setBackdrop(DoubleDonut_Progress(0, 0, 0, 0, 100, picture.width(), picture.height(),
                                                 QStringLiteral("###,###,###"), false));
        requireControl(PagePanel_Top()).setCurrentIndex(1);
        Interface_UpdateStatus(kStatus::kStatus_LoadingAddresses(), false);
        update();
    });
    auto import = std::make_unique<cImportVCF>();
    import->Init(std::move(input), Entry_TypeLookup());
    connect(import.get(), &cImportVCF::AddressFound, this, &Dlg_Main::VCard_AddressFound);
    connect(import.get(), &cImportVCF::ImportFinished, this, &Dlg_Main::VCard_Finished);
    connect(import.get(), &cImportVCF::ReportsDelivered, this, &Dlg_Main::Loading_ReportsDelivered);
    // Its reports come through this thread's event loop: nothing arrives
    // before it is stored.
    import->Run();
    VCardImport = std::move(import);
    m_vcard.sinceDrawn.start();
    Interface_ApplyCommandEnabling();
}

void Dlg_Main::VCard_AddressFound(const QString &address, bool valid, const QString &sourceRecord,
                                  const QString &type, qint64 card, qint64 cards)
{
    if (m_vcard.failed)
        return; // the rest of a failed import is skipped
    bool done = false;
    catchAndLog(QStringLiteral("[Dlg_Main] List_ImportVCFData (method)"), CatchKinds::Common, [&] {
        Loading_MakeRoom(cards - card + 1);
        if (!valid)
            ++m_vcard.invalid;
        else if (Entry_isDuplicate(address, false))
            ++m_vcard.duplicate;
        else
            ++m_vcard.fresh;
        {
            m_deferResultsRefresh = true;
            const auto undefer = qScopeGuard([this] { m_deferResultsRefresh = false; });
            queueList().holdInsertions();
            Entry_Add(address, sourceRecord, type, true);
        }
        if (card % 25 == 0 && cards > 0) {
            const double value = double(card) * 100.0 / double(cards);
            m_vcard.duplicateShare = double(m_vcard.duplicate) * 100.0 / double(card);
            m_vcard.invalidShare = double(m_vcard.invalid) * 100.0 / double(card);
            m_vcard.newShare = double(m_vcard.fresh) * 100.0 / double(card);
            // Drawing is what costs: the figures are kept at every 25th
            // card, the picture drawn a few times a second.
            if (m_vcard.sinceDrawn.elapsed() >= kImportRedrawInterval) {
                const int percent = int(std::floor(value));
                requireControl(ProgressBar_Verify()).setValue(int(value));
                requireControl(Label_Progress()).setText(QString::number(percent) + u'%');
                DesktopCanvas &picture = requireControl(CV_Progress());
                picture.setBackdrop(DoubleDonut_Progress(percent, m_vcard.duplicateShare, m_vcard.invalidShare,
                                                         m_vcard.newShare, 100, picture.width(), picture.height(),
                                                         QStringLiteral("###,###,###"), false));
                update();
                m_vcard.sinceDrawn.restart();
            }
        }
        done = true;
    });
    if (!done) {
        // A caught failure ends the import: its remaining cards are skipped
        // and the progress page and status line stay as they are.
        m_vcard.failed = true;
        if (VCardImport)
            VCardImport->stop();
    }
}

void Dlg_Main::VCard_Finished(bool)
{
    // The counters' refresh that this tick's admissions asked for comes
    // before the end, as it would have come before the last card.
    Loading_ReportsDelivered();
    // The report comes from inside the import: it is deleted later.
    if (VCardImport)
        VCardImport.release()->deleteLater();
    // The addresses it added are a change of the document.
    if (m_vcard.fresh > 0)
        catchAndLog(QStringLiteral("[Dlg_Main] List_ImportVCFData (method)"), CatchKinds::Common,
                    [&] { Document_HasChanged(true); });
    if (!m_vcard.failed) {
        catchAndLog(QStringLiteral("[Dlg_Main] List_ImportVCFData (method)"), CatchKinds::Common, [&] {
            requireControl(Label_Progress()).setText(QStringLiteral("100%"));
            DesktopCanvas &picture = requireControl(CV_Progress());
            picture.setBackdrop(DoubleDonut_Progress(100, m_vcard.duplicateShare, m_vcard.invalidShare,
                                                     m_vcard.newShare, 100, picture.width(), picture.height(),
                                                     QStringLiteral("###,###,###"), false));
            requireControl(PagePanel_Top()).setCurrentIndex(0);
            Interface_UpdateStatus(GenericStatus::kStatus_Idle(), false);
            Interface_UpdateListCount();
        });
    }
    if (m_vcard.fromFile) {
        catchAndLog(QStringLiteral("[Dlg_Main] File_ImportVCF (method)"), CatchKinds::Common, [&] {
            requireControl(LB_Queue()).setEnabled(true);
            if (ShellServices *main = Shell())
                main->Interface_RefreshMenus();
        });
    }
    m_vcard = VCardFigures{};
    Loading_ReleaseTextFiles();
    if (!VCardWaiting.empty())
        VCard_StartNext();
    else
        Interface_ApplyCommandEnabling();
}

void Dlg_Main::VCard_StopAll()
{
    VCardWaiting.clear();
    // Destroying the import joins its thread and drops what it has not
    // delivered yet.
    VCardImport.reset();
    m_vcard = VCardFigures{};
}
