// Toolbar buttons show a tool tip only where their action has one of its own,
// never one made of their caption.
#include "platform/gui/toolbar_tips.h"

#include "support/tool_tips.h"

#include <QMainWindow>

#include <gtest/gtest.h>

namespace {

TEST(ToolbarTips, OnlyATipOfTheActionsOwnIsShown)
{
    QMainWindow window;
    auto *toolbar = window.addToolBar(QStringLiteral("Tools"));
    QAction *cleared = toolbar->addAction(QStringLiteral("Start"));
    cleared->setToolTip(QString());
    QAction *untouched = toolbar->addAction(QStringLiteral("Stop"));
    QAction *own = toolbar->addAction(QStringLiteral("Help"));
    own->setToolTip(QStringLiteral("Ask us"));
    QAction *unfiltered = toolbar->addAction(QStringLiteral("Export"));
    for (QAction *item : {cleared, untouched, own})
        platform::showOnlyOwnToolTip(*toolbar, *item);
    window.show();

    EXPECT_EQ(testenv::hoverToolTip(*toolbar, cleared), QString());
    EXPECT_EQ(testenv::hoverToolTip(*toolbar, untouched), QString());
    EXPECT_EQ(testenv::hoverToolTip(*toolbar, own), QStringLiteral("Ask us"));
    // A tip given later shows; taken away again, none shows.
    cleared->setToolTip(QStringLiteral("Begins the run"));
    EXPECT_EQ(testenv::hoverToolTip(*toolbar, cleared), QStringLiteral("Begins the run"));
    cleared->setToolTip(QString());
    EXPECT_EQ(testenv::hoverToolTip(*toolbar, cleared), QString());
    // Qt's own behaviour, which the filter is there for: the caption.
    EXPECT_EQ(testenv::hoverToolTip(*toolbar, unfiltered), QStringLiteral("Export"));

    EXPECT_FALSE(platform::hasOwnToolTip(*untouched));
    EXPECT_TRUE(platform::hasOwnToolTip(*own));
}

} // namespace
