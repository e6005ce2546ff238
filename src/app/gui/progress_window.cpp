/*
 * Implements a bar that keeps a real value and maximum and draws value/maximum over a fixed number
 * of steps, and a tool window holding that bar, a status label and a Cancel button at fixed
 * positions. The file-scope gOpenWindow pointer tracks the shared window. instance() creates and
 * shows it, and both the destructor and a non-spontaneous close clear the pointer, so the next
 * instance() builds a fresh window. Windows from createOwn() are never stored there. Cancel only
 * sets a flag for callers to poll.
 */
#include "app/gui/progress_window.h"

#include "texts/catalogue.h"
#include "texts/gui/reDevuvod_gui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kWindowWidth = 400;
constexpr int kWindowHeight = 64;
// The bar is drawn in steps this fine, so that fractions of a percent show.
constexpr int kBarSteps = 10000;
constexpr int kCancelGap = 20;    // between the Cancel button and the window's right edge
constexpr int kBarButtonGap = 14; // between the bar and the Cancel button

// The shared window, or nullptr. The gOpenWindow == this checks keep an own window's close from
// clearing it.
Dlg_Progress *gOpenWindow = nullptr;

} // namespace

// ---- cProgressBar -----------------------------------------------------------

cProgressBar::cProgressBar(QWidget *parent)
    : QProgressBar(parent)
{
    setTextVisible(false);
    // The maximum starts at 0, so a new bar is busy until setMaximumValue gives a positive
    // maximum.
    showState();
}

void cProgressBar::setMaximumValue(int maximum)
{
    m_maximum = maximum;
    showState();
}

void cProgressBar::setValue(double value)
{
    m_value = value;
    showState();
}

bool cProgressBar::isBusy() const
{
    // A maximum of zero or less, or a NaN or infinite value, gives no usable fraction.
    return m_maximum <= 0 || !std::isfinite(m_value);
}

void cProgressBar::showState()
{
    if (isBusy()) {
        // A 0..0 range makes QProgressBar draw its busy indicator.
        setRange(0, 0);
        return;
    }
    setRange(0, kBarSteps);
    // Value 37.5 with maximum 100 gives 0.375, drawn as step 3750 of 10000. Value 150 clamps to a
    // full bar while Value() still reports 150.
    const double fraction = std::clamp(m_value / m_maximum, 0.0, 1.0);
    QProgressBar::setValue(static_cast<int>(std::lround(fraction * kBarSteps)));
}

// ---- Dlg_Progress -----------------------------------------------------------

Dlg_Progress *Dlg_Progress::instance()
{
    if (!gOpenWindow) {
        gOpenWindow = new Dlg_Progress;
        gOpenWindow->show();
    }
    return gOpenWindow;
}

Dlg_Progress *Dlg_Progress::existing()
{
    return gOpenWindow;
}

Dlg_Progress *Dlg_Progress::createOwn()
{
    auto *window = new Dlg_Progress;
    window->m_own = true;
    window->show();
    return window;
}

Dlg_Progress::Dlg_Progress()
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint)
{
    // Closing deletes the window, and the destructor then clears gOpenWindow if it points here.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(GenericStrings::kProgress());
    setFixedSize(kWindowWidth, kWindowHeight);
    CreateControls();
    reDevuvod::Interface_SetButtonHeight(m_cancel);
}

Dlg_Progress::~Dlg_Progress()
{
    if (gOpenWindow == this)
        gOpenWindow = nullptr;
}

void Dlg_Progress::CreateControls()
{
    m_bar = new cProgressBar(this);
    m_bar->setObjectName(QStringLiteral("ProgressBar1"));
    m_bar->setGeometry(16, 14, 364, 18);

    m_status = new QLabel(QStringLiteral(" "), this);
    m_status->setObjectName(QStringLiteral("ST_Status"));
    m_status->setGeometry(16, 39, 364, 16);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(false);
    QFont small = QApplication::font();
    if (small.pointSizeF() > 0)
        small.setPointSizeF(small.pointSizeF() * 11.0 / 13.0); // the small system font
    m_status->setFont(small);
    QPalette palette = m_status->palette();
    palette.setColor(QPalette::WindowText, QColor(0x4C, 0x4C, 0x4C));
    m_status->setPalette(palette);

    // Out of sight beyond the right edge until ShowCancelButton brings it in.
    m_cancel = new QPushButton(kStandardButtons::kCancelBtn(), this);
    m_cancel->setObjectName(QStringLiteral("PB_Cancel"));
    m_cancel->setGeometry(422, 13, 90, 20);
    // Neither default nor auto-default, so Return never presses Cancel.
    m_cancel->setAutoDefault(false);
    m_cancel->setDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &Dlg_Progress::PB_Cancel_Pressed);
}

void Dlg_Progress::Show()
{
    show();
    raise();
}

void Dlg_Progress::Close()
{
    close();
}

void Dlg_Progress::UpdateStatus(const QString &text, qint64 total, qint64 current)
{
    m_status->setText(text);
    // 25 of 200 gives 12.5. A total of 0 gives NaN, which the bar shows as busy.
    const double percent = total > 0 ? static_cast<double>(current) / static_cast<double>(total) * 100.0
                                     : std::numeric_limits<double>::quiet_NaN();
    m_bar->setValue(percent);
    update();
}

void Dlg_Progress::ShowCancelButton(bool show)
{
    if (show) {
        m_cancel->setVisible(true);
        // With the 400-wide window and a 90-wide button, left is 290 and the bar becomes 290 - 16
        // - 14 = 260 wide.
        const int left = width() - m_cancel->width() - kCancelGap;
        // One pixel above the bar's top, as at creation (13 against 14).
        m_cancel->move(left, m_bar->y() - 1);
        m_bar->resize(left - m_bar->x() - kBarButtonGap, m_bar->height());
        m_bar->update();
    } else {
        m_cancel->setVisible(false);
        m_bar->resize(width() - kCancelGap, m_bar->height());
    }
}

void Dlg_Progress::PB_Cancel_Pressed()
{
    // Only records the press. The window stays open, and the caller stops its task when it polls
    // isCancelled().
    m_cancelled = true;
}

void Dlg_Progress::closeEvent(QCloseEvent *event)
{
    // The window has no close button: the user cannot close it through the
    // window manager either, only the caller can.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    event->accept();
    // The window is about to be deleted, so instance() must not hand it out again.
    if (gOpenWindow == this)
        gOpenWindow = nullptr;
}

void Dlg_Progress::keyPressEvent(QKeyEvent *event)
{
    // Escape presses the Cancel button, as in a dialog, while it is not hidden.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !m_cancel->isHidden()) {
        m_cancel->click();
        return;
    }
    // Other keys go on to QWidget's default handling.
    QWidget::keyPressEvent(event);
}
