#pragma once

// cLinearChart: a canvas that stands for one horizontal bar cut into
// coloured segments, one per entry whose amount is positive. Each entry has
// a label, an amount (segment widths are proportional to it), an amount
// text, an amount value, a record number and a colour, held in parallel
// lists by entry index. The bar is drawn from the last entry at the left to
// entry 0 at the right (linear_chart_picture.h), which also records the
// segment boundaries here.
//
// Hovering a segment shows its entry's label and amount text: in a small
// popover below the bar (UseToolTips false) or through the Change signal to
// the owner (UseToolTips true). Releasing the mouse button reports the
// hovered entry's record and colour through Click.
//
// No window of the program places the canvas yet; it is made to show a
// breakdown of figures in one bar (for example the results of a list by
// class) wherever a window needs one.

#include "widgets/desktop_canvas.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

class QLabel;

// The hover popover: the entry's label above its amount text, right
// aligned, on a small panel whose arrow points up at the hovered segment.
class cLinearChartPopover : public QWidget {
    Q_OBJECT
public:
    static constexpr int kContentHeight = 45;
    static constexpr int kArrowHeight = 8;

    // Content width w: the label's width in Helvetica 13 plus 20, at least
    // 100.
    static int contentWidth(int labelWidth);

    cLinearChartPopover(const QString &label, const QString &amountText, double amount, int width);

    QLabel *nameField() const { return m_name; }
    QLabel *amountField() const { return m_amount; }
    // The amount line's colour: blue above 0, red below, dark grey otherwise.
    static QColor amountColor(double amount);

    // Shows the popover with its arrow's tip at the global point.
    void showAt(QPoint arrowTip);
    // Closes it as the user's dismissal would.
    void performClose();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_name;
    QLabel *m_amount;
    int m_arrowX = 0;
};

class cLinearChart : public DesktopCanvas {
    Q_OBJECT
public:
    explicit cLinearChart(QWidget *parent = nullptr);
    ~cLinearChart() override;

    // Segment boundaries in points (scale 1), left to right: the left edge
    // of every drawn segment, then the canvas width.
    QList<qint64> Segments;
    // The entry index of each drawn segment, left to right (one fewer than
    // Segments): what the hover and the click report.
    QList<qint64> SegmentEntries;
    qint64 CurrentSegment = 0;      // position of the hovered segment
    QStringList Labels;
    QList<double> Amounts;
    QPointer<cLinearChartPopover> pw; // the hover popover while one is held
    QStringList DisplayAmounts;
    QList<double> RawAmounts;
    bool UseToolTips = false;
    QList<qint64> Records;
    qint64 CurrentSegmentIndex = 0; // entry index of the hovered segment
    QList<QColor> Colors;
    // "record;colour" per entry, built by Init.
    QStringList RecordColor;

    // Empties Records, Amounts, RawAmounts, DisplayAmounts, Labels, Segments
    // and SegmentEntries and puts CurrentSegment back to 0; colours, record
    // colours and the mode stay.
    void Reset();
    // Rebuilds RecordColor from Records and Colors, entry by entry.
    void Init();
    // The colour paired with the record by Init; black when none is.
    QColor GetRecordColor(qint64 record);

    // The hover at x (points of the canvas): finds the segment under the
    // pointer and shows its entry's details (popover or Change).
    void Event_MouseMove(int x, int y);
    void Event_MouseExit();
    void Event_Closing();
    void Event_Opening();
    bool Event_MouseDown(int x, int y);
    void Event_MouseUp(int x, int y);

    // Where the popover of the segment at position c points: the piece of a
    // rectangle of the canvas's width whose left edge is
    // Segments(c) + Segments(c + 1) - width + 1 that lies inside the canvas,
    // whose middle is the segment's middle plus half a point.
    static QRect anchorRect(qint64 left, qint64 right, int width);

Q_SIGNALS:
    void Change(const QString &label, const QString &amountText, double amount);
    void Click(qint64 record, const QColor &segmentColor);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool hasDetails(qint64 index) const;
    void closePopover();
    void showPopover(qint64 position, qint64 entry);
    bool m_opened = false;
};
