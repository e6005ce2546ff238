// The segmented bar chart: its entries and record colours, its picture at
// both scales with the segment boundaries, the hover (popover and Change)
// and the click.

#include "app/core/exception_log.h"
#include "charts/linear_chart.h"
#include "charts/linear_chart_picture.h"
#include "platform/syslog.h"
#include "texts/gui/reDevuvod_gui.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fully opaque colours, so opaque() gives the exact ARGB value a pixel drawn in them reads back
// as.
const QColor kRed(0xE0, 0x20, 0x20);
const QColor kBlue(0x20, 0x40, 0xE0);
const QColor kGreen(0x20, 0xB0, 0x40);
const QColor kBack(0xF0, 0xF0, 0xF0);

// The ARGB value QImage::pixel returns for this colour.
QRgb opaque(const QColor &color)
{
    return color.rgba();
}

// Each test gets a fresh 200 by 30 chart and its own temporary error-log folder, so errorLog()
// sees only that test's lines; system log output is dropped during the test.
class LinearChartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        setErrorLogFolder(m_dir.path());
        platform::setSystemLogSink([](const QString &) {});
        chart = std::make_unique<cLinearChart>();
        chart->resize(200, 30);
    }
    void TearDown() override
    {
        // The chart goes first, while the log folder still points at the temporary one.
        chart.reset();
        setErrorLogFolder(QString());
        platform::setSystemLogSink(nullptr);
    }

    // Entries in index order: (label, amount).
    void fill(const QList<QPair<QString, double>> &entries, const QList<QColor> &colors)
    {
        // Reset first so entries don't add to a previous filling; each entry gets the same raw and
        // shown amount, a two-decimal display string (5 gives "5.00") and a record counting up
        // from 100, so entry 0 is record 100 and entry 2 is record 102.
        chart->Reset();
        qint64 record = 100;
        for (const auto &[label, amount] : entries) {
            chart->Labels << label;
            chart->Amounts << amount;
            chart->RawAmounts << amount;
            chart->DisplayAmounts << QString::number(amount, 'f', 2);
            chart->Records << record++;
        }
        // Colours pair with entries by index; giving fewer colours than entries is the
        // out-of-bounds case tested below.
        chart->Colors = colors;
    }

    QStringList errorLog() const
    {
        // The log file is named by today's date; a missing file counts as no lines.
        QFile file(QDir(m_dir.path()).filePath(errorLogFileName(QDate::currentDate())));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Skipping empty parts keeps a trailing newline from adding an empty line.
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<cLinearChart> chart;
};

} // namespace

TEST_F(LinearChartTest, ResetEmptiesTheEntriesAndKeepsColoursAndMode)
{
    fill({{QStringLiteral("a"), 1}}, {kRed});
    chart->UseToolTips = true;
    chart->Segments = {0, 200};
    chart->CurrentSegment = 3;
    chart->Init();
    chart->Reset();
    EXPECT_TRUE(chart->Records.isEmpty() && chart->Amounts.isEmpty() && chart->RawAmounts.isEmpty()
                && chart->DisplayAmounts.isEmpty() && chart->Labels.isEmpty() && chart->Segments.isEmpty());
    EXPECT_EQ(chart->CurrentSegment, 0);
    EXPECT_EQ(chart->Colors, QList<QColor>{kRed});
    // Reset kept the pair Init made for record 100.
    EXPECT_EQ(chart->RecordColor.size(), 1);
    EXPECT_TRUE(chart->UseToolTips);
}

