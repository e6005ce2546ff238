#pragma once

// The widget half of the shared toolbox: the one alert of the program, text
// measuring and cropping, screens and the front process, Select All. Every
// function runs on the main thread and catches nothing.

#include <QList>
#include <QRect>
#include <QString>

#include <functional>

class QAction;
class QFontMetricsF;
class QPainter;
class QWidget;

namespace reDevuvod {

// ---- Alerts ---------------------------------------------------------------

// Icon codes of an alert; any other value shows no icon.
enum AlertIcon { kAlertNote = 0, kAlertCaution = 1, kAlertStop = 2, kAlertQuestion = 3 };

// Result codes of an alert.
enum AlertResult { kAlertCancel = 0, kAlertAction = 1, kAlertAlternate = 2 };

// One alert as the caller describes it. Every text is shown as plain text.
// In a button caption "&" marks the keyboard mnemonic (Alt + the next
// letter) and shows no "&"; "&&" shows one "&".
struct AlertRequest {
    int icon = kAlertNote;
    QString title;
    QString message;
    QString explanation;
    QString actionCaption;
    QString cancelCaption;
    QString alternateCaption;
    bool showCancel = false;
    bool showAlternate = false;
    // The window the alert is about, none for an alert of the program as a
    // whole. It places the box and nothing else.
    QWidget *window = nullptr;
};

// Shows the alert and waits for the user: returns 1 for the action button, 2
// for the alternate button, 0 for the cancel button or any other way out.
using AlertPresenter = std::function<int(const AlertRequest &)>;

// Replaces the presenter of every alert (tests answer without a dialog); an
// empty function restores the default one.
void setAlertPresenter(AlertPresenter presenter);

// The default presenter: an application-modal QMessageBox. The action button
// is the default button; cancel and alternate buttons exist only when shown.
// The box stands centred over the request's window, kept on the usable area
// of that window's screen; without a window, in the middle of the screen. It
// never grows past the usable area of its screen: longer texts scroll, the
// buttons stay in view. Its texts can be selected and copied.
int presentAlertBox(const AlertRequest &request);

// The program's alert. The parent window (or the window it lies in) places
// the box and nothing else: the box is no child of it and is always
// application-modal. With beep set, the system beep sounds once just before
// the box is shown.
int Interface_ShowAlert(int icon, const QString &title, const QString &message, const QString &explanation,
                        const QString &actionCaption, const QString &cancelCaption,
                        const QString &alternateCaption, bool showCancel, bool showAlternate,
                        QWidget *parentWindow, bool beep);

// ---- Text measuring and cropping ------------------------------------------

// Width in pixels of the text in the font family, point size (0 or less: the
// application font's size; an empty family: the application font's family)
// and weight, truncated toward zero. The empty text measures 0.
int Graph_GetTextSizeinPixels(const QString &text, const QString &fontName, int fontSize, bool bold);

// The text shortened so that it fits the width with 5 pixels kept free at the
// right: the longest beginning (counted in characters, never splitting one)
// narrower than width - 5 is found, from the whole text down; the whole text
// comes back unchanged, a shorter beginning loses its last character to "…".
// When only the empty beginning fits the result is "…" alone; when nothing
// fits (width 5 or less) it is the empty text.
QString Graph_PrintCropText(const QFontMetricsF &metrics, const QString &text, int width);

// The same with the painter's current font on its device.
QString Graph_PrintCropText(QPainter &graphics, const QString &text, int width);

// ---- Screens and the front process ----------------------------------------

// One screen in global pixel coordinates: the whole screen and the part that
// windows may use (without panels and docks).
struct ScreenArea {
    QRect geometry;
    QRect available;
};

// The screens of the desktop, the primary screen first.
QList<ScreenArea> screenAreas();

// True when the point lies on the screen: from the usable area's left and
// top edges up to the screen's own left and top edges plus the usable width
// and height (excluded).
bool Screen_Contains(const ScreenArea &screen, int x, int y);

// Index of the first screen the point lies on, 0 when it lies on none.
int Screen_Which(int x, int y, const QList<ScreenArea> &screens);
int Screen_Which(int x, int y);

// Moves a remembered window position onto the usable area of its screen: x
// and y are raised to that screen's usable left and top edges where they are
// smaller (never lowered). Returns true when the corrected point lies on a
// screen. Without any screen the point is left as it is and false returned.
bool Screen_ValidCoordinates(int &x, int &y, const QList<ScreenArea> &screens);
bool Screen_ValidCoordinates(int &x, int &y);

// Brings the application to the front: raises and activates its active
// window, or else its first visible top-level window. The desktop has no
// front process, only an active window, so that window stands for the
// process; the name is kept for its callers. Some Wayland compositors refuse
// activation requests, and the application then stays where it was.
void Application_SetToFrontmost_Mac();

// ---- Select All and button set-up -----------------------------------------

// Selects everything in the control, or in the control that holds it (the
// viewport of a text area or list, the line edit of a combo box): all the
// text of a line edit, text edit or editable combo box; every row of a list
// that allows several selected rows. Anything else, or none, is left as it is.
void Interface_Control_SelectAll(QWidget *control);

// Enables the window's Select All item (the QAction named
// "EditSelectAllMenu" in the control's window, or in the active window when
// no control is given) when Select All applies to the control: its text is
// not empty, or the list allows several selected rows and has a row.
// Disables it otherwise.
void Interface_Control_SelectAll_Enable(QWidget *control);

// The same on the given item.
void Interface_Control_SelectAll_Enable(QWidget *control, QAction *selectAllItem);

// The common set-up of push buttons and segmented buttons when a dialog
// opens. Qt's styles already give buttons their platform height, so this
// leaves the control unchanged.
void Interface_SetButtonHeight(QWidget *control);

} // namespace reDevuvod
