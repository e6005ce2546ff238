// Absolute placement with edge locks: the lock rule per axis, controls that
// follow their anchor parent, moves by program, controls whose Qt parent is
// a page inside another widget, and the split bar's limits.

#include "widgets/anchor_layout.h"
#include "widgets/window_splitter.h"

#include <QApplication>
#include <QStackedWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Short names for the four edge flags used in the lock sets below.
constexpr AnchorEdges L = AnchorEdge::Left;
constexpr AnchorEdges T = AnchorEdge::Top;
constexpr AnchorEdges R = AnchorEdge::Right;
constexpr AnchorEdges B = AnchorEdge::Bottom;

class AnchorLayoutTest : public ::testing::Test {
protected:
    // The root's size equals the layout's design size, so every resize is measured from 200 x 100.
    void SetUp() override
    {
        root = std::make_unique<QWidget>();
        root->resize(200, 100);
        anchors = std::make_unique<AnchorLayout>(root.get(), QSize(200, 100));
    }
    // The layout is destroyed before the root, so it never outlives the widgets it places.
    void TearDown() override
    {
        anchors.reset();
        root.reset();
    }

    // The rect is in root coordinates even when the Qt parent is another widget. The root deletes
    // each child with itself.
    QWidget *child(const QRect &rect, AnchorEdges locks, QWidget *anchorParent = nullptr, QWidget *qtParent = nullptr)
    {
        auto *widget = new QWidget(qtParent ? qtParent : root.get());
        anchors->add(widget, rect, locks, anchorParent);
        return widget;
    }

    std::unique_ptr<QWidget> root;
    std::unique_ptr<AnchorLayout> anchors;
};

TEST_F(AnchorLayoutTest, EachLockKeepsItsEdgesDistance)
{
    const QRect design(20, 10, 50, 30);
    // On each axis, one lock keeps that edge's distance and the size, and both locks keep both
    // distances, so the size grows by the growth. No lock acts like left or top. For example, R
    // after growing 40 gives x = 20 + 40 = 60.
    const struct {
        AnchorEdges locks;
        QRect grown; // the parent grew by 40 x 20
    } kCases[] = {
        {L | T, QRect(20, 10, 50, 30)},
        {AnchorEdges(), QRect(20, 10, 50, 30)},
        {R, QRect(60, 10, 50, 30)},
        {L | R, QRect(20, 10, 90, 30)},
        {B, QRect(20, 30, 50, 30)},
        {T | B, QRect(20, 10, 50, 50)},
        {L | T | R | B, QRect(20, 10, 90, 50)},
        {R | B, QRect(60, 30, 50, 30)},
    };
    std::vector<QWidget *> widgets;
    for (const auto &c : kCases)
        widgets.push_back(child(design, c.locks));
    root->resize(240, 120);
    anchors->relayout();
    for (size_t i = 0; i < widgets.size(); ++i) {
        EXPECT_EQ(anchors->rectOf(widgets[i]), kCases[i].grown) << i;
        EXPECT_EQ(widgets[i]->geometry(), kCases[i].grown) << i;
    }
    // Shrinking below the design size works the same way; a size never
    // goes below 0.
    root->resize(100, 60);
    anchors->relayout();
    EXPECT_EQ(anchors->rectOf(widgets[3]), QRect(20, 10, 0, 30));
    EXPECT_EQ(anchors->rectOf(widgets[6]), QRect(20, 10, 0, 0));
    // Shrinking by 100 x 40 with R | B gives x = 20 - 100 = -80 and y = 10 - 40 = -30. The widths
    // under L | R would be 50 - 100 and are held at 0.
    EXPECT_EQ(anchors->rectOf(widgets[7]), QRect(-80, -30, 50, 30));
}

TEST_F(AnchorLayoutTest, ChildrenFollowTheirAnchorParent)
{
    QWidget *panel = child(QRect(10, 50, 180, 40), L | R | B);
    // Placed in root coordinates, the Qt parent being the panel.
    QWidget *bottomLeft = child(QRect(20, 70, 30, 10), L | B, panel, panel);
    QWidget *stretched = child(QRect(15, 55, 170, 10), L | T | R, panel, panel);
    // The Qt geometry is relative to the panel: 20 - 10 = 10 and 70 - 50 = 20.
    EXPECT_EQ(bottomLeft->geometry(), QRect(10, 20, 30, 10));
    root->resize(300, 150);
    anchors->relayout();
    // The root grew 100 x 50, so the panel keeps its side and bottom distances: width 180 + 100
    // and y 50 + 50. A child locked to the panel's bottom moves with it, 70 + 50 = 120.
    EXPECT_EQ(anchors->rectOf(panel), QRect(10, 100, 280, 40));
    EXPECT_EQ(anchors->rectOf(bottomLeft), QRect(20, 120, 30, 10));
    EXPECT_EQ(anchors->rectOf(stretched), QRect(15, 105, 270, 10));
    // The Qt geometry is relative to the panel.
    EXPECT_EQ(stretched->geometry(), QRect(5, 5, 270, 10));
    EXPECT_EQ(anchors->anchorParentOf(stretched), panel);
    EXPECT_EQ(anchors->designRectOf(stretched), QRect(15, 55, 170, 10));
}

