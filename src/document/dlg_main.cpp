#include "document/dlg_main.h"

#include "app/core/failures.h"
#include "app/main_app.h"
#include "app/menu.h"
#include "texts/catalogue.h"
#include "texts/gui/reDevuvod_gui.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>

Dlg_Main::Dlg_Main(QWidget *parent) : QMainWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
    Event_Opening();
    AddMenuHandlers();
}

Dlg_Main::~Dlg_Main() = default;

void Dlg_Main::Layout()
{
    setWindowTitle(GenericStrings::kUntitled());
    setMinimumSize(kDesignWidth, kDesignHeight);
    resize(kDesignWidth, kDesignHeight);
    if (!m_menu) {
        m_menu = new Menu(this);
        setMenuBar(m_menu);
    }
}

void Dlg_Main::CreateControls()
{
    m_placeholder = new QLabel(this);
    m_placeholder->setObjectName(QStringLiteral("ST_Placeholder"));
    m_placeholder->setTextFormat(Qt::PlainText);
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setText(QString::fromLatin1(catalogue::kProductName));
    setCentralWidget(m_placeholder);
}

// A window made without the application object (widget tests) has no
// application state to keep.
void Dlg_Main::Event_Opening()
{
    if (Main *main = App())
        main->MainWindowCount += 1;
}

bool Dlg_Main::Event_CancelClosing()
{
    return false;
}

void Dlg_Main::closeEvent(QCloseEvent *event)
{
    if (m_closed) {
        event->accept();
        return;
    }
    if (Event_CancelClosing()) {
        event->ignore();
        return;
    }
    m_closed = true;
    event->accept();
    Event_Closing();
}

void Dlg_Main::Event_Closing()
{
    Main *main = App();
    if (!main)
        return;
    main->MainWindowCount -= 1;
    main->Prefs_Window_Left = pos().x();
    main->Prefs_Window_Top = pos().y();
    main->Prefs_Window_Height = height();
    main->Prefs_Window_Width = width();
    main->Prefs_Save();
    main->VerifyDlg = nullptr;
    if (DocumentNumber > 0 && DocumentNumber < main->OpenedDoc.size())
        main->OpenedDoc[DocumentNumber] = nullptr;
}

void Dlg_Main::Document_Open()
{
    catchAndLog(QStringLiteral("[Dlg_Main] Document_Open (method)"), CatchKinds::Common, [&] {
        QFile file(VerifyDocumentFile);
        if (VerifyDocumentFile.isEmpty() || !file.open(QIODevice::ReadOnly)) {
            reDevuvod::Interface_ShowAlert(reDevuvod::kAlertStop, GenericStrings::kError(),
                                           GenericErrors::kError_Unexpected(),
                                           GenericErrors::kGenericError_FileNotFoundUndefined(),
                                           kStandardButtons::kOkBtn(), QString(), QString(), false, false, nullptr,
                                           true);
        }
        // The reading of the document's records comes with the document file.
        show();
    });
}

// ---- Menus -----------------------------------------------------------------------

void Dlg_Main::AddMenuHandlers()
{
    const struct {
        const char *name;
        bool (Dlg_Main::*handler)();
    } kHandlers[] = {
        {"FileSelectFile", &Dlg_Main::FileSelectFile_Action},
        {"FileClose", &Dlg_Main::FileClose_Action},
        {"FileSaveResult", &Dlg_Main::FileSaveResult_Action},
        {"VerifyVerify", &Dlg_Main::VerifyVerify_Action},
        {"EditSelectAllMenu", &Dlg_Main::EditSelectAllMenu_Action},
        {"EditFind", &Dlg_Main::EditFind_Action},
        {"EditFindAgain", &Dlg_Main::EditFindAgain_Action},
        {"FileSave", &Dlg_Main::FileSave_Action},
        {"FileSaveas", &Dlg_Main::FileSaveas_Action},
        {"FilePrintMenu", &Dlg_Main::FilePrintMenu_Action},
        {"EditPaste", &Dlg_Main::EditPaste_Action},
    };
    for (const auto &row : kHandlers) {
        const auto handler = row.handler;
        AddMenuHandler(QString::fromLatin1(row.name), [this, handler] { return (this->*handler)(); });
    }
}

void Dlg_Main::Event_MenuBarSelected()
{
    if (!m_menu)
        return;
    const auto item = [this](const char *name) -> QAction & {
        QAction *found = m_menu->item(QString::fromLatin1(name));
        if (!found)
            throw NilObjectException(QStringLiteral("The menu bar has no such item."));
        return *found;
    };
    item("FileSelectFile").setEnabled(true);
    item("FileClose").setEnabled(true);
    item("FileSave").setEnabled(true);
    item("FileSaveas").setEnabled(true);
    QAction &verify = item("VerifyVerify");
    verify.setText(kStandardButtons::kStartBtn());
    verify.setShortcut(Menu::shortcutFromNotation(QStringLiteral("Cmd+K")));
    verify.setEnabled(true);
    reDevuvod::Interface_Control_SelectAll_Enable(focusWidget(), &item("EditSelectAllMenu"));
    item("FileSaveResult").setEnabled(false);
    item("EditFind").setEnabled(true);
    item("EditFindAgain").setEnabled(true);
}

bool Dlg_Main::FileSelectFile_Action()
{
    return true;
}

bool Dlg_Main::FileClose_Action()
{
    close();
    return true;
}

bool Dlg_Main::FileSaveResult_Action()
{
    return true;
}

bool Dlg_Main::VerifyVerify_Action()
{
    return true;
}

bool Dlg_Main::EditSelectAllMenu_Action()
{
    reDevuvod::Interface_Control_SelectAll(focusWidget());
    return true;
}

bool Dlg_Main::EditFind_Action()
{
    return true;
}

bool Dlg_Main::EditFindAgain_Action()
{
    return true;
}

bool Dlg_Main::FileSave_Action()
{
    return true;
}

bool Dlg_Main::FileSaveas_Action()
{
    return true;
}

bool Dlg_Main::FilePrintMenu_Action()
{
    return true;
}

bool Dlg_Main::EditPaste_Action()
{
    return true;
}
