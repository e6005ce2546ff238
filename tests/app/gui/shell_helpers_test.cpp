// The application shell's helpers that need no application object: the size
// of a new document window, remote volumes, launch arguments, Open Recent's
// file names and paths, and the printer set-up text.

#include "app/gui/documents.h"
#include "app/gui/printer_settings.h"
#include "app/gui/recent_menu.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QRectF>

#include <gtest/gtest.h>

// In the rows, the height is the available height times a fraction that grows as the screen gets
// smaller, rounded to the nearest pixel: 5/9 from 1500 up (1575 gives 875), 5/8 from 1300 to 1499
// (1300 gives 812.5, so 813), 5/7 at 1200 and 1250, 5/6 at 1000 and 850, and 99/100 from 600 to
// 849 (849 gives 840.51, so 841). Below 600 the minimum itself comes back, width and height alike.
TEST(DocumentWindowSize, FollowsTheMainScreensAvailableHeight)
{
    // The minimum's width of 620 differs from the 700 that every row at 600 and above gets, so the
    // width alone shows which branch a row took.
    const QSize minimum(620, 700);
    const struct {
        int available;
        QSize size;
    } cases[] = {
        {1575, {700, 875}}, {1500, {700, 833}}, {1499, {700, 937}}, {1400, {700, 875}}, {1300, {700, 813}},
        {1250, {700, 893}}, {1200, {700, 857}}, {1000, {700, 833}}, {850, {700, 708}},  {849, {700, 841}},
        {800, {700, 792}},  {600, {700, 594}},  {599, {620, 700}},  {500, {620, 700}},  {0, {620, 700}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(documents::sizeForMainScreen(c.available, minimum), c.size) << c.available;
}

// Type names match without regard to letter case ("NFS" counts), the "fuse.sshfs" form counts as
// remote too, and an empty type is local.
TEST(RemoteVolumes, NetworkFileSystemsAreRemote)
{
    for (const char *type : {"nfs", "nfs4", "cifs", "smb3", "fuse.sshfs", "NFS"})
        EXPECT_TRUE(documents::isRemoteFileSystemType(QString::fromLatin1(type))) << type;
    for (const char *type : {"ext4", "btrfs", "xfs", "tmpfs", "vfat", ""})
        EXPECT_FALSE(documents::isRemoteFileSystemType(QString::fromLatin1(type))) << type;
    // The test environment's home folder is expected to be local, and an empty path is not
    // reported as remote.
    EXPECT_FALSE(documents::isOnRemoteVolume(QDir::homePath() + QStringLiteral("/a.cvq")));
    EXPECT_FALSE(documents::isOnRemoteVolume(QString()));
}

// The first argument is the program and is skipped, an empty argument is dropped, a file URL
// becomes its local path with "%20" turned into a space, and a relative name is resolved against
// the current directory; the three that remain keep their order.
TEST(LaunchArguments, DocumentsAfterTheProgramNameAsAbsolutePaths)
{
    const QStringList paths = documents::documentArguments(
        {QStringLiteral("/usr/bin/Corvane"), QStringLiteral("/data/List.cvq"), QString(),
         QStringLiteral("file:///data/My%20List.cvq"), QStringLiteral("relative.cvq")});
    ASSERT_EQ(paths.size(), 3);
    EXPECT_EQ(paths.at(0), QStringLiteral("/data/List.cvq"));
    EXPECT_EQ(paths.at(1), QStringLiteral("/data/My List.cvq"));
    EXPECT_EQ(paths.at(2), QDir::current().absoluteFilePath(QStringLiteral("relative.cvq")));
    // With only the program name there are no documents at all.
    EXPECT_TRUE(documents::documentArguments({QStringLiteral("Corvane")}).isEmpty());
}

// The title is the file name up to the first ".cvq" found in any letter case, wherever it sits:
// "a.cvq.cvq" gives "a", "x.cvqz" gives "x", ".cvq" gives an empty title, and a name without it is
// kept whole, extension and all.
TEST(RecentMenu, TitleIsTheNameBeforeItsFirstCvq)
{
    const struct {
        const char *path;
        const char *title;
    } cases[] = {
        {"/d/Mailing.cvq", "Mailing"}, {"/d/Mailing.CVQ", "Mailing"}, {"/d/a.cvq.cvq", "a"},
        {"/d/.cvq", ""},               {"/d/notes.txt", "notes.txt"}, {"/d/x.cvqz", "x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(recentmenu::documentTitleForFile(QString::fromLatin1(c.path)), QString::fromLatin1(c.title))
            << c.path;
}

// Builds, under the test home, a file, a second file whose name differs only in letter case, and a
// symbolic link to the first, so each branch of the comparison has something real to resolve.
TEST(RecentMenu, SameFileComparesCanonicalPathsWithLetterCase)
{
    const QString folder = testenv::homeFolder() + QStringLiteral("/same");
    QDir().mkpath(folder + QStringLiteral("/sub"));
    const QString file = folder + QStringLiteral("/Doc.cvq");
    QFile(file).open(QIODevice::WriteOnly);
    QFile(folder + QStringLiteral("/doc.cvq")).open(QIODevice::WriteOnly);
    // The link is asserted because the link comparison below means nothing if it could not be
    // made.
    ASSERT_TRUE(QFile::link(file, folder + QStringLiteral("/link.cvq")));

    EXPECT_TRUE(recentmenu::sameFile(file, folder + QStringLiteral("/sub/../Doc.cvq")));
    EXPECT_TRUE(recentmenu::sameFile(file, folder + QStringLiteral("/link.cvq")));
    // Two existing files whose names differ only in letter case count as different; the comparison
    // does not fold case.
    EXPECT_FALSE(recentmenu::sameFile(file, folder + QStringLiteral("/doc.cvq")));
    // An empty path does not match an existing file.
    EXPECT_FALSE(recentmenu::sameFile(file, QString()));
    // Files that do not exist compare by their cleaned absolute paths.
    EXPECT_TRUE(recentmenu::sameFile(folder + QStringLiteral("/gone.cvq"), folder + QStringLiteral("/sub/../gone.cvq")));
    // For files that do not exist the letter case counts as well.
    EXPECT_FALSE(recentmenu::sameFile(folder + QStringLiteral("/gone.cvq"), folder + QStringLiteral("/Gone.cvq")));
    // The saved location resolves back to the file.
    EXPECT_EQ(recentmenu::resolveSaveInfo(recentmenu::saveInfo(folder + QStringLiteral("/link.cvq"))), file);
    // An empty saved location resolves to an empty path.
    EXPECT_TRUE(recentmenu::resolveSaveInfo(QString()).isEmpty());
}

// A standard paper with fractional margins is written and read back field by field; the text is
// also checked to hold neither a tab nor a line break.
TEST(PrinterSettings, PageLayoutRoundTrips)
{
    const QPageLayout layout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(10, 12.5, 8, 20),
                             QPageLayout::Millimeter);
    const QString text = printersettings::toText(layout);
    EXPECT_FALSE(text.contains(u'\t'));
    EXPECT_FALSE(text.contains(u'\n'));
    const auto back = printersettings::fromText(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->pageSize().id(), QPageSize::A5);
    EXPECT_EQ(back->orientation(), QPageLayout::Landscape);
    EXPECT_EQ(back->units(), QPageLayout::Millimeter);
    EXPECT_EQ(back->margins(), QMarginsF(10, 12.5, 8, 20));
}

TEST(PrinterSettings, OtherTextsGiveNoLayout)
{
    // The texts below write papers as their numeric ids, so this assertion stops the build if
    // those enum numbers change.
    static_assert(int(QPageSize::Custom) == 31 && int(QPageSize::A4) == 7, "the stored numbers of the papers");
    // Rejected in turn: an unknown paper id, an orientation past landscape, three margins instead
    // of four, a negative margin, a custom paper without a size, with one number, a non-number,
    // zero, a huge value or an unknown unit, or with no unit, a NaN margin, and A4 margins leaving
    // less than half the paper: 60 + 50 = 110 mm across exceeds half of 210, 100 + 50 = 150 mm
    // down exceeds half of 297, and in landscape 60 + 50 = 110 mm down exceeds half of 210.
    for (const char *text : {"", "garbage", "pageSize=999;orientation=0;units=0;margins=1,1,1,1",
                             "pageSize=1;orientation=2;units=0;margins=1,1,1,1",
                             "pageSize=1;orientation=0;units=0;margins=1,1,1",
                             "pageSize=1;orientation=0;units=0;margins=1,-1,1,1",
                             // 31 is a paper of the user's own size; as older versions wrote it, it has no size.
                             "pageSize=31;orientation=1;units=0;margins=10,10,10,10",
                             "pageSize=31;orientation=1;units=0;margins=10,10,10,10;paper=150;paperUnits=0",
                             "pageSize=31;orientation=1;units=0;margins=10,10,10,10;paper=x,100;paperUnits=0",
                             "pageSize=31;orientation=1;units=0;margins=10,10,10,10;paper=0,100;paperUnits=0",
                             "pageSize=31;orientation=1;units=0;margins=10,10,10,10;paper=1e300,100;paperUnits=0",
                             "pageSize=31;orientation=1;units=0;margins=10,10,10,10;paper=150,100;paperUnits=9",
                             "pageSize=31;orientation=1;units=0;margins=10,10,10,10;paper=150,100",
                             "pageSize=7;orientation=0;units=0;margins=nan,1,1,1",
                             // A4 (7, 210 x 297 mm): margins that leave less than half of it to print on.
                             "pageSize=7;orientation=0;units=0;margins=1000,1000,1000,1000",
                             "pageSize=7;orientation=0;units=0;margins=60,10,50,10",
                             "pageSize=7;orientation=0;units=0;margins=10,100,10,50",
                             "pageSize=7;orientation=1;units=0;margins=10,60,10,50"})
        EXPECT_FALSE(printersettings::fromText(QString::fromLatin1(text)).has_value()) << text;
}

// Custom papers in millimetres, inches and points must come back equivalent in size, with the same
// full rectangle in points, and must write the same text again, so reading and writing agree on
// the extra paper fields.
TEST(PrinterSettings, PapersOfTheUsersOwnSizeRoundTrip)
{
    const struct {
        QPageSize size;
        QPageLayout::Orientation orientation;
        QMarginsF margins;
        QPageLayout::Unit units;
    } rows[] = {
        {QPageSize(QSizeF(150, 100), QPageSize::Millimeter, QString(), QPageSize::ExactMatch), QPageLayout::Landscape,
         QMarginsF(10, 8, 10, 8), QPageLayout::Millimeter},
        {QPageSize(QSizeF(4, 6), QPageSize::Inch, QString(), QPageSize::ExactMatch), QPageLayout::Portrait,
         QMarginsF(0.25, 0.5, 0.25, 0.5), QPageLayout::Inch},
        {QPageSize(QSizeF(500, 700), QPageSize::Point, QString(), QPageSize::ExactMatch), QPageLayout::Portrait,
         QMarginsF(36, 36, 36, 36), QPageLayout::Point},
    };
    for (const auto &row : rows) {
        const QPageLayout layout(row.size, row.orientation, row.margins, row.units);
        // Sizes made with ExactMatch stay custom rather than being matched to a nearby standard
        // paper; this is confirmed before the round trip so the custom branch is the one
        // exercised.
        ASSERT_EQ(layout.pageSize().id(), QPageSize::Custom);
        const QString text = printersettings::toText(layout);
        SCOPED_TRACE(text.toStdString());
        const auto back = printersettings::fromText(text);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->pageSize().id(), QPageSize::Custom);
        EXPECT_TRUE(back->pageSize().isEquivalentTo(row.size));
        EXPECT_EQ(back->orientation(), row.orientation);
        EXPECT_EQ(back->units(), row.units);
        EXPECT_EQ(back->margins(), row.margins);
        EXPECT_EQ(back->fullRectPoints(), layout.fullRectPoints());
        EXPECT_EQ(printersettings::toText(*back), text);
    }
}

TEST(PrinterSettings, WhatOlderVersionsWroteIsStillRead)
{
    const auto layout =
        printersettings::fromText(QStringLiteral("pageSize=7;orientation=1;units=0;margins=10,12.5,8,20"));
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(layout->pageSize().id(), QPageSize::A4);
    EXPECT_EQ(layout->orientation(), QPageLayout::Landscape);
    // The orientation field 1 is read as landscape, and the margins keep their fractional value.
    EXPECT_EQ(layout->margins(), QMarginsF(10, 12.5, 8, 20));
    // A standard paper is written as before, without the fields of a paper of the user's own size.
    EXPECT_EQ(printersettings::toText(*layout), QStringLiteral("pageSize=7;orientation=1;units=0;margins=10,12.5,8,20"));
}

// Where two opposite margins together exceed half the paper in that direction, both are scaled by
// one factor so that they sum to exactly half: on A4 portrait, 90 + 30 = 120 mm across is scaled
// by 105/120 to 78.75 and 26.25, and 50 + 250 = 300 mm down by 148.5/300 to 24.75 and 123.75.
TEST(PrinterSettings, MarginsAreNarrowedToLeaveHalfThePaper)
{
    const struct {
        QPageSize size;
        QPageLayout::Orientation orientation;
        QMarginsF margins;
        QMarginsF kept;
    } rows[] = {
        // Each margin as wide as the paper allows (the layout clamps 1000 mm to the paper).
        {QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(1000, 1000, 1000, 1000),
         QMarginsF(52.5, 74.25, 52.5, 74.25)},
        {QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(90, 50, 30, 250),
         QMarginsF(78.75, 24.75, 26.25, 123.75)},
        // Turned to landscape, 150 x 100 mm is 100 mm wide and 150 mm high.
        {QPageSize(QSizeF(150, 100), QPageSize::Millimeter, QString(), QPageSize::ExactMatch), QPageLayout::Landscape,
         QMarginsF(40, 40, 40, 40), QMarginsF(25, 37.5, 25, 37.5)},
        // Within the bound: unchanged.
        {QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(50, 70, 50, 70), QMarginsF(50, 70, 50, 70)},
    };
    // fromText refuses such margins in the older texts above, yet every row here reads back,
    // carrying the narrowed margins.
    for (const auto &row : rows) {
        const QPageLayout layout(row.size, row.orientation, row.margins, QPageLayout::Millimeter);
        const QString text = printersettings::toText(layout);
        SCOPED_TRACE(text.toStdString());
        const auto back = printersettings::fromText(text);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->margins(), row.kept);
        // The small allowance absorbs floating-point error in the paint rectangle, which is the
        // full rectangle less the margins.
        EXPECT_GE(back->paintRect().width(), back->fullRect().width() / 2 - 1e-6);
        EXPECT_GE(back->paintRect().height(), back->fullRect().height() / 2 - 1e-6);
    }
}
