// The document window as a container: how it is made, its menu bar and
// handlers, its own menu enabling and the opening of its document file. The
// window is made here without the application object; the shell's tests
// (tests/app) cover it together with Main.

#include "app/gui/menu.h"
#include "document/dlg_main.h"
#include "support/test_env.h"
#include "texts/gui/email_field.h"
#include "texts/gui/reDevuvod_gui.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStackedWidget>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

class DlgMainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reDevuvod::setAlertPresenter([this](const reDevuvod::AlertRequest &request) {
            alerts.append(request);
            return int(reDevuvod::kAlertAction);
        });
        window = new Dlg_Main;
    }
    void TearDown() override
    {
        reDevuvod::setAlertPresenter({});
        delete window.data();
    }

    QAction *item(const char *name) const { return window->menuBarOfWindow()->item(QString::fromLatin1(name)); }

    QList<reDevuvod::AlertRequest> alerts;
    QPointer<Dlg_Main> window;
};

} // namespace

TEST_F(DlgMainTest, NewWindowIsHiddenUntitledAndOfItsDesignSize)
{
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("untitled"));
    EXPECT_EQ(window->contentSize(), QSize(620, 700));
    EXPECT_EQ(window->minimumSize(), QSize(620, 700 + window->chromeHeight()));
    EXPECT_EQ(window->DocumentNumber, 0);
    EXPECT_TRUE(window->VerifyDocumentFile.isEmpty());
    ASSERT_NE(window->menuBarOfWindow(), nullptr);
    EXPECT_EQ(window->menuBar(), window->menuBarOfWindow());
    EXPECT_EQ(Menu::ofWindow(window), window->menuBarOfWindow());
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
}

TEST_F(DlgMainTest, BindsItsOwnItemsByName)
{
    const QStringList expected = {
        QStringLiteral("FileSelectFile"), QStringLiteral("FileClose"),     QStringLiteral("FileSaveResult"),
        QStringLiteral("VerifyVerify"),   QStringLiteral("EditSelectAllMenu"), QStringLiteral("EditFind"),
        QStringLiteral("EditFindAgain"),  QStringLiteral("FileSave"),      QStringLiteral("FileSaveas"),
        QStringLiteral("FilePrintMenu"),  QStringLiteral("EditPaste"),
    };
    QStringList bound = window->menuHandlers().names();
    bound.sort();
    QStringList sorted = expected;
    sorted.sort();
    EXPECT_EQ(bound, sorted);
    // None of the application's items: those always reach the application.
    for (const char *name : {"FileNew", "FileOpen", "AppleAboutMenu", "EditPreferences", "HelpAppMenu"})
        EXPECT_FALSE(window->menuHandlers().has(QString::fromLatin1(name))) << name;
}

// The commands whose code lives above the window are the program's to
// install: until it does, they do nothing; installed, the window's member
// and its menu item reach them.
TEST_F(DlgMainTest, CommandsFromAboveRunOnlyOnceInstalled)
{
    struct Case {
        const char *name;
        std::function<void(DocumentCommands &, std::function<void(Dlg_Main &)>)> install;
        std::function<void(Dlg_Main &)> member;
        const char *item;
    };
    const Case cases[] = {
        {"print", [](DocumentCommands &c, auto f) { c.printList = f; }, [](Dlg_Main &w) { w.List_Print(); },
         "FilePrintMenu"},
        {"find", [](DocumentCommands &c, auto f) { c.findInList = f; }, [](Dlg_Main &w) { w.List_Find(); },
         "EditFind"},
        {"find again", [](DocumentCommands &c, auto f) { c.findNextInList = f; },
         [](Dlg_Main &w) { w.List_FindNext(); }, "EditFindAgain"},
        {"export", [](DocumentCommands &c, auto f) { c.exportResults = f; }, [](Dlg_Main &w) { w.File_Save(); },
         "FileSaveResult"},
    };
    const DocumentCommands kept = documentCommands();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setDocumentCommands({});
        c.member(*window);
        EXPECT_EQ(window->menuHandlers().run(QString::fromLatin1(c.item)), std::optional<bool>(false));

        QList<Dlg_Main *> ran;
        DocumentCommands commands;
        c.install(commands, [&ran](Dlg_Main &w) { ran.append(&w); });
        setDocumentCommands(commands);
        c.member(*window);
        EXPECT_EQ(window->menuHandlers().run(QString::fromLatin1(c.item)), std::optional<bool>(false));
        EXPECT_EQ(ran, (QList<Dlg_Main *>{window.data(), window.data()}));
    }
    // The export's save dialog: no path without it; its answer once installed.
    setDocumentCommands({});
    EXPECT_EQ(window->File_ChooseResultFile(QStringLiteral("Results.csv")), QString());
    DocumentCommands commands;
    commands.chooseResultFile = [](Dlg_Main &, const QString &name) { return QStringLiteral("/tmp/") + name; };
    setDocumentCommands(commands);
    EXPECT_EQ(window->File_ChooseResultFile(QStringLiteral("Results.csv")), QStringLiteral("/tmp/Results.csv"));
    setDocumentCommands(kept);
}

