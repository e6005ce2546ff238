#pragma once

// Absolute placement with edge locks, for windows whose controls have fixed
// design positions. Every control is registered with its rectangle in the
// coordinates of one root widget (the window's content area) for the root's
// design size, its anchor parent (the root, or another registered control
// such as a tab panel) and the edges it is locked to.
//
// When an anchor parent changes size, each locked edge of a child keeps its
// distance to the same edge of the parent: locked left and right, the child
// stretches with the parent's width; locked right only, it moves with the
// right edge; locked left only (or neither), it keeps its left position. Top
// and bottom work the same way. A child always moves with its parent.
//
// The layout owns no widget. The real Qt parent of a control may differ from
// its anchor parent (a page of a tab widget, a page of a stacked widget); the
// layout maps root coordinates into whatever parent the control has, and
// places it again whenever one of its ancestors moves or is resized.
//
// Moving a control by program goes through place(): the control takes the
// new rectangle, and from then on its locks keep the distances it has there.

#include <QFlags>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QWidget>

#include <vector>


enum class AnchorEdge { Left = 0x1, Top = 0x2, Right = 0x4, Bottom = 0x8 };
Q_DECLARE_FLAGS(AnchorEdges, AnchorEdge)
Q_DECLARE_OPERATORS_FOR_FLAGS(AnchorEdges)

class AnchorLayout : public QObject {
    Q_OBJECT
public:
    // root: the widget whose coordinates the rectangles are given in;
    // designSize: the root's size for which the design rectangles hold.
    AnchorLayout(QWidget *root, const QSize &designSize, QObject *parent = nullptr);

    // Registers a control. anchorParent is the root (nullptr stands for it)
    // or a control registered earlier. The control is placed at once.
    void add(QWidget *control, const QRect &designRect, AnchorEdges locks, QWidget *anchorParent = nullptr);

    // Moves and sizes a registered control, in root coordinates; its children
    // follow it.
    void place(QWidget *control, const QRect &rect);
    // Locks a registered control to other edges; the distances it has now
    // are the ones kept.
    void setLocks(QWidget *control, AnchorEdges locks);

    // The control's rectangle in root coordinates as the layout keeps it
    // (also while the window is hidden); null for an unknown control.
    QRect rectOf(const QWidget *control) const;
    QRect designRectOf(const QWidget *control) const;
    AnchorEdges locksOf(const QWidget *control) const;
    QWidget *anchorParentOf(const QWidget *control) const;
    bool contains(const QWidget *control) const { return m_index.contains(control); }

    QWidget *root() const { return m_root.data(); }
    QSize designSize() const { return m_designSize; }

    // Computes every rectangle again for the root's present size and places
    // the controls. Runs by itself when the root is resized.
    void relayout();

Q_SIGNALS:
    // The root was resized and every control has been placed again.
    void rootResized();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry {
        QPointer<QWidget> control;
        int parentIndex = -1;        // -1: the root
        QRect designRect;            // root coordinates, design size
        AnchorEdges locks;
        QRect relative;              // position relative to the parent's origin
        QSize parentSizeAtRecord;    // the parent's size when `relative` was taken
        QRect current;               // root coordinates, now
    };

    QSize parentSize(int parentIndex) const;
    QPoint parentOrigin(int parentIndex) const;
    QRect compute(const Entry &entry) const;
    void recomputeAll();
    void applyAll();
    void apply(const Entry &entry);
    void watchAncestors(QWidget *control);
    int indexOf(const QWidget *control) const;

    QPointer<QWidget> m_root;
    QSize m_designSize;
    std::vector<Entry> m_entries; // parents come before their children
    QHash<const QWidget *, int> m_index;
    QSet<QObject *> m_watched;
    bool m_applying = false;
    bool m_applyAgain = false;
};