TEST_F(LinearChartTest, RecordColoursPairEachRecordWithItsOwnColourOnce)
{
    chart->Records = {10, 11};
    chart->Colors = {kRed, kBlue};
    chart->Init();
    // Drawing at two scales calls Init twice; the pairs must not double.
    chart->Init(); // drawn at two scales: still one pair per entry
    ASSERT_EQ(chart->RecordColor.size(), 2);
    EXPECT_EQ(chart->GetRecordColor(10), kRed);
    EXPECT_EQ(chart->GetRecordColor(11), kBlue);
    // A record with no pair answers black.
    EXPECT_EQ(chart->GetRecordColor(12), QColor(Qt::black));

    // A new filling answers from its own pairs.
    chart->Reset();
    // Record 10, red before, now answers blue: Reset kept the old pairs, but Init replaces them.
    chart->Records = {20, 10};
    chart->Colors = {kGreen, kBlue};
    chart->Init();
    EXPECT_EQ(chart->RecordColor.size(), 2);
    EXPECT_EQ(chart->GetRecordColor(20), kGreen);
    EXPECT_EQ(chart->GetRecordColor(10), kBlue);

    // The same record twice: the first pair wins.
    chart->Records = {5, 5};
    chart->Init();
    EXPECT_EQ(chart->GetRecordColor(5), kGreen);

    // With no records Init leaves no pairs, so record 5 falls back to black.
    chart->Records.clear();
    chart->Init();
    EXPECT_EQ(chart->GetRecordColor(5), QColor(Qt::black));
}

TEST_F(LinearChartTest, EntriesDrawFromTheLastAtTheLeftWithTheirBoundaries)
{
    // Of 100 in all, Valid (70) draws at the left over 200 * 70 / 100 = 140 pixels, then Bad over
    // the last 60; SegmentEntries lists the entries left to right, 1 then 0.
    fill({{QStringLiteral("Bad"), 30}, {QStringLiteral("Valid"), 70}}, {kRed, kBlue});
    const QImage one = charts::drawLinearChart(*chart, kBack, QStringLiteral("Results"), 1);
    ASSERT_EQ(one.size(), QSize(200, 30));
    EXPECT_EQ(chart->Segments, QList<qint64>({0, 140, 200}));
    EXPECT_EQ(chart->SegmentEntries, QList<qint64>({1, 0}));
    const int y = 27; // below the labels
    EXPECT_EQ(one.pixel(70, y), opaque(kBlue));
    EXPECT_EQ(one.pixel(139, y), opaque(kBlue));
    // Boundary 140 itself is the separator line.
    EXPECT_EQ(one.pixel(140, y), QColor::fromRgb(charts::kLinearSeparatorColor).rgba());
    EXPECT_EQ(one.pixel(141, y), opaque(kRed));
    EXPECT_EQ(one.pixel(198, 15), opaque(kRed));
    EXPECT_LT(qAlpha(one.pixel(0, 0)), 128) << "rounded corner";
    // The label of the wide segment is drawn in white.
    bool white = false;
    for (int x = 4; x < 60 && !white; ++x) {
        for (int row = 2; row < 16 && !white; ++row)
            white = one.pixel(x, row) == qRgb(255, 255, 255);
    }
    EXPECT_TRUE(white);

    // Scale 2 doubles the canvas to 400 by 60 and the blue-red boundary to 280, so 140 is blue and
    // 300 red; Segments keeps its three values from scale 1.
    const QImage two = charts::drawLinearChart(*chart, kBack, QStringLiteral("Results"), 2);
    ASSERT_EQ(two.size(), QSize(400, 60));
    EXPECT_EQ(chart->Segments.size(), 3) << "only scale 1 records boundaries";
    EXPECT_EQ(two.pixel(140, 55), opaque(kBlue));
    EXPECT_EQ(two.pixel(300, 55), opaque(kRed));
    EXPECT_EQ(chart->RecordColor.size(), 2);
}

TEST_F(LinearChartTest, NoPositiveAmountShowsTheEmptyHeadingOnly)
{
    fill({{QStringLiteral("Bad"), 0}, {QStringLiteral("Valid"), -4}}, {kRed, kBlue});
    const QImage image = charts::drawLinearChart(*chart, kBack, QStringLiteral("Results"), 1);
    // Only the right edge is recorded and no entry is listed; the bar area stays background.
    EXPECT_EQ(chart->Segments, QList<qint64>({200}));
    EXPECT_TRUE(chart->SegmentEntries.isEmpty());
    EXPECT_EQ(image.pixel(100, 27), opaque(kBack));
    // The heading's grey shows somewhere in its line.
    bool grey = false;
    for (int x = 10; x < 190 && !grey; ++x) {
        for (int row = 2; row < 16 && !grey; ++row)
            grey = image.pixel(x, row) == QColor::fromRgb(charts::kLinearHeadingColor).rgba();
    }
    EXPECT_TRUE(grey);
}

