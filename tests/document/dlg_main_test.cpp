// The document window as a container: how it is made, its menu bar and
// handlers and its own menu enabling. The window is made here without the
// application object; the shell's tests (tests/app) cover it together with
// Main.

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
        // The alert presenter is swapped for one that records each request in `alerts` and answers
        // kAlertAction at once, so no alert can block a test. TearDown clears it again, because
        // the lambda captures `this` of a fixture that will be gone.
        reDevuvod::setAlertPresenter([this](const reDevuvod::AlertRequest &request) {
            alerts.append(request);
            return int(reDevuvod::kAlertAction);
        });
        // A fresh window is made for each test. It is held through a QPointer because
        // WA_DeleteOnClose lets a close destroy it before TearDown runs.
        window = new Dlg_Main;
    }
    void TearDown() override
    {
        reDevuvod::setAlertPresenter({});
        // If the window already deleted itself, the QPointer yields null here and deleting null
        // does nothing, so there is no double delete.
        delete window.data();
    }

    // Items are looked up in the window's own menu bar by name. Event_MenuBarSelected changes
    // enabling, text and shortcuts there, so that is where the tests read them.
    QAction *item(const char *name) const { return window->menuBarOfWindow()->item(QString::fromLatin1(name)); }

    QList<reDevuvod::AlertRequest> alerts;
    // A QPointer sets itself to null when the window is destroyed. CloseItemClosesTheWindow reads
    // that through window.isNull().
    QPointer<Dlg_Main> window;
};

} // namespace

TEST_F(DlgMainTest, NewWindowIsHiddenUntitledAndOfItsDesignSize)
{
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("untitled"));
    EXPECT_EQ(window->contentSize(), QSize(620, 700));
    // Only the height gains the chrome; the width stays 620. For example, a chromeHeight() of 30
    // would give a minimum of 620 × 730.
    EXPECT_EQ(window->minimumSize(), QSize(620, 700 + window->chromeHeight()));
    EXPECT_EQ(window->DocumentNumber, 0);
    EXPECT_TRUE(window->VerifyDocumentFile.isEmpty());
    ASSERT_NE(window->menuBarOfWindow(), nullptr);
    // menuBar(), menuBarOfWindow() and Menu::ofWindow must all give the same bar, so items enabled
    // through one are the ones the others show.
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
    // Both lists are sorted before comparing. Binding order does not matter, but any missing or
    // extra handler name fails the test.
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
    // Each command through the window's member and its menu item (twice
    // through the one it has where it lacks the other).
    using Command = std::function<void(Dlg_Main &)>;
    // In each case, install stores the recorder in one field of DocumentCommands, and member calls
    // the window's method. Either member or item may be null, but not both, because runBoth needs
    // at least one path.
    struct Case {
        const char *name;
        std::function<void(DocumentCommands &, Command)> install;
        std::function<void(Dlg_Main &)> member;
        const char *item;
    };
    // Some command fields must return a bool (paste, openDocument). This wraps the void recorder
    // so it still records the window and then returns the fixed answer.
    const auto answering = [](Command f, bool answer) {
        return [f, answer](Dlg_Main &w) {
            f(w);
            return answer;
        };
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
        {"import", [](DocumentCommands &c, auto f) { c.selectFile = f; }, [](Dlg_Main &w) { w.File_Select(); },
         "FileSelectFile"},
        {"save", [](DocumentCommands &c, auto f) { c.fileSave = f; }, nullptr, "FileSave"},
        {"save as", [](DocumentCommands &c, auto f) { c.fileSaveAs = f; }, nullptr, "FileSaveas"},
        {"paste", [&](DocumentCommands &c, auto f) { c.paste = answering(f, false); }, nullptr, "EditPaste"},
        {"save the document", [](DocumentCommands &c, auto f) { c.saveDocument = f; },
         [](Dlg_Main &w) { w.Document_Save(); }, nullptr},
        {"open the document", [&](DocumentCommands &c, auto f) { c.openDocument = answering(f, false); },
         [](Dlg_Main &w) { EXPECT_FALSE(w.Document_Open()); }, nullptr},
        {"drop", [](DocumentCommands &c, auto f) { c.dropObject = [f](Dlg_Main &w, const QMimeData *) { f(w); }; },
         [](Dlg_Main &w) { w.Event_DropObject(nullptr, Qt::CopyAction); }, nullptr},
        {"vCard file", [](DocumentCommands &c, auto f) { c.importVCardFile = [f](Dlg_Main &w, const QString &) { f(w); }; },
         [](Dlg_Main &w) { w.File_ImportVCF(QStringLiteral("cards.vcf")); }, nullptr},
    };
    // The installed commands are shared by every window. They are saved here and restored at the
    // end, so later tests see what they saw before.
    const DocumentCommands kept = documentCommands();
    const auto runBoth = [&](const Case &c) {
        const auto viaItem = [&] {
            // An engaged false means a handler was bound under that name and ran, leaving the
            // result to the menu layer. An empty optional would mean no handler was bound.
            EXPECT_EQ(window->menuHandlers().run(QString::fromLatin1(c.item)), std::optional<bool>(false));
        };
        // These two lines make exactly two calls. When both paths exist, the member runs and then
        // the item. When the item is missing, the member runs twice, and when the member is
        // missing, the item runs twice. That is why `ran` must hold the window twice.
        c.member ? c.member(*window) : viaItem();
        c.item ? viaItem() : c.member(*window);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The first pass runs with nothing installed. Each path must then do nothing, and the item
        // path must still answer false.
        setDocumentCommands({});
        runBoth(c);

        QList<Dlg_Main *> ran;
        DocumentCommands commands;
        c.install(commands, [&ran](Dlg_Main &w) { ran.append(&w); });
        setDocumentCommands(commands);
        runBoth(c);
        // Two entries, both this window, show that each path reached the installed command and
        // passed it the window itself.
        EXPECT_EQ(ran, (QList<Dlg_Main *>{window.data(), window.data()}));
    }
    // The answers: none without the commands, theirs once installed.
    setDocumentCommands({});
    // With nothing installed, the window answers an empty string.
    EXPECT_EQ(window->File_ChooseResultFile(QStringLiteral("Results.csv")), QString());
    EXPECT_EQ(window->Document_DefaultFileName(), QString());
    DocumentCommands commands;
    // Given "Results.csv", this gives "/tmp/Results.csv". The window passes the name through and
    // returns the command's string unchanged.
    commands.chooseResultFile = [](Dlg_Main &, const QString &name) { return QStringLiteral("/tmp/") + name; };
    commands.defaultFileName = [](const Dlg_Main &) { return QStringLiteral("List.cvq"); };
    commands.openDocument = [](Dlg_Main &) { return true; };
    setDocumentCommands(commands);
    EXPECT_EQ(window->File_ChooseResultFile(QStringLiteral("Results.csv")), QStringLiteral("/tmp/Results.csv"));
    EXPECT_EQ(window->Document_DefaultFileName(), QStringLiteral("List.cvq"));
    EXPECT_TRUE(window->Document_Open());
    setDocumentCommands(kept);
}