TEST_F(DlgMainTest, MenuEnablingSetsTheWindowsItems)
{
    for (const char *name : {"FileSelectFile", "FileClose"})
        item(name)->setEnabled(false);
    item("FileSaveResult")->setEnabled(true);
    item("VerifyVerify")->setEnabled(true);
    item("VerifyVerify")->setText(QStringLiteral("Stop"));
    window->Event_MenuBarSelected();
    for (const char *name : {"FileSelectFile", "FileClose"})
        EXPECT_TRUE(item(name)->isEnabled()) << name;
    EXPECT_EQ(item("VerifyVerify")->text(), QStringLiteral("Start"));
    EXPECT_EQ(item("VerifyVerify")->shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
    // An empty list: nothing to start, export or select.
    EXPECT_FALSE(item("VerifyVerify")->isEnabled());
    EXPECT_FALSE(item("FileSaveResult")->isEnabled());
    EXPECT_FALSE(item("EditSelectAllMenu")->isEnabled());
    window->queueList().appendEntry(QueueEntry::makeNew(QString(), QStringLiteral("a@b.example"),
                                                        QStringLiteral("--"), QStringLiteral("b.example")));
    window->Event_MenuBarSelected();
    EXPECT_TRUE(item("VerifyVerify")->isEnabled());
}

TEST_F(DlgMainTest, SelectAllWorksOnTheFocusedControl)
{
    QLineEdit *field = window->ED_EmailAddress();
    ASSERT_NE(field, nullptr);
    field->setText(QStringLiteral("a@b.example"));
    window->PagePanel_Input()->setCurrentIndex(1);
    window->show();
    window->activateWindow();
    field->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(window->focusWidget(), field);
    window->Event_MenuBarSelected();
    EXPECT_TRUE(item("EditSelectAllMenu")->isEnabled());
    EXPECT_EQ(window->menuHandlers().run(QStringLiteral("EditSelectAllMenu")), std::optional<bool>(true));
    EXPECT_EQ(field->selectedText(), field->text());
}

TEST_F(DlgMainTest, CloseItemClosesTheWindow)
{
    window->show();
    // The window's commands leave the result to the menu layer (false).
    EXPECT_EQ(window->menuHandlers().run(QStringLiteral("FileClose")), std::optional<bool>(false));
    EXPECT_FALSE(window->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(DlgMainTest, OpeningAReadableDocumentShowsTheWindow)
{
    const QString path = testenv::homeFolder() + QStringLiteral("/Readable.cvq");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("FileVersion\t2\n");
    file.close();
    window->VerifyDocumentFile = path;
    EXPECT_TRUE(window->Document_Open());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(DlgMainTest, MissingOrUnreadableDocumentIsReportedAndTheWindowStaysHidden)
{
    const QString unreadable = testenv::homeFolder() + QStringLiteral("/Locked.cvq");
    QFile locked(unreadable);
    ASSERT_TRUE(locked.open(QIODevice::WriteOnly));
    locked.close();
    locked.setPermissions(QFileDevice::WriteOwner);
    const bool canStillRead = QFile(unreadable).open(QIODevice::ReadOnly); // as root
    for (const QString &path : {QString(), testenv::homeFolder() + QStringLiteral("/Missing.cvq"), unreadable}) {
        if (path == unreadable && canStillRead)
            continue;
        alerts.clear();
        auto *other = new Dlg_Main;
        other->VerifyDocumentFile = path;
        EXPECT_FALSE(other->Document_Open()) << qPrintable(path);
        EXPECT_FALSE(other->isVisible()) << qPrintable(path);
        ASSERT_EQ(alerts.size(), 1) << qPrintable(path);
        EXPECT_EQ(alerts.first().icon, int(reDevuvod::kAlertStop));
        EXPECT_EQ(alerts.first().title, QStringLiteral("Error"));
        EXPECT_EQ(alerts.first().message, QStringLiteral("An unexpected error has occurred."));
        EXPECT_EQ(alerts.first().explanation, QStringLiteral("Selected file cannot be found."));
        EXPECT_EQ(alerts.first().actionCaption, QStringLiteral("OK"));
        EXPECT_FALSE(alerts.first().showCancel);
        EXPECT_FALSE(alerts.first().showAlternate);
        delete other;
    }
}
