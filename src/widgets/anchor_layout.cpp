/*
 * Places registered controls from edge locks. Each entry keeps a rectangle relative to its anchor
 * parent's origin and the parent size at the moment that rectangle was recorded. compute() applies
 * the change in the parent's size since then and gives root coordinates, and apply() maps those
 * into the control's real Qt parent. Entries are stored parents first, so one forward pass of
 * recomputeAll() sees every parent's new rectangle before its children. A resize of the root runs
 * relayout(); a move, resize or layout request on an ancestor between a control and the root only
 * re-maps, through applyAll(). add(), place() and setLocks() record the relative rectangle again.
 */
#include "widgets/anchor_layout.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <stdexcept>

namespace {

// One axis of the lock rule: the start and the length of the child for a
// parent whose length changed by delta.
void lockAxis(int &start, int &length, bool lockStart, bool lockEnd, int delta)
{
    // Traced for start 10, length 50 and a parent 30 wider: locked at both ends, length becomes
    // 80; locked at the end only, start becomes 40; otherwise both stay unchanged. With a delta of
    // -70 and both ends locked, length would reach -20 and is clamped to 0.
    if (lockStart && lockEnd)
        length += delta;
    else if (lockEnd)
        start += delta;
    length = std::max(length, 0);
}

} // namespace

AnchorLayout::AnchorLayout(QWidget *root, const QSize &designSize, QObject *parent)
    : QObject(parent), m_root(root), m_designSize(designSize)
{
    // A layout without a root has nothing to measure against, so it is refused at construction.
    if (!m_root)
        throw std::invalid_argument("AnchorLayout needs a root widget");
    // The filter on the root is what makes a root resize run relayout() by itself.
    m_root->installEventFilter(this);
}

void AnchorLayout::add(QWidget *control, const QRect &designRect, AnchorEdges locks, QWidget *anchorParent)
{
    // A control may appear only once, because m_index maps each control to a single entry.
    if (!control || m_index.contains(control))
        throw std::invalid_argument("AnchorLayout::add: no control, or one registered twice");
    Entry entry;
    entry.control = control;
    // The anchor parent must already be registered; this is what keeps every parent ahead of its
    // children in m_entries.
    entry.parentIndex = (anchorParent && anchorParent != m_root) ? indexOf(anchorParent) : -1;
    if (anchorParent && anchorParent != m_root && entry.parentIndex < 0)
        throw std::invalid_argument("AnchorLayout::add: the anchor parent is not registered");
    entry.designRect = designRect;
    entry.locks = locks;
    // The relative rectangle is measured from the parent's design rectangle, and the recorded size
    // is the design size. compute() therefore shifts by the difference between the present and the
    // design size. Example: design root 400 wide, control at x 350 locked right, root now 500
    // wide: delta 100, so x becomes 450.
    const QRect parentDesign = entry.parentIndex < 0 ? QRect(QPoint(0, 0), m_designSize)
                                                     : m_entries[size_t(entry.parentIndex)].designRect;
    entry.relative = designRect.translated(-parentDesign.topLeft());
    entry.parentSizeAtRecord = parentDesign.size();
    // compute() reads only the root or an earlier entry, so it works before this entry is stored.
    entry.current = compute(entry);
    m_index.insert(control, int(m_entries.size()));
    m_entries.push_back(entry);
    watchAncestors(control);
    // Only the new control is placed; the others keep their present geometry.
    apply(m_entries.back());
}

void AnchorLayout::place(QWidget *control, const QRect &rect)
{
    const int index = indexOf(control);
    if (index < 0)
        throw std::invalid_argument("AnchorLayout::place: the control is not registered");
    Entry &entry = m_entries[size_t(index)];
    // The relative rectangle and the size are both taken now, so compute() returns exactly rect
    // for this control. recomputeAll() then moves its children along with it.
    entry.relative = rect.translated(-parentOrigin(entry.parentIndex));
    entry.parentSizeAtRecord = parentSize(entry.parentIndex);
    recomputeAll();
    applyAll();
}

void AnchorLayout::setLocks(QWidget *control, AnchorEdges locks)
{
    const int index = indexOf(control);
    if (index < 0)
        throw std::invalid_argument("AnchorLayout::setLocks: the control is not registered");
    Entry &entry = m_entries[size_t(index)];
    // The rectangle is rebased on the present one with a delta of 0, so nothing moves and there is
    // no need to recompute.
    entry.relative = entry.current.translated(-parentOrigin(entry.parentIndex));
    entry.parentSizeAtRecord = parentSize(entry.parentIndex);
    entry.locks = locks;
}

QRect AnchorLayout::rectOf(const QWidget *control) const
{
    const int index = indexOf(control);
    return index < 0 ? QRect() : m_entries[size_t(index)].current;
}

