#pragma once

// DesktopCanvas: a drawing area. It shows its Backdrop picture at its
// top-left corner (at the picture's own size) and then raises Paint, whose
// handler draws over it. It never takes the keyboard focus. A transparent
// canvas shows its parent where nothing is drawn; an opaque one fills itself
// with the window background first.
//
// cColoredCountLabel: the count badge, a canvas that draws one count as bold
// text on a rounded rectangle of its back colour.

#include <QColor>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <functional>


class DesktopCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DesktopCanvas(QWidget *parent = nullptr);

    QPixmap Backdrop() const { return m_backdrop; }
    void setBackdrop(const QPixmap &picture);

    bool Transparent() const { return !autoFillBackground(); }
    void setTransparent(bool transparent) { setAutoFillBackground(!transparent); }

    // The mouse-down event: the position in the canvas; true when the
    // handler took the click.
    std::function<bool(int x, int y)> MouseDown;

Q_SIGNALS:
    // Raised on every repaint, after the backdrop is drawn; areas are the
    // parts to redraw.
    void Paint(QPainter *graphics, const QRegion &areas);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPixmap m_backdrop;
};

class cColoredCountLabel : public DesktopCanvas {
    Q_OBJECT
public:
    // The colours drawn while a colour is 0 (not set).
    static constexpr QRgb kDefaultBackColor = 0x3E3E3E;
    static constexpr QRgb kDefaultTextColor = 0xFFFFFF;

    explicit cColoredCountLabel(QWidget *parent = nullptr);

    // Colours as 0xRRGGBB; 0 stands for "not set". Each set repaints.
    QRgb BackColor() const { return cBackColor; }
    void setBackColor(QRgb color);
    QRgb TextColor() const { return cTextColor; }
    void setTextColor(QRgb color);
    QString FormattedCount() const { return cCountStr; }
    void setFormattedCount(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRgb cBackColor = 0;
    QString cCountStr = QStringLiteral("0");
    QRgb cDefaultBackColor = kDefaultBackColor;
    QRgb cTextColor = 0;
    QRgb cDefaultTextColor = kDefaultTextColor;
};
