/*
 * Handles the segmented bar canvas's hover and click, and its popover. Qt mouse and show events
 * are routed to the Event_ methods. A move finds which span between consecutive Segments
 * boundaries holds the pointer and maps that position through SegmentEntries to an entry index.
 * The entry's label and amount are then shown by emitting Change or in a cLinearChartPopover below
 * the canvas. Nothing is shown until the drawing code has filled the boundaries.
 */
#include "charts/linear_chart.h"

#include "app/core/failures.h"
#include "texts/gui/reDevuvod_gui.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRegion>

#include <algorithm>

namespace {

// Uses Helvetica where installed and any sans-serif face otherwise, sized in pixels rather than
// points.
QFont helvetica(int size)
{
    QFont font(QStringLiteral("Helvetica"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(size);
    return font;
}

// A right-aligned plain-text line owned by the popover, with 6 points of inner margin on each
// side; plain text keeps a label from being read as markup.
QLabel *popoverField(QWidget *parent, const QString &text, int size, const QColor &color)
{
    auto *field = new QLabel(text, parent);
    field->setTextFormat(Qt::PlainText);
    field->setFont(helvetica(size));
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setContentsMargins(6, 0, 6, 0);
    QPalette palette = field->palette();
    palette.setColor(QPalette::WindowText, color);
    field->setPalette(palette);
    return field;
}

constexpr QRgb kPopoverBack = 0xF6F6F6;
constexpr QRgb kPopoverEdge = 0xB4B4B4;

} // namespace

// ---- cLinearChartPopover -----------------------------------------------------------

int cLinearChartPopover::contentWidth(int labelWidth)
{
    // Example: a label 60 points wide gives 100, and one 120 wide gives 140.
    return labelWidth < 80 ? 100 : labelWidth + 20;
}

QColor cLinearChartPopover::amountColor(double amount)
{
    if (amount > 0)
        return QColor(0, 0, 255);
    if (amount < 0)
        return QColor(255, 0, 0);
    return QColor(85, 85, 85); // one-third white
}

cLinearChartPopover::cLinearChartPopover(const QString &label, const QString &amountText, double amount, int width)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
{
    // The popover shows over other windows without taking focus. It deletes itself when closed,
    // which empties the chart's guarded pointer.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("cLinearChartPopover"));
    setFixedSize(width, kContentHeight + kArrowHeight);
    // Name line above the amount line, both across the whole width.
    m_name = popoverField(this, label, 13, Qt::black);
    m_name->setObjectName(QStringLiteral("NameField"));
    m_name->setGeometry(0, kArrowHeight + 6, width, 20);
    m_amount = popoverField(this, amountText, 11, amountColor(amount));
    m_amount->setObjectName(QStringLiteral("AmountField"));
    m_amount->setGeometry(0, kArrowHeight + 25, width, 20);
}

void cLinearChartPopover::showAt(QPoint arrowTip)
{
    // The body is centred under the arrow; the arrow stays on the body.
    const int left = arrowTip.x() - width() / 2;
    // Because the body is centred on the tip, the arrow sits at half the width, for example 50 on
    // a 100-point popover; the clamp keeps it at least 10 points from either edge.
    m_arrowX = std::clamp(arrowTip.x() - left, kArrowHeight + 2, width() - kArrowHeight - 2);
    // The mask is the body below the arrow band plus the triangle, so the corners beside the arrow
    // stay see-through.
    QRegion shape(0, kArrowHeight, width(), kContentHeight);
    shape += QRegion(QPolygon({QPoint(m_arrowX - kArrowHeight, kArrowHeight + 1), QPoint(m_arrowX, 0),
                               QPoint(m_arrowX + kArrowHeight, kArrowHeight + 1)}));
    setMask(shape);
    move(left, arrowTip.y());
    show();
}

void cLinearChartPopover::performClose()
{
    close();
}

void cLinearChartPopover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgb(kPopoverBack));
    painter.setPen(QColor::fromRgb(kPopoverEdge));
    painter.drawRect(QRect(0, kArrowHeight, width() - 1, kContentHeight - 1));
    // The border's top edge between the arrow's feet is painted over in the back colour so the
    // arrow opens into the body, and then the arrow's two sides are drawn.
    painter.setPen(QColor::fromRgb(kPopoverBack));
    painter.drawLine(m_arrowX - kArrowHeight + 1, kArrowHeight, m_arrowX + kArrowHeight - 1, kArrowHeight);
    painter.setPen(QColor::fromRgb(kPopoverEdge));
    painter.drawLine(m_arrowX - kArrowHeight, kArrowHeight, m_arrowX, 0);
    painter.drawLine(m_arrowX, 0, m_arrowX + kArrowHeight, kArrowHeight);
}

