#pragma once

// The progress window: a small window with a status line, a progress bar and
// a Cancel button brought in on request, shown while a caller works through a
// long task on the main thread. The window holds no task logic: its caller
// shows it, writes the status text, sets the bar's maximum and value, lets
// the event loop run between steps, polls isCancelled() and closes it.
//
// There is one shared progress window: callers reach it through
// Dlg_Progress::instance(). A job that may run beside others (a print) has a
// window of its own instead (Dlg_Progress::createOwn()), which the shared
// window's callers never see or close. Main thread only.

#include <QProgressBar>
#include <QWidget>

class QCloseEvent;
class QKeyEvent;
class QLabel;
class QPushButton;

// A progress bar whose value is a real number that may lie beyond the bar's
// maximum, kept as given; the bar draws it clamped to its range. A maximum
// of 0 or less, or a value that is not a number, shows a busy bar. Callers
// use MaximumValue and Value, never QProgressBar's own range and value.
class cProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit cProgressBar(QWidget *parent = nullptr);

    int MaximumValue() const { return m_maximum; }
    void setMaximumValue(int maximum);
    double Value() const { return m_value; }
    void setValue(double value);
    // True while the bar shows a busy indicator instead of a fill.
    bool isBusy() const;

private:
    void showState();

    int m_maximum = 0;
    double m_value = 0.0;
};

class Dlg_Progress : public QWidget {
    Q_OBJECT
public:
    // The progress window that is open, or a new one, which shows itself.
    // Once a window is closed the next call makes a fresh one (isCancelled()
    // false again).
    static Dlg_Progress *instance();
    // The progress window that is open, or nullptr (never makes one).
    static Dlg_Progress *existing();
    // A new progress window of the caller's own, shown at once: instance()
    // and existing() never give it. Its caller closes it (Close()) when its
    // job ends.
    static Dlg_Progress *createOwn();
    // Whether the window is one of a caller's own (createOwn()).
    bool isOwn() const { return m_own; }

    cProgressBar *ProgressBar1() const { return m_bar; }
    // The status line; it shows its text as plain text.
    QLabel *ST_Status() const { return m_status; }
    QPushButton *PB_Cancel() const { return m_cancel; }

    // True once the user has pressed Cancel; nothing sets it back.
    bool isCancelled() const { return m_cancelled; }

    // Shows the window (not modal) and brings it to the front.
    void Show();
    // Closes the window; it is destroyed and instance() forgets it.
    void Close();

    // Writes text into the status line and sets the bar's value to current
    // as a percentage of total (the caller sets the maximum to 100), not
    // clamped: 150 of 100 gives 150. A total of 0 or less has no percentage:
    // the bar then shows a busy indicator. The window repaints at the next
    // turn of the event loop.
    void UpdateStatus(const QString &text, qint64 total, qint64 current);

    // Brings the Cancel button into the window at the right of the bar and
    // narrows the bar to make room, or hides the button and widens the bar.
    // The window's size never changes.
    void ShowCancelButton(bool show);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Dlg_Progress();
    ~Dlg_Progress() override;

    void CreateControls();
    void PB_Cancel_Pressed();

    cProgressBar *m_bar = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_cancelled = false;
    bool m_own = false;
};
