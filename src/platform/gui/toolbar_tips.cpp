/*
 * Suppresses toolbar tool tips that Qt makes from an action's caption. hasOwnToolTip detects such
 * tips by comparison with a fresh action that has the same text. showOnlyOwnToolTip installs one
 * event filter for each toolbar on the action's button, and that filter swallows the ToolTip event
 * whenever the button's action lacks a tip of its own.
 */
#include "platform/gui/toolbar_tips.h"

#include <QAction>
#include <QEvent>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

namespace platform {

namespace {

// Swallows the tool-tip event of a button whose action has no tip of its own.
class CaptionTipFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The action's tip is checked at each event, so a tip set later is shown. All other events
        // pass through unchanged.
        if (event->type() == QEvent::ToolTip) {
            const auto *button = qobject_cast<QToolButton *>(watched);
            const QAction *item = button ? button->defaultAction() : nullptr;
            if (item && !hasOwnToolTip(*item)) {
                // Also hides a tip that is already showing, such as one from a neighbouring
                // button.
                QToolTip::hideText();
                event->ignore();
                return true;
            }
        }
        return false;
    }
};

CaptionTipFilter *filterOf(QToolBar &toolbar)
{
    static const char kName[] = "corvane_caption_tip_filter";
    // The filter is found by its object name among the toolbar's direct children and is created
    // only once. As a child of the toolbar, it is deleted with it.
    if (auto *filter = toolbar.findChild<CaptionTipFilter *>(QLatin1StringView(kName), Qt::FindDirectChildrenOnly))
        return filter;
    auto *filter = new CaptionTipFilter(&toolbar);
    filter->setObjectName(QLatin1StringView(kName));
    return filter;
}

} // namespace

bool hasOwnToolTip(const QAction &item)
{
    // A fresh action with only this caption yields exactly the tip Qt would derive from it. An
    // empty tip also counts as not its own.
    const QAction captionOnly(item.text());
    return !item.toolTip().isEmpty() && item.toolTip() != captionOnly.toolTip();
}

void showOnlyOwnToolTip(QToolBar &toolbar, QAction &item)
{
    // If the action is not on this toolbar, there is no button, and nothing is installed.
    if (QWidget *button = toolbar.widgetForAction(&item))
        button->installEventFilter(filterOf(toolbar));
}

} // namespace platform