// ---- cLinearChart ------------------------------------------------------------------

cLinearChart::cLinearChart(QWidget *parent) : DesktopCanvas(parent)
{
    setMouseTracking(true);
}

// The guarded pointer is null once the popover has closed and deleted itself, so only a popover
// still open is scheduled for deletion.
cLinearChart::~cLinearChart()
{
    // The popover is a window of its own: it goes with the canvas.
    if (pw)
        pw->deleteLater();
}

void cLinearChart::Reset()
{
    Records.clear();
    Amounts.clear();
    RawAmounts.clear();
    DisplayAmounts.clear();
    Labels.clear();
    Segments.clear();
    SegmentEntries.clear();
    CurrentSegment = 0;
}

void cLinearChart::Init()
{
    catchAndLog(QStringLiteral("[cLinearChart] Init (method)"), CatchKinds::Common, [&] {
        // Rebuilt at every drawing: one pair per entry, never more.
        RecordColor.clear();
        // A missing colour stops the loop with a logged failure, leaving RecordColor with only the
        // pairs built before it.
        for (qsizetype i = 0; i < Records.size(); ++i) {
            if (i >= Colors.size())
                throw OutOfBoundsException(QStringLiteral("An entry has no colour."));
            RecordColor.append(QString::number(Records.at(i)) + u';' + QString::number(Colors.at(i).rgba()));
        }
    });
}

QColor cLinearChart::GetRecordColor(qint64 record)
{
    return catchAndLog(
        QStringLiteral("[cLinearChart] GetRecordColor (method)"), CatchKinds::Common,
        [&] {
            // A linear search in which the first match wins: with a record listed twice, the
            // earlier entry's colour is returned. A pair whose number part fails to parse is
            // passed over.
            for (const QString &pair : std::as_const(RecordColor)) {
                const qsizetype semicolon = pair.indexOf(u';');
                if (semicolon < 0)
                    continue;
                bool ok = false;
                if (pair.left(semicolon).toLongLong(&ok) == record && ok)
                    return QColor::fromRgba(QRgb(pair.mid(semicolon + 1).toUInt()));
            }
            return QColor(Qt::black);
        },
        QColor(Qt::black));
}

bool cLinearChart::hasDetails(qint64 index) const
{
    return index >= 0 && index < Labels.size() && index < DisplayAmounts.size() && index < RawAmounts.size();
}

QRect cLinearChart::anchorRect(qint64 left, qint64 right, int width)
{
    // Example: left 40 and right 100 on a canvas 200 wide give x -59, clipped to the range 0 to
    // 141, whose middle, 70, is the segment's middle.
    const qint64 x = left + right - width + 1;
    const qint64 from = std::max<qint64>(0, x);
    const qint64 to = std::min<qint64>(width, x + width);
    return QRect(int(from), 0, int(std::max<qint64>(0, to - from)), 0);
}

void cLinearChart::closePopover()
{
    // Closing deletes the popover. The pointer is cleared at once so a new popover can be built on
    // the next hover.
    if (pw)
        pw->performClose();
    pw = nullptr;
}

void cLinearChart::showPopover(qint64 position, qint64 entry)
{
    const int labelWidth = reDevuvod::Graph_GetTextSizeinPixels(Labels.at(entry), QStringLiteral("Helvetica"), 13, false);
    pw = new cLinearChartPopover(Labels.at(entry), DisplayAmounts.at(entry), RawAmounts.at(entry),
                                 cLinearChartPopover::contentWidth(labelWidth));
    const QRect anchor = anchorRect(Segments.at(position), Segments.at(position + 1), width());
    // The arrow points at the middle of the anchor on the canvas's bottom edge.
    pw->showAt(mapToGlobal(QPoint(anchor.left() + anchor.width() / 2, height())));
}

