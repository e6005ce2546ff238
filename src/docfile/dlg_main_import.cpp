// Addresses coming into the document window from outside: Import... (the
// open dialog, which replaces the list), dropped files, dropped text and
// contact cards, pasted text, and the vCard import.
//
// Text to load goes through a temporary file of our own (QTemporaryFile:
// created exclusively, readable by the user alone, under a name nobody can
// guess) that the address-file loader reads like any file; it is removed
// once no loader of the window runs any more. vCard data is read on the main
// thread.
//
// While a run, the sort before it or a save is under way nothing is added
// (List_RefusesChange): the drop is refused and the commands do nothing.

#include "document/dlg_main.h"

#include "app/core/failures.h"
#include "app/main_app.h"
#include "docfile/file_dialogs.h"
#include "docfile/file_types.h"
#include "docfile/vcard_reader.h"
#include "document/desktop_canvas.h"
#include "document/list_box.h"
#include "loading/load_file.h"
#include "platform/gui/attention.h"
#include "run/run_support.h"
#include "texts/address_syntax.h"
#include "texts/catalogue.h"
#include "texts/gui/reDevuvod_gui.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTemporaryFile>
#include <QUrl>

#include <cmath>


namespace {

// The MIME types under which the desktop drags contact cards.
const QStringList kContactCardTypes = {QStringLiteral("text/vcard"), QStringLiteral("text/x-vcard"),
                                       QStringLiteral("text/directory")};
// The progress of a vCard import is drawn at most this often (milliseconds).
constexpr qint64 kImportRedrawInterval = 100;

bool startsWithVCard(const QString &text)
{
    return text.startsWith(QStringLiteral("BEGIN:VCARD"), Qt::CaseInsensitive);
}

bool startsWithVCard(const QByteArray &data)
{
    return data.left(11).compare(QByteArrayLiteral("BEGIN:VCARD"), Qt::CaseInsensitive) == 0;
}

void refusedBeep()
{
    platform::beep();
}

} // namespace

// ---- Import through the open dialog -----------------------------------------------------------

void Dlg_Main::File_Select()
{
    catchAndLog(QStringLiteral("[Dlg_Main] File_Select (method)"), CatchKinds::Common, [&] {
        Main *main = App();
        if (List_RefusesChange(ListChange::Replace)) {
            refusedBeep();
            return;
        }
        const QString kept = FileToProcess;
        const QString chosen = docfile::chooseOpenFile(this, gFileTypes::All());
        // The dialog lets the event loop run: the state may have changed.
        if (chosen.isEmpty() || List_RefusesChange(ListChange::Replace)) {
            FileToProcess = kept;
            if (main)
                main->Interface_RefreshMenus();
            return;
        }
        FileToProcess = chosen;
        setWindowTitle(QFileInfo(chosen).fileName());
        if (main)
            main->Interface_RefreshMenus();
        // The chosen file replaces the list: a load still under way is
        // stopped first, or it would go on filling the new list.
        Loading_StopAll();
        Workers_DeliverLateReports();
        queueList().clear();
        gAddressBase.clear();
        // The counters of the list that went go with it.
        Address_Checked.clear();
        Good_Count = 0;
        Bad_Count = 0;
        Error_Count = 0;
        Status_Verified_Count = 0;
        Status_Lookup_Count = 0;
        Status_CurrentEntry = 0;
        List_MirrorToArray(-1, -1);
        Interface_UI_To_Params();
        File_Open();
        if (main)
            main->Interface_RefreshMenus();
    });
}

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
    Status_LoadingDocument = false;
    Loading_EnableCancelKeys();
    Loading_ReleaseTextFiles();
}

// ---- Text through a temporary address file ---------------------------------------------------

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

// ---- Drop ---------------------------------------------------------------------------------------

void Dlg_Main::Event_DropObject(const QMimeData *item, Qt::DropAction)
{
    catchAndLog(QStringLiteral("[Dlg_Main] LB_Queue.DropObject (event)"), CatchKinds::Common, [&] {
        if (!item || List_RefusesChange(ListChange::Add)) {
            refusedBeep();
            return;
        }
        reDevuvod::Application_SetToFrontmost_Mac();

        QList<QUrl> files;
        for (const QUrl &url : item->urls()) {
            if (url.isLocalFile())
                files.append(url);
        }
        if (!files.isEmpty()) {
            const QFileInfo first(files.constFirst().toLocalFile());
            setWindowTitle(first.completeBaseName());
            if (first.fileName().endsWith(QStringLiteral(".vcf"), Qt::CaseInsensitive)) {
                for (const QUrl &file : std::as_const(files))
                    File_ImportVCF(file.toLocalFile());
                return;
            }
            // Only the first file is loaded.
            const QString kept = FileToProcess;
            FileToProcess = first.filePath();
            if (FileToProcess.isEmpty()) {
                FileToProcess = kept;
                return;
            }
            File_Open();
            requireControl(PagePanel_Input()).setCurrentIndex(0);
            return;
        }

        if (item->hasText()) {
            const QString text = item->text();
            if (startsWithVCard(text))
                List_ImportVCFData(text, QString());
            else
                File_LoadText(text);
            requireControl(PagePanel_Input()).setCurrentIndex(0);
            return;
        }

        // Contact cards.
        for (const QString &type : kContactCardTypes) {
            if (!item->hasFormat(type))
                continue;
            QByteArray data = item->data(type);
            if (data.startsWith("<?xml") && data.contains("<data>") && data.contains("</data>")) {
                const qsizetype from = data.indexOf("<data>") + 6;
                const qsizetype to = data.indexOf("</data>", from);
                if (to > from)
                    data = QByteArray::fromBase64(data.mid(from, to - from));
            }
            const vcard::VCardData cards = vcard::VCardData::fromFileBytes(data);
            if (startsWithVCard(cards.bytes()))
                List_ImportVCard(cards);
            break;
        }
        requireControl(PagePanel_Input()).setCurrentIndex(0);
    });
}