TEST_F(LinearChartTest, NegativeAmountsTakeNoRoomAndNarrowSegmentsOnlyMoveTheBoundary)
{
    // Positives total 100: c draws over 0 to 100, b takes no room, a over 100 to 200.
    fill({{QStringLiteral("a"), 50}, {QStringLiteral("b"), -50}, {QStringLiteral("c"), 50}}, {kRed, kGreen, kBlue});
    const QImage image = charts::drawLinearChart(*chart, kBack, QString(), 1);
    EXPECT_EQ(chart->Segments, QList<qint64>({0, 100, 200}));
    EXPECT_EQ(image.pixel(50, 27), opaque(kBlue));
    EXPECT_EQ(image.pixel(150, 27), opaque(kRed));
    EXPECT_EQ(image.pixel(198, 15), opaque(kRed)) << "the bar ends at the canvas's edge";

    // tiny gets 200 * 1 / 1001, about 0.2 pixel, rounded to none: the boundary list has 0 twice,
    // yet SegmentEntries still lists tiny then big.
    fill({{QStringLiteral("big"), 1000}, {QStringLiteral("tiny"), 1}}, {kRed, kBlue});
    charts::drawLinearChart(*chart, kBack, QString(), 1);
    EXPECT_EQ(chart->Segments, QList<qint64>({0, 0, 200}));
    EXPECT_EQ(chart->SegmentEntries, QList<qint64>({1, 0}));
}

TEST_F(LinearChartTest, AnEntryWithoutItsColourIsLoggedOnceAndGivesNoPicture)
{
    // Two entries but one colour: no image, and a single log line naming the class and method.
    fill({{QStringLiteral("a"), 1}, {QStringLiteral("b"), 1}}, {kRed});
    EXPECT_TRUE(charts::drawLinearChart(*chart, kBack, QString(), 1).isNull());
    const QStringList log = errorLog();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.first().endsWith(QStringLiteral("[moCharts] LinearChart (method) - Out of Bounds Exception")));
}