void cLinearChart::Event_MouseMove(int x, int)
{
    catchAndLog(QStringLiteral("[cLinearChart] MouseMove (event)"), CatchKinds::Common, [&] {
        if (Segments.isEmpty() || Amounts.isEmpty() || RawAmounts.isEmpty() || DisplayAmounts.isEmpty()
            || Labels.isEmpty())
            return;
        const qint64 last = Segments.size() - 1;
        for (qint64 p = 0; p < last; ++p) {
            // Bounds are strict. With Segments 0, 50, 200, x 30 finds position 0 and x 120
            // position 1, while x exactly 50 matches nothing and the previous segment stays
            // current.
            if (Segments.at(p) < x && x < Segments.at(p + 1)) {
                if (p != CurrentSegment) {
                    CurrentSegment = p;
                    // On a change of segment the previous entry's details are withdrawn: tooltip
                    // mode emits an empty Change, and popover mode closes the popover so a new one
                    // is built for this segment.
                    if (UseToolTips) {
                        if (hasDetails(CurrentSegmentIndex))
                            Q_EMIT Change(QString(), QString(), 0);
                    } else {
                        closePopover();
                    }
                }
                break;
            }
        }
        // No segment drawn, or a position left over from other data: there
        // is nothing to show.
        if (CurrentSegment < 0 || CurrentSegment >= SegmentEntries.size() || CurrentSegment + 1 > last)
            return;
        // The position maps to an entry through SegmentEntries, because the bar runs from the last
        // entry at the left and skips entries with no positive amount.
        const qint64 entry = SegmentEntries.at(CurrentSegment);
        CurrentSegmentIndex = entry;
        if (!hasDetails(entry))
            return;
        // In tooltip mode, Change is emitted on every move, even within the same segment.
        if (UseToolTips) {
            Q_EMIT Change(Labels.at(entry), DisplayAmounts.at(entry), RawAmounts.at(entry));
            return;
        }
        // A popover already held is left alone, so moving within one segment does not rebuild it.
        if (!pw)
            showPopover(CurrentSegment, entry);
    });
}

void cLinearChart::Event_MouseExit()
{
    catchAndLog(QStringLiteral("[cLinearChart] MouseExit (event)"), CatchKinds::Common, [&] {
        // Leaving the canvas clears whatever the hover showed, in whichever mode is active.
        if (!UseToolTips)
            closePopover();
        else if (hasDetails(CurrentSegmentIndex))
            Q_EMIT Change(QString(), QString(), 0);
    });
}

void cLinearChart::Event_Closing()
{
    catchAndLog(QStringLiteral("[cLinearChart] Close (event)"), CatchKinds::Common, [&] {
        if (!UseToolTips)
            closePopover();
        else if (hasDetails(CurrentSegmentIndex))
            Q_EMIT Change(QString(), QString(), 0);
    });
}

void cLinearChart::Event_Opening()
{
}

// Every press is accepted, so the canvas, not its parent, receives the matching release.
bool cLinearChart::Event_MouseDown(int, int)
{
    return true;
}

void cLinearChart::Event_MouseUp(int, int)
{
    catchAndLog(QStringLiteral("[cLinearChart] MouseUp (event)"), CatchKinds::Common, [&] {
        // The entry reported is the one last hovered, not a new lookup at the release point.
        // Before any hover it is entry 0.
        const qint64 entry = CurrentSegmentIndex;
        if (entry >= 0 && entry < Records.size() && entry < Colors.size())
            Q_EMIT Click(Records.at(entry), Colors.at(entry));
    });
}

void cLinearChart::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    Event_MouseMove(at.x(), at.y());
    DesktopCanvas::mouseMoveEvent(event);
}

void cLinearChart::leaveEvent(QEvent *event)
{
    Event_MouseExit();
    DesktopCanvas::leaveEvent(event);
}

void cLinearChart::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (Event_MouseDown(at.x(), at.y()))
        event->accept();
    else
        DesktopCanvas::mousePressEvent(event);
}

void cLinearChart::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    Event_MouseUp(at.x(), at.y());
    event->accept();
}

void cLinearChart::showEvent(QShowEvent *event)
{
    // Event_Opening runs only on the first show, not each time the canvas reappears.
    if (!m_opened) {
        m_opened = true;
        Event_Opening();
    }
    DesktopCanvas::showEvent(event);
}

void cLinearChart::hideEvent(QHideEvent *event)
{
    // The window closing (or the canvas going out of sight) ends the hover.
    Event_Closing();
    DesktopCanvas::hideEvent(event);
}
