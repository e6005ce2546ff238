#pragma once

// Pieces shared by the about, version-history, licence and review windows:
// the application icon header, the version label and the progress wheel.

#include <QColor>
#include <QString>
#include <QTimer>
#include <QWidget>

class QPainter;
class QLabel;

namespace info {

// The application icon header: the application icon (or the default icon
// when it has none) drawn once, stretched over the whole canvas.
void paintAppIconHeader(QPainter &graphics, const QSize &canvasSize);

// The version label: the application's version text and " 64bit".
QString versionLabelText();

// A plain-text label of the windows' fixed style: colour, font face and
// size in design pixels (0: the face's standard size), bold.
QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text, QColor color, const char *face,
                  int size, bool bold);

} // namespace info

// A small spinning wheel: activity of unknown length. It turns while it is
// visible.
class ProgressWheel : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWheel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer m_timer;
    int m_step = 0;
};