TEST_F(LinearChartTest, LabelsFitOrAreCutOrLeftOut)
{
    // Width measured as one unit per character, so the cases give exact widths.
    const auto oneEach = [](const QString &text) { return double(text.size()); };
    struct Case {
        const char *label;
        int w;
        const char *shown;
    };
    // Both labels shown whole fit their width with 11 units to spare (Valid 5 in 16, ab 2 in 13);
    // one unit less gives Val… for Valid and nothing for ab, and at 14 Valid gives nothing while
    // ab cd gives ab….
    const Case cases[] = {
        {"Valid", 16, "Valid"},  {"Valid", 15, "Val\u2026"}, {"Valid", 14, ""},
        {"ab", 13, "ab"},        {"ab", 12, ""},             {"ab cd", 14, "ab\u2026"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(charts::fittedSegmentLabel(QString::fromUtf8(c.label), c.w, oneEach), QString::fromUtf8(c.shown))
            << c.label << " in " << c.w;
    }
}

TEST_F(LinearChartTest, ThePopoverPointsAtTheMiddleOfItsSegment)
{
    // Canvas 400 wide, boundaries 0, 100, 200, 300, 400.
    const auto middle = [](qint64 left, qint64 right) {
        const QRect r = cLinearChart::anchorRect(left, right, 400);
        return (r.left() + r.left() + r.width()) / 2.0;
    };
    // The rectangle spans both boundaries inclusive, 101 wide, so its middle is 0 + 101 / 2 =
    // 50.5.
    EXPECT_EQ(cLinearChart::anchorRect(0, 100, 400), QRect(0, 0, 101, 0));
    EXPECT_DOUBLE_EQ(middle(0, 100), 50.5);
    EXPECT_DOUBLE_EQ(middle(100, 200), 150.5);
    EXPECT_DOUBLE_EQ(middle(300, 400), 350.5);
    // Width stays at 100 up to text 80 wide, then follows the text: 81 gives 101.
    EXPECT_EQ(cLinearChartPopover::contentWidth(0), 100);
    EXPECT_EQ(cLinearChartPopover::contentWidth(79), 100);
    EXPECT_EQ(cLinearChartPopover::contentWidth(80), 100);
    EXPECT_EQ(cLinearChartPopover::contentWidth(81), 101);
    // Positive amounts show blue, negative red, zero grey.
    EXPECT_EQ(cLinearChartPopover::amountColor(0.01), QColor(0, 0, 255));
    EXPECT_EQ(cLinearChartPopover::amountColor(-0.01), QColor(255, 0, 0));
    EXPECT_EQ(cLinearChartPopover::amountColor(0), QColor(85, 85, 85));
}

TEST_F(LinearChartTest, HoverReportsTheEntryUnderThePointer)
{
    // Entries 0, 1, 2 with amounts 5, 0, 5: entry 2 at the left, entry 0 at
    // the right, entry 1 drawn nowhere.
    fill({{QStringLiteral("zero"), 5}, {QStringLiteral("one"), 0}, {QStringLiteral("two"), 5}}, {kRed, kGreen, kBlue});
    charts::drawLinearChart(*chart, kBack, QString(), 1);
    ASSERT_EQ(chart->Segments, QList<qint64>({0, 100, 200}));
    chart->UseToolTips = true;
    QSignalSpy changes(chart.get(), &cLinearChart::Change);

    // x 50 lies in the left segment, entry two; Change carries its label, display string and
    // amount.
    chart->Event_MouseMove(50, 10);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.at(0).at(0).toString(), QStringLiteral("two"));
    EXPECT_EQ(changes.at(0).at(1).toString(), QStringLiteral("5.00"));
    EXPECT_EQ(changes.at(0).at(2).toDouble(), 5.0);

    // Staying in one segment emits Change again with the same details.
    chart->Event_MouseMove(60, 10); // same segment: the same details again
    EXPECT_EQ(changes.size(), 2);
    EXPECT_EQ(changes.at(1).at(0).toString(), QStringLiteral("two"));

    chart->Event_MouseMove(150, 10); // into the next: cleared, then the new one
    // Entering another segment emits an empty Change (no label, amount 0) and then the new
    // entry's; CurrentSegment counts segments from the left while CurrentSegmentIndex names the
    // entry.
    ASSERT_EQ(changes.size(), 4);
    EXPECT_EQ(changes.at(2).at(0).toString(), QString());
    EXPECT_EQ(changes.at(2).at(2).toDouble(), 0.0);
    EXPECT_EQ(changes.at(3).at(0).toString(), QStringLiteral("zero"));
    EXPECT_EQ(chart->CurrentSegment, 1);
    EXPECT_EQ(chart->CurrentSegmentIndex, 0);

    // A point on a boundary keeps the current segment.
    chart->Event_MouseMove(100, 10); // on the boundary: no change of segment
    EXPECT_EQ(changes.size(), 5);
    EXPECT_EQ(changes.at(4).at(0).toString(), QStringLiteral("zero"));

    chart->Event_MouseExit();
    // Leaving the chart emits one empty Change.
    ASSERT_EQ(changes.size(), 6);
    EXPECT_EQ(changes.at(5).at(0).toString(), QString());
}

TEST_F(LinearChartTest, NothingDrawnMeansNothingShownAndNothingLogged)
{
    fill({{QStringLiteral("zero"), 0}, {QStringLiteral("one"), 0}}, {kRed, kGreen});
    charts::drawLinearChart(*chart, kBack, QString(), 1);
    chart->UseToolTips = true;
    QSignalSpy changes(chart.get(), &cLinearChart::Change);
    // With nothing drawn, moving emits nothing whether tooltips are on or off.
    for (int x = 0; x < 200; x += 4)
        chart->Event_MouseMove(x, 5);
    chart->UseToolTips = false;
    for (int x = 0; x < 200; x += 4)
        chart->Event_MouseMove(x, 5);
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_TRUE(chart->pw.isNull());
    EXPECT_TRUE(errorLog().isEmpty());

    // A position left over from a longer filling is no failure either.
    fill({{QStringLiteral("zero"), 1}}, {kRed});
    chart->CurrentSegment = 5;
    charts::drawLinearChart(*chart, kBack, QString(), 1);
    // Set again after drawing so the stale position is in place when the move arrives.
    chart->CurrentSegment = 5;
    chart->Event_MouseMove(0, 5);
    EXPECT_TRUE(errorLog().isEmpty());
}

