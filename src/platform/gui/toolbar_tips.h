#pragma once

// A toolbar button whose action has no tool tip of its own shows none. Qt
// answers QAction::toolTip() with the caption when no tip was set (also after
// setToolTip(QString())), so without this every button pops up its own
// caption.

class QAction;
class QToolBar;

namespace platform {

// Whether the action has a tool tip other than the one Qt makes of its caption.
bool hasOwnToolTip(const QAction &item);

// Keeps the button of item on toolbar from showing a tip made of its caption.
// Call after the action is added to the toolbar.
void showOnlyOwnToolTip(QToolBar &toolbar, QAction &item);

} // namespace platform
