// Opening a document file into a window made without the application
// object: a readable document shows the window; a missing or unreadable one
// is reported and the window stays hidden.

#include "docfile/docfile_commands.h"
#include "document/dlg_main.h"
#include "document/document_commands.h"
#include "support/test_env.h"
#include "texts/gui/reDevuvod_gui.h"

#include <QFile>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

class DocumentOpenTest : public ::testing::Test {
protected:
    // The alert presenter is replaced by one that records every request and answers kAlertAction,
    // so no dialog waits for a user. The document commands are installed before the window is
    // made.
    void SetUp() override
    {
        reDevuvod::setAlertPresenter([this](const reDevuvod::AlertRequest &request) {
            alerts.append(request);
            return int(reDevuvod::kAlertAction);
        });
        DocumentCommands commands;
        docfile::addCommands(commands);
        setDocumentCommands(std::move(commands));
        window = new Dlg_Main;
    }
    // Restores an empty presenter and clears the commands. The QPointer gives null if the window
    // was already destroyed, and deleting null does nothing.
    void TearDown() override
    {
        reDevuvod::setAlertPresenter({});
        delete window.data();
        setDocumentCommands({});
    }

    QList<reDevuvod::AlertRequest> alerts;
    QPointer<Dlg_Main> window;
};

} // namespace

TEST_F(DocumentOpenTest, OpeningAReadableDocumentShowsTheWindow)
{
    const QString path = testenv::homeFolder() + QStringLiteral("/Readable.cvq");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A file holding only the version record is the smallest document the reader accepts.
    file.write("FileVersion\t2\n");
    file.close();
    // Document_Open reads the path from this field, so it must be set before the call.
    window->VerifyDocumentFile = path;
    EXPECT_TRUE(window->Document_Open());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(DocumentOpenTest, MissingOrUnreadableDocumentIsReportedAndTheWindowStaysHidden)
{
    const QString unreadable = testenv::homeFolder() + QStringLiteral("/Locked.cvq");
    QFile locked(unreadable);
    ASSERT_TRUE(locked.open(QIODevice::WriteOnly));
    locked.close();
    // Leaves the owner only write permission so that opening for reading fails.
    locked.setPermissions(QFileDevice::WriteOwner);
    const bool canStillRead = QFile(unreadable).open(QIODevice::ReadOnly); // as root
    // An empty path, a path that does not exist and an unreadable file; each gets a fresh window,
    // and the unreadable case is skipped where permissions do not stop reading.
    for (const QString &path : {QString(), testenv::homeFolder() + QStringLiteral("/Missing.cvq"), unreadable}) {
        if (path == unreadable && canStillRead)
            continue;
        alerts.clear();
        auto *other = new Dlg_Main;
        other->VerifyDocumentFile = path;
        EXPECT_FALSE(other->Document_Open()) << qPrintable(path);
        EXPECT_FALSE(other->isVisible()) << qPrintable(path);
        // All three failures give exactly one stop alert with the same texts and only an OK
        // button.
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