QRect AnchorLayout::designRectOf(const QWidget *control) const
{
    const int index = indexOf(control);
    return index < 0 ? QRect() : m_entries[size_t(index)].designRect;
}

AnchorEdges AnchorLayout::locksOf(const QWidget *control) const
{
    const int index = indexOf(control);
    return index < 0 ? AnchorEdges() : m_entries[size_t(index)].locks;
}

QWidget *AnchorLayout::anchorParentOf(const QWidget *control) const
{
    const int index = indexOf(control);
    if (index < 0)
        return nullptr;
    const int parent = m_entries[size_t(index)].parentIndex;
    // A parent index of -1 stands for the root.
    return parent < 0 ? m_root.data() : m_entries[size_t(parent)].control.data();
}

void AnchorLayout::relayout()
{
    recomputeAll();
    applyAll();
}

bool AnchorLayout::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Resize && watched == m_root) {
        relayout();
        Q_EMIT rootResized();
    } else if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::LayoutRequest)
               && m_watched.contains(watched)) {
        // A page or frame between a control and the root has been laid out:
        // the controls inside it must be mapped again.
        applyAll();
    }
    // The event is never swallowed; the layout only reacts to it.
    return QObject::eventFilter(watched, event);
}

QSize AnchorLayout::parentSize(int parentIndex) const
{
    // Once the root is gone, the design size stands in as the root's size.
    if (parentIndex < 0 && !m_root)
        return m_designSize;
    // A child reads its parent's current rectangle, which must already be up to date; the
    // parents-first order of m_entries guarantees that.
    return parentIndex < 0 ? m_root->size() : m_entries[size_t(parentIndex)].current.size();
}

QPoint AnchorLayout::parentOrigin(int parentIndex) const
{
    return parentIndex < 0 ? QPoint(0, 0) : m_entries[size_t(parentIndex)].current.topLeft();
}

QRect AnchorLayout::compute(const Entry &entry) const
{
    const QSize now = parentSize(entry.parentIndex);
    int x = entry.relative.x();
    int y = entry.relative.y();
    int width = entry.relative.width();
    int height = entry.relative.height();
    lockAxis(x, width, entry.locks.testFlag(AnchorEdge::Left), entry.locks.testFlag(AnchorEdge::Right),
             now.width() - entry.parentSizeAtRecord.width());
    lockAxis(y, height, entry.locks.testFlag(AnchorEdge::Top), entry.locks.testFlag(AnchorEdge::Bottom),
             now.height() - entry.parentSizeAtRecord.height());
    // The offsets are relative to the parent, so the parent's origin is added to give root
    // coordinates.
    return QRect(parentOrigin(entry.parentIndex) + QPoint(x, y), QSize(width, height));
}

void AnchorLayout::recomputeAll()
{
    for (Entry &entry : m_entries)
        entry.current = compute(entry);
}

void AnchorLayout::applyAll()
{
    // setGeometry() inside apply() can synchronously raise events on a watched ancestor, which
    // call back here. Such a nested call only asks for another round instead of recursing.
    if (m_applying) {
        m_applyAgain = true;
        return;
    }
    m_applying = true;
    // Placing a control may lay out a page inside it, which moves other
    // controls' Qt parents: go round until nothing moved any more (bounded).
    int rounds = 0;
    do {
        m_applyAgain = false;
        for (const Entry &entry : m_entries)
            apply(entry);
    } while (m_applyAgain && ++rounds < 4);
    m_applying = false;
}

void AnchorLayout::apply(const Entry &entry)
{
    QWidget *control = entry.control.data();
    if (!control || !m_root)
        return;
    QWidget *parent = control->parentWidget();
    // The root-coordinate rectangle is shifted by the Qt parent's offset from the root, since
    // setGeometry() works in parent coordinates.
    const QPoint origin = (!parent || parent == m_root) ? QPoint(0, 0) : parent->mapTo(m_root, QPoint(0, 0));
    const QRect local = entry.current.translated(-origin);
    // Unchanged geometry is not set again, which avoids new move and resize events that would ask
    // applyAll() for yet another round.
    if (control->geometry() != local)
        control->setGeometry(local);
}

void AnchorLayout::watchAncestors(QWidget *control)
{
    // Only widgets strictly between the control and the root are watched; the root has its own
    // filter.
    for (QWidget *ancestor = control->parentWidget(); ancestor && ancestor != m_root;
         ancestor = ancestor->parentWidget()) {
        if (m_watched.contains(ancestor))
            continue;
        m_watched.insert(ancestor);
        ancestor->installEventFilter(this);
        // The widget is dropped from the set when it is destroyed, so a later object at the same
        // address cannot match.
        connect(ancestor, &QObject::destroyed, this, [this, ancestor] { m_watched.remove(ancestor); });
    }
}

int AnchorLayout::indexOf(const QWidget *control) const
{
    // An unregistered control gives -1, which every caller treats as unknown.
    return m_index.value(control, -1);
}
