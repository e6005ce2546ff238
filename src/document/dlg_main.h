#pragma once

// The document window: one window per open document. The application object
// creates every document window (Main::Document_Create), numbers it, places
// it and registers it in Main::OpenedDoc under its DocumentNumber.
//
// A new window is hidden, titled "untitled" (in the interface language) and
// 620 x 700, which is also its minimum size. Its menu bar is a Menu; the
// window answers its own menu items (AddMenuHandlers) and enables them before
// its menus are used (Event_MenuBarSelected).

#include "app/menu_handlers.h"

#include <QMainWindow>
#include <QString>

class QCloseEvent;
class QLabel;
class Menu;

class Dlg_Main : public QMainWindow, public MenuHandlerOwner {
    Q_OBJECT
public:
    // The design size of the window, also its minimum size.
    static constexpr int kDesignWidth = 620;
    static constexpr int kDesignHeight = 700;

    // Completes the window: layout, controls, the opening event (which counts
    // the window in Main::MainWindowCount) and the menu handlers.
    explicit Dlg_Main(QWidget *parent = nullptr);
    ~Dlg_Main() override;

    // The window's index in Main::OpenedDoc; 0 until it is registered.
    qint64 DocumentNumber = 0;
    // The window's document file; empty for a new document.
    QString VerifyDocumentFile;

    // The layout step: title, size and minimum size, and the menu bar.
    void Layout();

    // Reads the document file named by VerifyDocumentFile into the window and
    // shows the window, also after reporting a file that is missing or cannot
    // be read.
    virtual void Document_Open();

    // The window's menu enabling.
    void Event_MenuBarSelected() override;

    Menu *menuBarOfWindow() const { return m_menu; }

protected:
    void closeEvent(QCloseEvent *event) override;

    // Runs while the window is being constructed.
    virtual void Event_Opening();
    // Whether the window refuses to close now (asked before Event_Closing).
    virtual bool Event_CancelClosing();
    // Runs once when the window closes.
    virtual void Event_Closing();

    // Binds the window's menu handlers by item name.
    void AddMenuHandlers();
    void CreateControls();

    // The window's menu handlers; each returns whether it handled the item.
    virtual bool FileSelectFile_Action();
    virtual bool FileClose_Action();
    virtual bool FileSaveResult_Action();
    virtual bool VerifyVerify_Action();
    virtual bool EditSelectAllMenu_Action();
    virtual bool EditFind_Action();
    virtual bool EditFindAgain_Action();
    virtual bool FileSave_Action();
    virtual bool FileSaveas_Action();
    virtual bool FilePrintMenu_Action();
    virtual bool EditPaste_Action();

private:
    Menu *m_menu = nullptr;
    QLabel *m_placeholder = nullptr;
    bool m_closed = false;
};