TEST_F(AnchorLayoutTest, AMoveByProgramBecomesTheNewStart)
{
    QWidget *panel = child(QRect(0, 60, 200, 40), L | R | B);
    QWidget *inside = child(QRect(10, 70, 50, 20), L | T, panel, panel);
    // place moves the panel's top up by 20 (from 60 to 40), and the child locked to the panel's
    // top follows it from 70 to 50.
    anchors->place(panel, QRect(0, 40, 200, 60));
    // The child keeps its place in the panel, which moved up.
    EXPECT_EQ(anchors->rectOf(inside), QRect(10, 50, 50, 20));
    root->resize(200, 130);
    anchors->relayout();
    // The locks now keep the distances the panel had after the move.
    EXPECT_EQ(anchors->rectOf(panel), QRect(0, 70, 200, 60));
    EXPECT_EQ(anchors->rectOf(inside), QRect(10, 80, 50, 20));
}

TEST_F(AnchorLayoutTest, ControlsOnAPageAreMappedThroughIt)
{
    auto *stack = new QStackedWidget(root.get());
    auto *page = new QWidget;
    stack->addWidget(page);
    anchors->add(stack, QRect(30, 20, 140, 60), L | T);
    // The control's Qt parent is a page inside the stack, not the stack itself, so its root
    // position must be mapped through the page.
    QWidget *onPage = child(QRect(40, 30, 20, 20), L | T, stack, page);
    root->show();
    // Processing events lets the stack lay out its page before positions are mapped.
    QApplication::processEvents();
    EXPECT_EQ(onPage->mapTo(root.get(), QPoint(0, 0)), QPoint(40, 30));
    anchors->place(stack, QRect(50, 25, 140, 60));
    QApplication::processEvents();
    // Moving the stack by (20, 5) moves the control on the page by the same amount, from (40, 30)
    // to (60, 35).
    EXPECT_EQ(onPage->mapTo(root.get(), QPoint(0, 0)), QPoint(60, 35));
}

TEST_F(AnchorLayoutTest, ResizingTheRootLaysOutByItself)
{
    QWidget *corner = child(QRect(150, 70, 40, 20), R | B);
    root->show();
    root->resize(260, 140);
    QApplication::processEvents();
    // No relayout call is made: the root's resize alone moves the R | B corner by 60 x 40, to 150
    // + 60 and 70 + 40.
    EXPECT_EQ(corner->geometry(), QRect(210, 110, 40, 20));
}

TEST_F(AnchorLayoutTest, UnknownControlsAndParentsAreRefused)
{
    QWidget stranger;
    // For an unknown widget, rectOf gives a null rect and place throws invalid_argument. add
    // throws for an unregistered anchor parent and for a widget added twice.
    EXPECT_TRUE(anchors->rectOf(&stranger).isNull());
    EXPECT_THROW(anchors->place(&stranger, QRect(0, 0, 1, 1)), std::invalid_argument);
    auto *widget = new QWidget(root.get());
    EXPECT_THROW(anchors->add(widget, QRect(0, 0, 1, 1), L, &stranger), std::invalid_argument);
    anchors->add(widget, QRect(0, 0, 1, 1), L);
    EXPECT_THROW(anchors->add(widget, QRect(0, 0, 1, 1), L), std::invalid_argument);
}

TEST(WindowSplitterTest, KeepsItsMinimumAreas)
{
    QWidget parent;
    parent.resize(620, 700);
    WindowSplitter bar(&parent);
    bar.setGeometry(0, 484, 620, 10);
    bar.MinBeforeArea = 430;
    bar.MinAfterArea = 210;
    // allowedTop clamps to the range from MinBeforeArea to the parent's height minus MinAfterArea,
    // here [430, 700 - 210] = [430, 490].
    EXPECT_EQ(bar.allowedTop(100), 430);
    EXPECT_EQ(bar.allowedTop(470), 470);
    EXPECT_EQ(bar.allowedTop(600), 490);
    int moves = 0;
    // SplitterMoved carries the new top and the previous one.
    QObject::connect(&bar, &WindowSplitter::SplitterMoved, [&](int top, int previous) {
        ++moves;
        EXPECT_EQ(top, 440);
        EXPECT_EQ(previous, 484);
    });
    bar.moveBarTo(440);
    EXPECT_EQ(bar.y(), 440);
    EXPECT_EQ(moves, 1);
    // A parent too small for both areas: the bar stays.
    parent.resize(620, 600);
    // At 600 high the upper bound is 600 - 210 = 390, below 430, so no top fits. allowedTop
    // returns the current 440, and moveBarTo neither moves the bar nor signals.
    EXPECT_EQ(bar.allowedTop(300), 440);
    bar.moveBarTo(300);
    EXPECT_EQ(bar.y(), 440);
    EXPECT_EQ(moves, 1);
}

} // namespace