// ---- Paste ----------------------------------------------------------------------------------------

bool Dlg_Main::EditPaste_Action()
{
    cListBox *list = LB_Queue();
    QWidget *focus = focusWidget();
    const bool listFocused =
        list && (FocusedControl.data() == list || focus == list || (focus && list->isAncestorOf(focus)));
    const QMimeData *clipboard = QApplication::clipboard()->mimeData();
    if (!listFocused || !clipboard || !clipboard->hasText())
        return false;
    if (List_RefusesChange(ListChange::Add)) {
        refusedBeep();
        return true;
    }
    File_LoadText(clipboard->text());
    return true;
}

// ---- vCard ---------------------------------------------------------------------------------------

void Dlg_Main::File_ImportVCF(const QString &file)
{
    catchAndLog(QStringLiteral("[Dlg_Main] File_ImportVCF (method)"), CatchKinds::Common, [&] {
        if (!file.isEmpty()) {
            if (List_RefusesChange(ListChange::Add)) {
                refusedBeep();
                return;
            }
            QFile input(file);
            if (!input.open(QIODevice::ReadOnly))
                throw IOException(QStringLiteral("Cannot open %1: %2").arg(file, input.errorString()));
            if (input.size() > vcard::kMaximumFileBytes) {
                reDevuvod::Interface_ShowAlert(
                    reDevuvod::kAlertStop, GenericStrings::kError(), GenericErrors::kError_NotEnoughMemory(),
                    QFileInfo(file).fileName(), kStandardButtons::kOkBtn(), QString(), QString(), false, false,
                    nullptr, true);
            } else {
                const QByteArray bytes = input.readAll();
                if (input.error() != QFileDevice::NoError)
                    throw IOException(QStringLiteral("Cannot read %1: %2").arg(file, input.errorString()));
                input.close();
                List_ImportVCard(vcard::VCardData::fromFileBytes(bytes));
            }
        }
        requireControl(LB_Queue()).setEnabled(true);
        if (Main *main = App())
            main->Interface_RefreshMenus();
    });
}

void Dlg_Main::List_ImportVCFData(const QString &text, const QString &)
{
    if (List_RefusesChange(ListChange::Add)) {
        refusedBeep();
        return;
    }
    List_ImportVCard(vcard::VCardData::fromText(text));
}

void Dlg_Main::List_ImportVCard(const vcard::VCardData &data)
{
    catchAndLog(QStringLiteral("[Dlg_Main] List_ImportVCFData (method)"), CatchKinds::Common, [&] {
        QLabel &percentLabel = requireControl(Label_Progress());
        DesktopCanvas &picture = requireControl(CV_Progress());
        QProgressBar &bar = requireControl(ProgressBar_Verify());
        const auto progressPicture = [&](double progress, double first, double second, double third) {
            return DoubleDonut_Progress(progress, first, second, third, 100, picture.width(), picture.height(),
                                        QStringLiteral("###,###,###"), false);
        };
        percentLabel.setText(QStringLiteral("0%"));
        picture.setBackdrop(progressPicture(0, 0, 0, 0));
        requireControl(PagePanel_Top()).setCurrentIndex(1);
        Interface_UpdateStatus(kStatus::kStatus_LoadingAddresses(), false);
        if (isVisible())
            repaint();

        qint64 fresh = 0;
        qint64 invalid = 0;
        qint64 duplicate = 0;
        double duplicateShare = 0;
        double invalidShare = 0;
        double newShare = 0;
        QElapsedTimer sinceDrawn;
        sinceDrawn.start();
        const qsizetype cards = data.cardCount();
        for (qsizetype number = 1; number <= cards; ++number) {
            const vcard::CardFields card = data.card(number - 1);
            for (const QString &line : card.emailLines) {
                const QString address = ZovaVizozirAda_v1_Lite::ExtractMailFromText(line);
                if (!ZovaVizozirAda_v1_Lite::ValidMailAddress(address))
                    ++invalid;
                else if (Entry_isDuplicate(address, false))
                    ++duplicate;
                else
                    ++fresh;
                Entry_Add(address, vcard::VCardData::sourceRecord(card, address), Entry_GetType(address), true);
                if (number % 25 == 0) {
                    const double value = double(number) * 100.0 / double(cards);
                    duplicateShare = double(duplicate) * 100.0 / double(number);
                    invalidShare = double(invalid) * 100.0 / double(number);
                    newShare = double(fresh) * 100.0 / double(number);
                    // Drawing is what costs: the figures are kept at every
                    // 25th card, the picture drawn a few times a second.
                    if (sinceDrawn.elapsed() >= kImportRedrawInterval) {
                        const int percent = int(std::floor(value));
                        bar.setValue(int(value));
                        percentLabel.setText(QString::number(percent) + u'%');
                        picture.setBackdrop(progressPicture(percent, duplicateShare, invalidShare, newShare));
                        if (isVisible())
                            repaint();
                        sinceDrawn.restart();
                    }
                }
            }
        }
        percentLabel.setText(QStringLiteral("100%"));
        picture.setBackdrop(progressPicture(100, duplicateShare, invalidShare, newShare));
        requireControl(PagePanel_Top()).setCurrentIndex(0);
        Interface_UpdateStatus(GenericStatus::kStatus_Idle(), false);
        Interface_UpdateListCount();
    });
}
