#pragma once

// A horizontal split bar between an area above it and an area below it. The
// user drags the bar up and down; the bar moves itself and reports each move
// with SplitterMoved, and the window lays out the two areas from the bar's
// new position. The bar keeps at least MinBeforeArea pixels of its parent
// above its top edge and at least MinAfterArea pixels below its top edge;
// when the parent is too small for both, the bar does not move at all.
//
// The bar does not place itself: a mover (the window's anchor layout) is
// given the new rectangle, or, without a mover, the bar moves itself.

#include <QWidget>

#include <functional>

class WindowSplitter : public QWidget {
    Q_OBJECT
public:
    explicit WindowSplitter(QWidget *parent = nullptr);

    int MinBeforeArea = 0;
    int MinAfterArea = 0;
    // Docking is not offered; the settings are kept for their readers.
    bool DockBefore = false;
    bool DockAfter = false;
    int DockBeforeSize = 0;
    int DockAfterSize = 0;

    // Places the bar at top (its parent's coordinates): through the mover
    // when one is set. Used by the drag.
    std::function<void(WindowSplitter *bar, int top)> mover;

    // The top edge the bar may take for the wanted top: clamped to the
    // allowed range; the present top when the parent leaves no range.
    int allowedTop(int wantedTop) const;

    // Moves the bar by program, as a drag to that top would.
    void moveBarTo(int wantedTop);

Q_SIGNALS:
    // The bar moved: its new top and the previous one (the window reads
    // neither).
    void SplitterMoved(int top, int previousTop);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int parentHeight() const;
    int m_grabOffset = -1; // where in the bar the drag started; -1: no drag
};