TEST_F(LinearChartTest, ThePopoverShowsOneEntryAtATime)
{
    // Bad addresses is negative and takes no room: Looks valid covers 0 to 140, Valid 140 to 200.
    fill({{QStringLiteral("Bad addresses"), -3}, {QStringLiteral("Valid"), 30}, {QStringLiteral("Looks valid"), 70}},
         {kRed, kBlue, kGreen});
    charts::drawLinearChart(*chart, kBack, QString(), 1);
    ASSERT_EQ(chart->Segments, QList<qint64>({0, 140, 200}));
    // Shown so the popover can become visible.
    chart->show();

    chart->Event_MouseMove(20, 5);
    ASSERT_FALSE(chart->pw.isNull());
    QPointer<cLinearChartPopover> first = chart->pw;
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->nameField()->text(), QStringLiteral("Looks valid"));
    EXPECT_EQ(first->amountField()->text(), QStringLiteral("70.00"));
    // A positive amount is shown in blue.
    EXPECT_EQ(first->amountField()->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    // Width comes from contentWidth of the name's measured size.
    EXPECT_EQ(first->width(), cLinearChartPopover::contentWidth(reDevuvod::Graph_GetTextSizeinPixels(
                                  QStringLiteral("Looks valid"), QStringLiteral("Helvetica"), 13, false)));

    chart->Event_MouseMove(100, 5);
    // Moving within the segment keeps the same popover object.
    EXPECT_EQ(chart->pw, first) << "the same popover while the segment stays";

    chart->Event_MouseMove(170, 5);
    ASSERT_FALSE(chart->pw.isNull());
    EXPECT_NE(chart->pw, first);
    // The earlier popover is hidden or deleted when the next one appears.
    EXPECT_FALSE(first && first->isVisible());
    EXPECT_EQ(chart->pw->nameField()->text(), QStringLiteral("Valid"));

    QPointer<cLinearChartPopover> second = chart->pw;
    chart->Event_MouseExit();
    // Leaving drops the popover and hides or deletes it.
    EXPECT_TRUE(chart->pw.isNull());
    EXPECT_FALSE(second && second->isVisible());
}

TEST_F(LinearChartTest, ReleasingTheButtonReportsTheHoveredEntry)
{
    fill({{QStringLiteral("zero"), 5}, {QStringLiteral("one"), 0}, {QStringLiteral("two"), 5}}, {kRed, kGreen, kBlue});
    charts::drawLinearChart(*chart, kBack, QString(), 1);
    QSignalSpy clicks(chart.get(), &cLinearChart::Click);

    // No hover yet, so the click reports entry 0: record 100 in red.
    chart->Event_MouseUp(0, 0); // before any hover: entry 0
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toLongLong(), 100);
    EXPECT_EQ(clicks.at(0).at(1).value<QColor>(), kRed);

    chart->UseToolTips = true;
    chart->Event_MouseMove(30, 5);
    // Hovering at x 30 selects entry two, so the click reports record 102.
    chart->Event_MouseUp(30, 5);
    ASSERT_EQ(clicks.size(), 2);
    EXPECT_EQ(clicks.at(1).at(0).toLongLong(), 102);
    EXPECT_EQ(clicks.at(1).at(1).value<QColor>(), kBlue) << "the entry's own colour";

    chart->Reset();
    // After Reset there is no entry to report, so no Click is emitted; pressing the button still
    // returns true.
    chart->Event_MouseUp(30, 5);
    EXPECT_EQ(clicks.size(), 2);
    EXPECT_TRUE(chart->Event_MouseDown(1, 1));
}