TEST_F(DlgMainTest, MenuEnablingSetsTheWindowsItems)
{
    // Each item is first set to a state Event_MenuBarSelected must change: select and close are
    // disabled, while export and verify are enabled with a "Stop" label. The checks below can then
    // only pass if the handler rewrote each one.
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
    // One entry is now in the list. After the next Event_MenuBarSelected, VerifyVerify must become
    // enabled, which shows the enabling follows the list's count.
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
    // Focus can only land on a visible widget, so the input page at index 1 is selected before
    // showing. The ASSERT below stops the test if focus did not arrive.
    window->PagePanel_Input()->setCurrentIndex(1);
    window->show();
    window->activateWindow();
    field->setFocus();
    // Show, activate and setFocus take effect through events, so these are handled before
    // focusWidget() is read.
    QApplication::processEvents();
    ASSERT_EQ(window->focusWidget(), field);
    window->Event_MenuBarSelected();
    EXPECT_TRUE(item("EditSelectAllMenu")->isEnabled());
    // Select all answers true here. The window's other commands answer false and leave the result
    // to the menu layer.
    EXPECT_EQ(window->menuHandlers().run(QStringLiteral("EditSelectAllMenu")), std::optional<bool>(true));
    EXPECT_EQ(field->selectedText(), field->text());
}

TEST_F(DlgMainTest, CloseItemClosesTheWindow)
{
    window->show();
    // The window's commands leave the result to the menu layer (false).
    EXPECT_EQ(window->menuHandlers().run(QStringLiteral("FileClose")), std::optional<bool>(false));
    EXPECT_FALSE(window->isVisible());
    // Because of WA_DeleteOnClose, the close only posts a deferred delete. Sending the
    // DeferredDelete events runs that delete, and the QPointer then reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}
