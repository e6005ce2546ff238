// Addresses coming into the document window from outside: Import... (the
// open dialog, which replaces the list), dropped files, dropped text and
// contact cards, pasted text, and vCard files. The program installs these
// into the window (DocumentCommands); the window's members of those names
// ask them. The loading itself is the window's (File_Open, File_LoadText,
// List_ImportVCFData, VCard_Queue: document/dlg_main_imports.cpp).
//
// While a run, the sort before it or a save is under way nothing is added
// (List_RefusesChange): the drop is refused and the commands do nothing.

#include "docfile/address_imports.h"

#include "document/dlg_main.h"

#include "app/core/failures.h"
#include "app/gui/shell_services.h"
#include "docfile/document_file.h"
#include "docfile/file_dialogs.h"
#include "docfile/file_types.h"
#include "model/vcard_import.h"
#include "model/vcard_reader.h"
#include "widgets/list_box.h"
#include "platform/gui/attention.h"
#include "app/gui/required.h"
#include "run/run_support.h"
#include "texts/catalogue.h"
#include "texts/gui/reDevuvod_gui.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QStackedWidget>
#include <QUrl>

namespace {

// The MIME types under which the desktop drags contact cards.
const QStringList kContactCardTypes = {QStringLiteral("text/vcard"), QStringLiteral("text/x-vcard"),
                                       QStringLiteral("text/directory")};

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

// Whether the address file chosen for Import... cannot be read; the alert
// says so then. Anything that is neither a file nor a folder (a pipe, which
// would hold the window until something writes to it) is left to the
// loader.
bool refusesUnreadable(Dlg_Main &window, const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile() && !info.isDir())
        return false;
    QFile file(path);
    char first = 0;
    if (file.open(QIODevice::ReadOnly) && file.read(&first, 1) >= 0)
        return false;
    reDevuvod::Interface_ShowAlert(reDevuvod::kAlertStop, GenericStrings::kError(), GenericErrors::kError_Unexpected(),
                                   GenericErrors::kError_FileCannotBeRead() + u'\n' + file.errorString(),
                                   kStandardButtons::kOkBtn(), QString(), QString(), false, false, &window, true);
    return true;
}

} // namespace

namespace docfile {

// ---- Import through the open dialog -----------------------------------------------------------

void selectFile(Dlg_Main &window)
{
    catchAndLog(QStringLiteral("[Dlg_Main] File_Select (method)"), CatchKinds::Common, [&] {
        ShellServices *main = Shell();
        if (window.List_RefusesChange(Dlg_Main::ListChange::Replace)) {
            refusedBeep();
            return;
        }
        const QString kept = window.FileToProcess;
        const QString chosen = docfile::chooseOpenFile(&window, gFileTypes::All());
        // The dialog and the question let the event loop run: the state may
        // have changed. A file that cannot be read replaces nothing, nor
        // does one whose import the user turned down at the question.
        if (chosen.isEmpty() || window.List_RefusesChange(Dlg_Main::ListChange::Replace)
            || refusesUnreadable(window, chosen) || docfile::refusesToLoseChanges(window)
            || window.List_RefusesChange(Dlg_Main::ListChange::Replace)) {
            window.FileToProcess = kept;
            if (main)
                main->Interface_RefreshMenus();
            return;
        }
        window.FileToProcess = chosen;
        // The list makes the window a new document named after it: the
        // document it may have shown stays as it is on disk, and Save asks
        // where the new one goes.
        window.VerifyDocumentFile.clear();
        window.ListFiles = QStringList{chosen};
        window.setWindowTitle(QFileInfo(chosen).fileName());
        if (main)
            main->Interface_RefreshMenus();
        // The chosen file replaces the list: a load still under way is
        // stopped first, or it would go on filling the new list.
        window.Loading_StopAll();
        window.Workers_DeliverLateReports();
        window.queueList().clear();
        window.gAddressBase.clear();
        // The counters of the list that went go with it.
        window.RunControl.forgetCounts();
        window.List_MirrorToArray(-1, -1);
        window.Interface_UI_To_Params();
        window.File_Open();
        if (main)
            main->Interface_RefreshMenus();
    });
}

// ---- Text through a temporary address file ---------------------------------------------------

// ---- Drop ---------------------------------------------------------------------------------------

void dropObject(Dlg_Main &window, const QMimeData *item)
{
    catchAndLog(QStringLiteral("[Dlg_Main] window.LB_Queue.DropObject (event)"), CatchKinds::Common, [&] {
        if (!item || window.List_RefusesChange(Dlg_Main::ListChange::Add)) {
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
            // The rows join the window's document, whose name stays; an
            // untitled window is named after the file.
            if (window.VerifyDocumentFile.isEmpty())
                window.setWindowTitle(first.completeBaseName());
            if (first.fileName().endsWith(QStringLiteral(".vcf"), Qt::CaseInsensitive)) {
                for (const QUrl &file : std::as_const(files))
                    window.File_ImportVCF(file.toLocalFile());
                return;
            }
            // Only the first file is loaded.
            const QString kept = window.FileToProcess;
            window.FileToProcess = first.filePath();
            if (window.FileToProcess.isEmpty()) {
                window.FileToProcess = kept;
                return;
            }
            window.ListFiles.append(window.FileToProcess);
            window.File_Open();
            requireControl(window.PagePanel_Input()).setCurrentIndex(0);
            return;
        }

        if (item->hasText()) {
            const QString text = item->text();
            if (startsWithVCard(text))
                window.List_ImportVCFData(text, QString());
            else
                window.File_LoadText(text);
            requireControl(window.PagePanel_Input()).setCurrentIndex(0);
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
                window.VCard_Queue(cImportVCF::Input{cImportVCF::Input::Bytes, {}, data, {}});
            break;
        }
        requireControl(window.PagePanel_Input()).setCurrentIndex(0);
    });
}

// ---- Paste ----------------------------------------------------------------------------------------

bool paste(Dlg_Main &window)
{
    cListBox *list = window.LB_Queue();
    QWidget *focus = window.focusWidget();
    const bool listFocused =
        list && (window.FocusedControl.data() == list || focus == list || (focus && list->isAncestorOf(focus)));
    const QMimeData *clipboard = QApplication::clipboard()->mimeData();
    if (!listFocused || !clipboard || !clipboard->hasText())
        return false;
    if (window.List_RefusesChange(Dlg_Main::ListChange::Add)) {
        refusedBeep();
        return true;
    }
    window.File_LoadText(clipboard->text());
    return true;
}

// ---- vCard ---------------------------------------------------------------------------------------
//
// An import reads its cards on a thread of its own (cImportVCF) while the
// window's event loop runs; the window counts and admits each address as its
// report arrives. Imports asked for while one is at work wait their turn, so
// the entries keep the order of the imports. While one works or waits the
// window is loading: nothing reorders or removes rows and no run starts.

void importVCardFile(Dlg_Main &window, const QString &file)
{
    catchAndLog(QStringLiteral("[Dlg_Main] window.File_ImportVCF (method)"), CatchKinds::Common, [&] {
        if (!file.isEmpty()) {
            if (window.List_RefusesChange(Dlg_Main::ListChange::Add)) {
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
                // Read on the import's thread; the list and the menus are
                // enabled when it ends.
                input.close();
                window.VCard_Queue(cImportVCF::Input{cImportVCF::Input::File, file, {}, {}});
                return;
            }
        }
        requireControl(window.LB_Queue()).setEnabled(true);
        if (ShellServices *main = Shell())
            main->Interface_RefreshMenus();
    });
}

} // namespace docfile
