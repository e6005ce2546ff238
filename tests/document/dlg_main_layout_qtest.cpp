// The document window as a container: every control with its name, class,
// parent and page, design rectangle, locks, keyboard place and initial
// values; the order of creation; the accessors; resizing by the locks and
// the split bar; the instructions label; the drop zone and the item count;
// the bridges and the toolbar; closing with workers running.
//
// The design table below is written down separately from the window's code,
// so that a control placed or locked differently shows up here.

#include "app/core/failures.h"
#include "app/gui/named_pictures.h"
#include "widgets/desktop_canvas.h"
#include "widgets/design_font.h"
#include "document/dlg_main.h"
#include "widgets/graffiti_html_label.h"
#include "widgets/list_box.h"
#include "document/toolbar_main.h"
#include "widgets/window_splitter.h"
#include "loading/load_file.h"
#include "loading/load_file_interface.h"
#include "lookup/lookup_handler.h"
#include "lookup/lookup_interface.h"
#include "smtp/verifier_handler.h"
#include "smtp/verifier_interface.h"
#include "texts/gui/email_field.h"
#include "support/tool_tips.h"
#include "texts/gui/reDevuvod_gui.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <functional>
#include <memory>

namespace {

// Checks the document window, Dlg_Main, against designTable, a hand-written list of its 65 objects
// giving each one's kind, parent, page, rectangle, locks, tab index and visibility. The window
// under test is a ProbeWindow, which logs what reaches some of its handlers. Helpers turn kind
// names into class checks, size the content area net of the chrome, and apply the lock rule by
// hand, so rectangles after a resize are computed apart from the window's anchor code. Each test
// slot starts from a new window built in init and deleted in cleanup. L, T, R and B are short
// forms of the four anchor edges used by the table.
constexpr AnchorEdges L = AnchorEdge::Left;
constexpr AnchorEdges T = AnchorEdge::Top;
constexpr AnchorEdges R = AnchorEdge::Right;
constexpr AnchorEdges B = AnchorEdge::Bottom;

// One object of the window as the design gives it. Bridges and timers have
// no parent, rectangle or locks.
struct Design {
    // Name under which the window registers the object; controlNamed and the typed accessors look
    // it up by this name.
    const char *name;
    // Key into isOfKind's map; a key the map lacks makes the class check fail.
    const char *kind;
    const char *parent; // "window", a panel's name, "CV_Progress", or "" for none
    // Index of the tab or stacked page that holds the control inside its panel, or -1 when it is a
    // direct child of its parent or has no parent.
    int page;
    // Given in content-area coordinates even for controls on a panel page, as designRectOf and
    // rectOf report them; empty for bridges, timers and the toolbar.
    QRect rect;
    // Edges the control keeps its distance to when its anchor parent resizes; followLocks shows
    // how the flags stretch or move a rectangle.
    AnchorEdges locks;
    // Expected TabIndex property; -1 means the tests do not check it.
    int tab;
    // Whether the control is visible to its parent right after construction; ToolbarSeparator is
    // the one row the tests treat as shown anyway.
    bool visible;
};

// Returns the design rows in creation order; the creation test depends on both this order and the
// count of 65, so a new row needs the count and the window changed with it.
const QList<Design> &designTable()
{
    // A function-local static, built on the first call and then shared by every slot.
    static const QList<Design> table = {
        // First group.
        {"VerifierInterface", "verifierBridge", "", -1, {}, {}, -1, true},
        {"LookupInterface", "lookupBridge", "", -1, {}, {}, -1, true},
        {"TabPanel1", "tabPanel", "window", -1, {-5, 492, 630, 182}, L | R | B, 2, true},
        {"ED_Log", "textArea", "TabPanel1", 2, {20, 542, 580, 124}, L | R | B, 0, true},
        {"StaticText2", "label", "TabPanel1", 0, {40, 628, 120, 18}, L | B, -1, true},
        {"ST_Tested", "label", "TabPanel1", 0, {43, 652, 120, 18}, L | B, -1, true},
        {"StaticText3", "label", "TabPanel1", 0, {340, 628, 120, 18}, L | B, -1, true},
        {"ST_Retries", "label", "TabPanel1", 0, {344, 652, 120, 18}, L | B, -1, true},
        {"ST_Current", "label", "TabPanel1", 0, {194, 652, 120, 18}, L | B, -1, true},
        {"StaticText5", "label", "TabPanel1", 0, {190, 628, 120, 18}, L | B, -1, true},
        {"RB_MailServerResponse", "radio", "TabPanel1", 1, {20, 534, 170, 20}, L | T, 8, true},
        {"RB_DNSServerResponse", "radio", "TabPanel1", 1, {200, 534, 210, 20}, L | T, 9, true},
        {"ED_ServerResponse", "textArea", "TabPanel1", 1, {20, 569, 580, 97}, L | R | B, 10, true},
        {"Canvas4", "canvas", "TabPanel1", 0, {20, 628, 16, 16}, L | B, -1, true},
        {"Canvas5", "canvas", "TabPanel1", 0, {170, 628, 16, 16}, L | B, -1, true},
        {"Canvas6", "canvas", "TabPanel1", 0, {320, 628, 16, 16}, L | B, -1, true},
        {"Separator9", "separator", "TabPanel1", 0, {26, 647, 2, 16}, L | B, -1, true},
        {"Separator10", "separator", "TabPanel1", 0, {27, 662, 13, 1}, L | B, -1, true},
        {"Separator11", "separator", "TabPanel1", 0, {177, 647, 2, 16}, L | B, -1, true},
        {"Separator12", "separator", "TabPanel1", 0, {178, 662, 13, 1}, L | B, -1, true},
        {"Separator13", "separator", "TabPanel1", 0, {327, 647, 2, 16}, L | B, -1, true},
        {"Separator14", "separator", "TabPanel1", 0, {328, 662, 13, 1}, L | B, -1, true},
        {"LB_Results", "listBox", "TabPanel1", 0, {20, 532, 361, 88}, L | T | B, 20, true},
        {"Canvas1", "canvas", "TabPanel1", 0, {389, 551, 20, 10}, L | T, -1, true},
        {"Canvas2", "canvas", "TabPanel1", 0, {389, 566, 20, 10}, L | T, -1, true},
        {"Canvas3", "canvas", "TabPanel1", 0, {389, 581, 20, 10}, L | T, -1, true},
        {"StaticText6", "label", "TabPanel1", 0, {414, 546, 80, 20}, L | T, -1, true},
        {"Canvas7", "canvas", "TabPanel1", 0, {389, 596, 20, 10}, L | T, -1, true},
        {"StaticText7", "label", "TabPanel1", 0, {414, 561, 80, 20}, L | T, -1, true},
        {"StaticText8", "label", "TabPanel1", 0, {414, 576, 80, 20}, L | T, -1, true},
        // Second group.
        {"StaticText9", "label", "TabPanel1", 0, {414, 591, 80, 20}, L | T, 28, true},
        {"Canvas_Chart", "canvas", "TabPanel1", 0, {484, 517, 140, 150}, L | T | R | B, 7, true},
        {"ST_Status", "label", "window", -1, {45, 677, 401, 20}, L | B, 3, true},
        {"StatusIcon", "canvas", "window", -1, {430, -148, 16, 16}, T | R, 4, true},
        {"LB_Queue", "queue", "window", -1, {20, 278, 580, 202}, L | T | R | B, 11, true},
        {"Timer1", "timer", "", -1, {}, {}, -1, true},
        {"VerifierTimeout", "timer", "", -1, {}, {}, -1, true},
        {"CV_ConnectionStatus", "canvas", "window", -1, {20, 682, 22, 11}, L | B, 14, true},
        {"WindowSplitter1", "splitter", "window", -1, {0, 484, 620, 10}, L | R | B, 16, true},
        {"ToolbarMain", "toolbar", "", -1, {}, {}, -1, true},
        {"ToolbarSeparator", "separator", "window", -1, {1156, -36, 40, 21}, L | T, 20, false},
        {"LoadFileInterface", "loadBridge", "", -1, {}, {}, -1, true},
        {"Separator1", "separator", "window", -1, {15, 193, 590, 4}, L | T, 32, true},
        {"PagePanel_Input", "pagePanel", "window", -1, {0, 135, 621, 60}, L | T, 33, true},
        {"GL_Instructions", "htmlLabel", "PagePanel_Input", 0, {15, 138, 590, 54}, L | T | R, 0, true},
        {"ED_EmailAddress", "emailField", "PagePanel_Input", 1, {20, 156, 374, 22}, L | T | R, 1, true},
        {"PushButton1", "button", "PagePanel_Input", 1, {511, 156, 90, 20}, L | T, 2, true},
        {"PushButton2", "button", "PagePanel_Input", 1, {414, 156, 90, 20}, L | T, 3, true},
        {"ST_SingleResult", "label", "PagePanel_Input", 1, {24, 135, 577, 20}, T | R, 4, true},
        {"PagePanel_Results", "pagePanel", "window", -1, {0, 196, 620, 70}, L | T, 34, true},
        {"Label_Valid2", "label", "PagePanel_Results", 0, {290, 208, 132, 20}, L | T, 0, true},
        {"Label_Valid1", "label", "PagePanel_Results", 0, {494, 208, 132, 20}, L | T, 1, true},
        {"Label_Valid", "label", "PagePanel_Results", 0, {83, 208, 132, 20}, L | T, 2, true},
        {"CV_GoodMails_Icon", "canvas", "PagePanel_Results", 0, {28, 210, 45, 45}, L | T, 3, true},
        {"CV_GoodAddresses", "badge", "PagePanel_Results", 0, {81, 230, 103, 20}, L | T, 4, true},
        {"CV_Duplicates_Icon", "canvas", "PagePanel_Results", 0, {235, 210, 45, 45}, L | T, 5, true},
        {"CV_BadAddresses", "badge", "PagePanel_Results", 0, {288, 230, 103, 20}, L | T, 6, true},
        {"CV_BadMails_Icon", "canvas", "PagePanel_Results", 0, {438, 210, 45, 45}, L | T, 7, true},
        {"CV_UnableToTestAddresses", "badge", "PagePanel_Results", 0, {492, 230, 103, 20}, L | T, 8, true},
        {"PagePanel_Top", "pagePanel", "window", -1, {15, 7, 591, 127}, L | T | R, 35, true},
        // Third group.
        {"Canvas8", "canvas", "PagePanel_Top", 0, {255, 20, 111, 113}, L | T, 0, true},
        {"CV_Progress", "canvas", "PagePanel_Top", 1, {255, 18, 115, 115}, L | T, 1, true},
        {"Label_Progress", "label", "CV_Progress", -1, {271, 66, 85, 20}, L | T, 0, true},
        // Created hidden; the window's set-up (the first counters) shows it.
        {"ST_Items", "label", "window", -1, {441, 677, 159, 20}, R | B, 36, true},
        {"ProgressBar_Verify", "progressBar", "window", -1, {484, 681, 116, 10}, R | B, 37, false},
    };
    return table;
}

// Answers whether object is of the class a design kind stands for.
bool isOfKind(QObject *object, const QString &kind)
{
    const QMap<QString, std::function<bool(QObject *)>> kinds = {
        {"verifierBridge", [](QObject *o) { return dynamic_cast<cVerifierInterface *>(o) != nullptr; }},
        {"lookupBridge", [](QObject *o) { return dynamic_cast<cLookupInterface *>(o) != nullptr; }},
        {"loadBridge", [](QObject *o) { return qobject_cast<cLoadFileInterface *>(o) != nullptr; }},
        {"tabPanel", [](QObject *o) { return qobject_cast<QTabWidget *>(o) != nullptr; }},
        {"textArea", [](QObject *o) { return qobject_cast<QPlainTextEdit *>(o) != nullptr; }},
        {"label", [](QObject *o) { return qobject_cast<QLabel *>(o) && !qobject_cast<GraffitiHTMLLabel *>(o); }},
        {"radio", [](QObject *o) { return qobject_cast<QRadioButton *>(o) != nullptr; }},
        {"canvas", [](QObject *o) { return qobject_cast<DesktopCanvas *>(o) && !qobject_cast<cColoredCountLabel *>(o); }},
        {"badge", [](QObject *o) { return qobject_cast<cColoredCountLabel *>(o) != nullptr; }},
        {"separator", [](QObject *o) {
             // Separators are plain frames told apart only by shape: a horizontal or vertical line
             // passes and any other frame fails.
             auto *frame = qobject_cast<QFrame *>(o);
             return frame && (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine);
         }},
        {"listBox", [](QObject *o) { return qobject_cast<QTableWidget *>(o) != nullptr; }},
        {"queue", [](QObject *o) { return qobject_cast<cListBox *>(o) != nullptr; }},
        {"timer", [](QObject *o) { return qobject_cast<QTimer *>(o) != nullptr; }},
        {"splitter", [](QObject *o) { return qobject_cast<WindowSplitter *>(o) != nullptr; }},
        {"toolbar", [](QObject *o) { return qobject_cast<Toolbar_Main *>(o) != nullptr; }},
        {"pagePanel", [](QObject *o) {
             // A page panel is a stacked widget with exactly two pages; a stack with one or three
             // pages fails this kind.
             auto *stack = qobject_cast<QStackedWidget *>(o);
             return stack && stack->count() == 2;
         }},
        {"htmlLabel", [](QObject *o) { return qobject_cast<GraffitiHTMLLabel *>(o) != nullptr; }},
        {"emailField", [](QObject *o) { return qobject_cast<EmailField *>(o) != nullptr; }},
        {"button", [](QObject *o) { return qobject_cast<QPushButton *>(o) != nullptr; }},
        {"progressBar", [](QObject *o) { return qobject_cast<QProgressBar *>(o) != nullptr; }},
    };
    // contains is checked before value, so an unknown kind yields false instead of calling an
    // empty function.
    return kinds.contains(kind) && kinds.value(kind)(object);
}

// A window that records what reaches some of its handlers.
class ProbeWindow : public Dlg_Main {
public:
    // Names of the intercepted handlers in the order they ran, some with their arguments; the
    // slots compare it whole or count entries.
    QStringList calls;
    // Number both list-count overrides report, so a test can see that a bridge's Send call returns
    // the window's answer.
    qint64 listCount = 0;

    void File_Select() override { calls << QStringLiteral("File_Select"); }
    void ToolbarMain_Pressed(QAction *item) override { calls << QStringLiteral("Pressed ") + item->objectName(); }
    // Returns listCount as it is, while the verifier override adds one, so with listCount 12 the
    // bridges give 12 and 13 and a mix-up between them shows.
    qint64 LookupInterface_EntryGetListCount() override { return listCount; }
    void LookupInterface_Finish() override { calls << QStringLiteral("LookupFinish"); }
    qint64 VerifierInterface_EntryGetListCount() override { return listCount + 1; }
    // Logs row, text and code, e.g. "VerifyResult 4 ok 500"; the fourth argument is ignored, so
    // the server reply is not checked.
    void VerifierInterface_VerifyResult(qint64 row, const QString &text, qint64 code, const QString &) override
    {
        calls << QStringLiteral("VerifyResult %1 %2 %3").arg(row).arg(text).arg(code);
    }
    // Returns true so that running the list's EditCopy menu handler reports the item as handled.
    bool LB_Queue_MenuHandler_Copy() override
    {
        calls << QStringLiteral("Copy");
        return true;
    }
    // Counts the announced addresses instead of adding them to the list; the closing tests wait on
    // this count to know the loader is under way.
    void LoadFileInterface_NewAddressesFound(const FoundAddresses &found) override
    {
        addressesFound += int(found.size());
    }
    // Replaces the Test button's handler so that a Return in the address field can be counted.
    void PushButton2_Pressed() override { calls << QStringLiteral("Test"); }
    void VerifierInterface_VerifyError(qint64, qint64, qint64) override { calls << "VerifyError"; }
    void VerifierInterface_EntrySetStatus(qint64, const QString &) override { calls << "EntrySetStatus"; }
    void VerifierInterface_UpdateLog(const QString &, qint64) override { calls << "UpdateLog"; }
    void VerifierInterface_EntryUpdateProgress(qint64, const QString &) override { calls << "EntryUpdateProgress"; }
    void VerifierInterface_EntrySetRetries(qint64, qint64) override { calls << "EntrySetRetries"; }
    void VerifierInterface_VerifierHandlerRunning(bool) override { calls << "VerifierHandlerRunning"; }
    void VerifierInterface_EntrySelect(qint64) override { calls << "EntrySelect"; }
    void VerifierInterface_UpdateEntryNum(qint64) override { calls << "UpdateEntryNum"; }
    void VerifierInterface_VerifierActivateTimeout(qint64) override { calls << "VerifierActivateTimeout"; }
    void VerifierInterface_VerifierInit(qint64, qint64) override { calls << "VerifierInit"; }
    void VerifierInterface_VerifierPoll(qint64) override { calls << "VerifierPoll"; }
    void VerifierInterface_VerifierClose(qint64) override { calls << "VerifierClose"; }
    void VerifierInterface_VerifierLock(qint64) override { calls << "VerifierLock"; }
    void VerifierInterface_VerifierSetRetries(qint64, qint64) override { calls << "VerifierSetRetries"; }
    void VerifierInterface_EntryUpdateStatus(qint64) override { calls << "EntryUpdateStatus"; }
    // Running total of the sizes of every FoundAddresses received, starting at zero.
    int addressesFound = 0;
};

// The height the menu bar and toolbar add to the content area.
// What makes a console font readable as one: a narrow and a wide letter
// take the same room.
bool sameAdvance(const QFont &font)
{
    // Compares the advance widths of 'i' and 'W' to within 0.01 pixel. In a proportional face they
    // differ by far more, so this tells fixed from proportional fonts without relying on family
    // names.
    const QFontMetricsF metrics(font);
    return qAbs(metrics.horizontalAdvance(u'i') - metrics.horizontalAdvance(u'W')) < 0.01;
}

int chromeHeight(Dlg_Main &window)
{
    // The chrome is whatever height the window has beyond its content area, so a window resized to
    // size plus this amount gives the content area exactly that size.
    return window.height() - window.contentArea()->height();
}

// Gives the window's content area the size.
void setContentSize(Dlg_Main &window, const QSize &size)
{
    // Adds the current chrome height to the requested height, e.g. 700 plus the chrome at the
    // design size, then processes events so the resize and the anchor layout settle before the
    // size is compared.
    window.resize(size.width(), size.height() + chromeHeight(window));
    QCoreApplication::processEvents();
    // A mismatch is recorded as a failure of the running slot, though it returns only from this
    // helper.
    QCOMPARE(window.contentArea()->size(), size);
}

QPoint inContent(Dlg_Main &window, QWidget *control)
{
    // Maps the control's top-left into content-area coordinates, the same frame the anchor table
    // uses even for controls nested in panel pages.
    return control->mapTo(window.contentArea(), QPoint(0, 0));
}

// The rectangle the lock rule gives a design rectangle when the parent grew
// by delta.
QRect followLocks(const QRect &design, AnchorEdges locks, const QSize &delta, const QPoint &parentMove)
{
    // Moves the rectangle with its parent first, then handles each axis. Locked on both sides, it
    // stretches by delta; locked only on the far side, it slides by delta; otherwise it stays.
    // LB_Queue {20,278,580,202}, locked on all four, with delta (100,100) becomes
    // {20,278,680,302}.
    QRect rect = design.translated(parentMove);
    if (locks.testFlag(AnchorEdge::Left) && locks.testFlag(AnchorEdge::Right))
        rect.setWidth(rect.width() + delta.width());
    else if (locks.testFlag(AnchorEdge::Right))
        rect.translate(delta.width(), 0);
    // The same rule applies vertically. TabPanel1 {-5,492,630,182}, locked left, right and bottom,
    // with delta (100,100) widens to 730 and moves down to 592.
    if (locks.testFlag(AnchorEdge::Top) && locks.testFlag(AnchorEdge::Bottom))
        rect.setHeight(rect.height() + delta.height());
    else if (locks.testFlag(AnchorEdge::Bottom))
        rect.translate(0, delta.height());
    return rect;
}

bool sameImage(const QPixmap &a, const QPixmap &b)
{
    // A null first pixmap never matches, so two missing pictures do not pass as equal.
    return !a.isNull() && a.toImage() == b.toImage();
}

} // namespace

// Qt Test runs the private slots in declaration order, each between init and cleanup. The window
// is held in a QPointer, so a window that deleted itself leaves it null.
class DlgMainLayoutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Every alert request goes to a presenter that returns kAlertAction at once, so no alert
        // holds up a slot.
        reDevuvod::setAlertPresenter([](const reDevuvod::AlertRequest &) { return int(reDevuvod::kAlertAction); });
        // Construction alone runs the opening handlers, the first resize handling and the set-up,
        // which several slots check before the window is ever shown.
        window = new ProbeWindow;
    }
    void cleanup()
    {
        // data() is null when the window already deleted itself on close, and deleting null does
        // nothing.
        delete window.data();
        // Passing an empty function restores the default presenter for whatever runs next.
        reDevuvod::setAlertPresenter({});
    }

    void objectsAreCreatedInTheirOrderUnderTheirNames()
    {
        // controlNames lists registrations in creation order, so comparing it with the table
        // checks order and names and shows any extra object.
        QStringList expected;
        for (const Design &design : designTable())
            expected << QString::fromLatin1(design.name);
        // Guards the table itself, so a row lost from both the table and the window still fails.
        QCOMPARE(expected.size(), 65);
        QCOMPARE(window->controlNames(), expected);
        // The bridges come before any control.
        QCOMPARE(window->controlNames().mid(0, 2), QStringList({"VerifierInterface", "LookupInterface"}));
        // Each name must resolve to an object whose objectName is exactly that name.
        for (const QString &name : expected)
            QCOMPARE(window->controlNamed(name)->objectName(), name);
    }

    void everyObjectHasItsClassParentAndPage()
    {
        for (const Design &design : designTable()) {
            const QString name = QString::fromLatin1(design.name);
            QObject *object = window->controlNamed(name);
            QVERIFY2(object, design.name);
            QVERIFY2(isOfKind(object, QString::fromLatin1(design.kind)), design.name);
            const QString parentName = QString::fromLatin1(design.parent);
            // Objects with no parent in the design (bridges, timers, toolbar) must stay out of the
            // anchor table; for non-widgets qobject_cast gives null.
            if (parentName.isEmpty()) {
                QVERIFY2(!window->anchors()->contains(qobject_cast<QWidget *>(object)), design.name);
                continue;
            }
            auto *control = qobject_cast<QWidget *>(object);
            QVERIFY2(control, design.name);
            // Controls placed on the window hang off the content area both as Qt parent and as
            // anchor parent.
            if (parentName == u"window") {
                QCOMPARE(control->parentWidget(), window->contentArea());
                QCOMPARE(window->anchors()->anchorParentOf(control), window->contentArea());
                continue;
            }
            // Inside a panel, the anchor parent is the panel while the Qt parent is the page
            // picked by design.page, so the control is laid out against the panel but shown on its
            // page.
            auto *panel = qobject_cast<QWidget *>(window->controlNamed(parentName));
            QCOMPARE(window->anchors()->anchorParentOf(control), panel);
            // Page -1 inside a panel marks a direct child; Label_Progress on CV_Progress is the
            // only such row.
            if (design.page < 0) {
                QCOMPARE(control->parentWidget(), panel);
            } else if (auto *tabs = qobject_cast<QTabWidget *>(panel)) {
                QCOMPARE(control->parentWidget(), tabs->widget(design.page));
            } else {
                // A panel that is not a tab widget is taken to be a stacked widget; the kind check
                // already confirmed that page panels have two pages.
                QCOMPARE(control->parentWidget(), qobject_cast<QStackedWidget *>(panel)->widget(design.page));
            }
        }
    }

    // The line under the toolbar is placed, locked and shown when the
    // toolbar opens.
    static AnchorEdges locksAfterOpening(const Design &design)
    {
        // The design gives ToolbarSeparator L|T; after opening it is locked left and right only.
        // The placement test and the resize test both read locks through here.
        return QString::fromLatin1(design.name) == u"ToolbarSeparator" ? L | R : design.locks;
    }

    void designRectanglesLocksTabOrderAndVisibility()
    {
        for (const Design &design : designTable()) {
            auto *control = qobject_cast<QWidget *>(window->controlNamed(QString::fromLatin1(design.name)));
            // Parentless objects have no rectangle, locks or tab index to compare, and control may
            // be null for them.
            if (QString::fromLatin1(design.parent).isEmpty())
                continue;
            const bool opened = QString::fromLatin1(design.name) == u"ToolbarSeparator";
            // designRectOf is the rectangle as registered, before any resize, so it must equal the
            // table even for controls that centring moves later.
            QCOMPARE(window->anchors()->designRectOf(control), design.rect);
            QCOMPARE(window->anchors()->locksOf(control), locksAfterOpening(design));
            if (design.tab >= 0)
                QCOMPARE(control->property("TabIndex").toInt(), design.tab);
            // isVisibleTo the parent ignores whether the window itself is shown, so this holds on
            // the new, hidden window; ToolbarSeparator counts as visible despite its row.
            QVERIFY2(control->isVisibleTo(control->parentWidget()) == (design.visible || opened), design.name);
        }
    }

    // At the design size the controls stand at their design rectangles in
    // the content area, apart from those that the opening handlers size and
    // the resize handling centres.
    void controlsStandAtTheirDesignPlaces()
    {
        window->show();
        // At the design size the lock rule leaves every rectangle unchanged, so any difference
        // from the table comes from centring or from opening code.
        setContentSize(*window, QSize(620, 700));
        // The resize handling runs again once the content area has its final size, so the centred
        // controls are placed from that width.
        window->Interface_Resize();
        QCoreApplication::processEvents();
        // Rows that differ from the design; every other control must sit exactly at design.rect.
        QMap<QString, QRect> moved = {
            {"Canvas8", QRect(254, 20, 111, 113)},     // 310 - 55.5, toward zero
            {"CV_Progress", QRect(252, 18, 115, 115)}, // 310 - 57.5
            {"Label_Progress", QRect(268, 66, 85, 20)}, // moves with CV_Progress
            {"PagePanel_Top", QRect(14, 7, 591, 127)}, // 310 - 295.5
            {"ToolbarSeparator", QRect(-1, -1, 621, 2)}, // the toolbar's opening
        };
        QRadioButton *mail = window->RB_MailServerResponse();
        QRadioButton *dns = window->RB_DNSServerResponse();
        // Each radio button is expected to be as wide as its caption plus 22, measured with the
        // same reDevuvod helper and the button's own font.
        const int mailWidth = reDevuvod::Graph_GetTextSizeinPixels(mail->text(), mail->font().family(),
                                                                   mail->font().pointSize(), false) + 22;
        const int dnsWidth = reDevuvod::Graph_GetTextSizeinPixels(dns->text(), dns->font().family(),
                                                                  dns->font().pointSize(), false) + 22;
        moved.insert("RB_MailServerResponse", QRect(20, 534, mailWidth, 20));
        // The DNS button follows the mail button after a 20-pixel gap, so its left depends on the
        // mail caption rather than staying at the design's 200.
        moved.insert("RB_DNSServerResponse", QRect(20 + mailWidth + 20, 534, dnsWidth, 20));
        for (const Design &design : designTable()) {
            if (QString::fromLatin1(design.parent).isEmpty())
                continue;
            auto *control = qobject_cast<QWidget *>(window->controlNamed(QString::fromLatin1(design.name)));
            const QRect expected = moved.value(QString::fromLatin1(design.name), design.rect);
            // Each control is checked twice, in the anchor table's record and in its real
            // geometry, so a table that is right but not applied still fails.
            QCOMPARE(window->anchors()->rectOf(control), expected);
            QCOMPARE(QRect(inContent(*window, control), control->size()), expected);
        }
    }

    void accessorsReturnTheRegisteredObjectsTyped()
    {
        // Each typed accessor must return the very object registered under that name.
        QCOMPARE(static_cast<QObject *>(window->LB_Queue()), window->controlNamed("LB_Queue"));
        QCOMPARE(window->LB_Queue(), window->LB_Queue());
        // The lookup bridge is compared through dynamic_cast, the same cast isOfKind uses for it.
        QCOMPARE(dynamic_cast<QObject *>(window->LookupInterface()), window->controlNamed("LookupInterface"));
        QCOMPARE(static_cast<QObject *>(window->VerifierInterface()), window->controlNamed("VerifierInterface"));
        QCOMPARE(static_cast<QObject *>(window->Timer1()), window->controlNamed("Timer1"));
        QCOMPARE(static_cast<QObject *>(window->ProgressBar_Verify()), window->controlNamed("ProgressBar_Verify"));
        QCOMPARE(static_cast<QObject *>(window->CV_GoodAddresses()), window->controlNamed("CV_GoodAddresses"));
        // A name nobody bears gives nothing; another class is an illegal cast.
        QCOMPARE(window->control<QLabel>("NoSuchControl"), nullptr);
        QVERIFY_THROWS_EXCEPTION(IllegalCastException, window->control<QLabel>("LB_Queue"));
    }

    void windowAttributesAndConstruction()
    {
        // Construction alone must not show the window.
        QVERIFY(!window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("untitled"));
        // The design size is the content's, below the menu bar and toolbar.
        QCOMPARE(window->contentSize(), QSize(620, 700));
        QCOMPARE(window->minimumSize(), QSize(620, 700 + window->chromeHeight()));
        QCOMPARE(window->maximumSize(), QSize(32000, 32000));
        QCOMPARE(window->centralWidget(), window->contentArea());
        const Qt::WindowFlags flags = window->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowFullscreenButtonHint));
        // The resize handling ran during construction: the centred controls
        // are centred before the window is first shown.
        const int width = window->contentArea()->width();
        const QRect progress = window->anchors()->rectOf(window->CV_Progress());
        QCOMPARE(progress.left(), int(width / 2.0 - 115 / 2.0));
        const QRect input = window->anchors()->rectOf(window->PagePanel_Input());
        QCOMPARE(input.left(), int(width / 2.0 - 621 / 2.0));
        // The opening handlers and the set-up ran.
        QCOMPARE(window->LB_Results()->rowCount(), 3);
        QCOMPARE(window->CV_GoodAddresses()->FormattedCount(), QStringLiteral("0"));
        QVERIFY(window->RunControl.VerifierHandler);
        QVERIFY(window->RunControl.LookUpHandler);
        QCOMPARE(window->crlf, QStringLiteral("\r\n"));
    }

    void initialTextsColoursAndFonts()
    {
        const struct {
            const char *name;
            QString text;
            QRgb color;
            bool bold;
            // Zero skips the pixel-size check, since the standard size depends on the desktop's
            // face.
            int pixelSize; // 0: the face's standard size
        } kLabels[] = {
            {"StaticText2", "Progress", 0x2D5382, true, 0},   {"ST_Tested", "Idle...", 0x4F4F4F, false, 0},
            {"StaticText3", "Retries", 0x2D5382, true, 0},    {"ST_Retries", "0", 0x4F4F4F, false, 0},
            {"ST_Current", "Idle...", 0x4F4F4F, false, 0},    {"StaticText5", "Current", 0x2D5382, true, 0},
            {"StaticText6", "Valid", 0x4F4F4F, false, 0},     {"StaticText7", "Bad", 0x4F4F4F, false, 0},
            {"StaticText8", "Not tested", 0x4F4F4F, false, 0}, {"StaticText9", "Pending", 0x4F4F4F, false, 0},
            {"ST_Status", "Idle...", 0x4C4C4C, false, 0},     {"Label_Valid", "Valid", 0x818B98, true, 13},
            {"Label_Valid2", "Bad/Dead", 0x818B98, true, 13}, {"Label_Valid1", "Unable to test", 0x818B98, true, 13},
            {"Label_Progress", "0%", 0x3E3E3E, true, 16},     {"ST_Items", "0 items", 0x4C4C4C, false, 0},
        };
        for (const auto &expected : kLabels) {
            auto *label = window->control<QLabel>(expected.name);
            QVERIFY2(label, expected.name);
            QCOMPARE(label->text(), expected.text);
            // Plain-text format means a caption holding markup shows literally.
            QCOMPARE(label->textFormat(), Qt::PlainText);
            // The mask drops the alpha byte so an opaque palette colour equals the table's 24-bit
            // value.
            QCOMPARE(label->palette().color(QPalette::WindowText).rgb() & 0xFFFFFF, expected.color);
            QCOMPARE(label->font().bold(), expected.bold);
            if (expected.pixelSize > 0)
                QCOMPARE(label->font().pixelSize(), expected.pixelSize);
        }
        // The single-address result line reads "-" until set-up empties it.
        QCOMPARE(window->ST_SingleResult()->text(), QString());
        QCOMPARE(window->ST_SingleResult()->palette().color(QPalette::WindowText).rgb() & 0xFFFFFF, 0x4C4C00u);
        QVERIFY(window->ST_Items()->alignment().testFlag(Qt::AlignRight));
        QVERIFY(window->Label_Progress()->alignment().testFlag(Qt::AlignHCenter));
        // Opaque labels on the window; the legend shows the page.
        QVERIFY(window->ST_Status()->autoFillBackground());
        QVERIFY(window->ST_Items()->autoFillBackground());

        QTabWidget *tabs = window->TabPanel1();
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Results"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Details"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("Console"));
        QCOMPARE(tabs->currentIndex(), 0);
        // The tab captions use a 12-pixel font whatever the desktop default is.
        QCOMPARE(tabs->tabBar()->font().pixelSize(), 12);

        QVERIFY(window->RB_MailServerResponse()->isChecked());
        QVERIFY(!window->RB_DNSServerResponse()->isChecked());
        QCOMPARE(window->RB_MailServerResponse()->text(), QStringLiteral("Mail Server Response"));
        QCOMPARE(window->RB_DNSServerResponse()->text(), QStringLiteral("DNS Server Response"));

        // The console: white on black, monospaced, 12; the details pane on #F5F5F5.
        QPlainTextEdit *log = window->ED_Log();
        QCOMPARE(log->palette().color(QPalette::Base), QColor(Qt::black));
        QCOMPARE(log->palette().color(QPalette::Text), QColor(Qt::white));
        // The chosen family is passed as the failure message, so a report names the face that was
        // picked.
        QVERIFY2(sameAdvance(log->font()), qPrintable(QFontInfo(log->font()).family()));
        QCOMPARE(log->font().pixelSize(), 12);
        QVERIFY(log->toPlainText().isEmpty());
        // tabChangesFocus lets Tab leave the console instead of typing a tab character into it.
        QVERIFY(log->tabChangesFocus());
        QPlainTextEdit *response = window->ED_ServerResponse();
        QCOMPARE(response->palette().color(QPalette::Base), QColor(0xF5F5F5));
        QCOMPARE(response->font().pixelSize(), 10);
        QVERIFY2(sameAdvance(response->font()), qPrintable(QFontInfo(response->font()).family()));
        QVERIFY(response->toPlainText().isEmpty());

        QCOMPARE(window->PushButton1()->text(), QStringLiteral("Cancel"));
        QCOMPARE(window->PushButton2()->text(), QStringLiteral("Test"));
        // PushButton2 being the default button is what makes Return in the address field press
        // Test, as the link slot checks.
        QVERIFY(window->PushButton2()->isDefault());
        QVERIFY(!window->PushButton1()->isDefault());
        QVERIFY(window->ED_EmailAddress()->text().isEmpty());
        QCOMPARE(window->ED_EmailAddress()->palette().color(QPalette::Base), QColor(Qt::white));

        // All three page panels start on page 0: the instructions, the counters and the drop zone.
        for (QStackedWidget *panel : {window->PagePanel_Input(), window->PagePanel_Results(), window->PagePanel_Top()}) {
            QCOMPARE(panel->count(), 2);
            QCOMPARE(panel->currentIndex(), 0);
        }
        // Both timers start stopped with an interval of 0.
        for (QTimer *timer : {window->Timer1(), window->VerifierTimeout()}) {
            QVERIFY(!timer->isActive());
            QCOMPARE(timer->interval(), 0);
        }
        QProgressBar *bar = window->ProgressBar_Verify();
        QCOMPARE(bar->maximum(), 100);
        QCOMPARE(bar->value(), 0);
        // Checked against the content area because the window itself is not shown yet.
        QVERIFY(!bar->isVisibleTo(window->contentArea()));

        // Compared pixel by pixel through sameImage, which also fails when no backdrop was ever
        // set.
        QVERIFY(sameImage(window->CV_GoodMails_Icon()->Backdrop(), Icon_Good_45x45()));
        QVERIFY(sameImage(window->CV_Duplicates_Icon()->Backdrop(), Icon_Bad_45x45()));
        QVERIFY(sameImage(window->CV_BadMails_Icon()->Backdrop(), Icon_UnableToTest_45x45()));
        QVERIFY(window->StatusIcon()->Backdrop().isNull());
        // The legend swatches, the drop zone, the progress circle and a badge take no keyboard
        // focus, so tabbing passes over them.
        for (const char *canvas : {"Canvas1", "Canvas8", "CV_Progress", "CV_GoodAddresses"})
            QCOMPARE(window->control<QWidget>(canvas)->focusPolicy(), Qt::NoFocus);
    }

    // A desktop whose fixed-width font is no monospaced face still gets a
    // monospaced console, at the size asked for.
    void theConsoleFontIsMonospacedWhateverTheDesktopGives()
    {
        // The first check guards the premise that this face is proportional, so a desktop lacking
        // it fails here rather than making the later checks meaningless.
        const QFont proportional(QStringLiteral("DejaVu Sans"));
        QVERIFY(!sameAdvance(proportional));
        // fixedFontFrom must give a monospaced font even from a proportional start, keeping the
        // pixel size it is asked for.
        const QFont fixed = designfont::fixedFontFrom(proportional, 12);
        QVERIFY2(sameAdvance(fixed), qPrintable(QFontInfo(fixed).family()));
        QCOMPARE(fixed.pixelSize(), 12);
        // isMonospaced must agree with sameAdvance on both fonts.
        QVERIFY(designfont::isMonospaced(fixed));
        QVERIFY(!designfont::isMonospaced(proportional));
        // fixedFont given only a size must also yield a monospaced face.
        QVERIFY(sameAdvance(designfont::fixedFont(10)));
    }

    void summaryListAndLegend()
    {
        QTableWidget *summary = window->LB_Results();
        QCOMPARE(summary->columnCount(), 3);
        QCOMPARE(summary->horizontalHeaderItem(0)->text(), QStringLiteral("Results"));
        QCOMPARE(summary->horizontalHeaderItem(1)->text(), QStringLiteral("Count"));
        QCOMPARE(summary->horizontalHeaderItem(2)->text(), QStringLiteral("Ratio"));
        QCOMPARE(summary->verticalHeader()->defaultSectionSize(), 20);
        // The count and ratio columns are 100 pixels each; the name column's width is not pinned.
        QCOMPARE(summary->horizontalHeader()->sectionSize(1), 100);
        QCOMPARE(summary->horizontalHeader()->sectionSize(2), 100);
        QCOMPARE(summary->selectionMode(), QAbstractItemView::SingleSelection);
        const QStringList rows = {"Valid Addresses", "Bad Addresses", "Test unsuccessful"};
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(summary->item(row, 0)->text(), rows.at(row));
            // The set-up's counters: no address counted yet.
            QCOMPARE(summary->item(row, 1)->text(), QStringLiteral("0"));
            // Ratios show two decimals and a percent sign; with nothing counted that reads 0.00%.
            QCOMPARE(summary->item(row, 2)->text(), QStringLiteral("0.00%"));
            QVERIFY(summary->item(row, 2)->textAlignment() & Qt::AlignRight);
        }
        // The legend swatches and counter icons paint their colours and pictures.
        window->show();
        // Showing and sizing first lets grab paint the swatches at their real size.
        setContentSize(*window, QSize(620, 700));
        const struct {
            const char *name;
            QRgb color;
        } kSwatches[] = {{"Canvas1", 0x21C817}, {"Canvas2", 0xF64641}, {"Canvas3", 0xFF9A00}, {"Canvas7", 0xC8C8C8}};
        for (const auto &swatch : kSwatches) {
            const QImage image = window->control<QWidget>(swatch.name)->grab().toImage();
            // Pixel (10,5) is the middle of a 20 by 10 swatch, away from any edge.
            QCOMPARE(image.pixelColor(10, 5).rgb() & 0xFFFFFF, swatch.color);
        }
        // Calls a Dlg_Main paint handler on a transparent 16 by 16 image with an empty region, so
        // its output can be compared with the icon converted to the same format.
        const auto painted = [&](void (Dlg_Main::*paint)(QPainter &, const QRegion &)) {
            QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter g(&image);
            (window->*paint)(g, QRegion());
            g.end();
            return image;
        };
        const auto picture = [](const QPixmap &pixmap) {
            return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        // Canvas4, Canvas5 and Canvas6 sit beside the Progress, Current and Retries captions in
        // the table; each must paint exactly its icon.
        QCOMPARE(painted(&Dlg_Main::Canvas4_Paint), picture(Icon_Cards()));
        QCOMPARE(painted(&Dlg_Main::Canvas5_Paint), picture(IconUser()));
        QCOMPARE(painted(&Dlg_Main::Canvas6_Paint), picture(Icon_Refresh()));
    }

    void addressListIsATableViewOverTheEntries()
    {
        cListBox *list = window->LB_Queue();
        // The view must show the window's own queueList, the model that appendEntries fills in the
        // later slots.
        QCOMPARE(list->model(), &window->queueList());
        QCOMPARE(list->ColumnCount(), 20);
        QCOMPARE(list->DefaultRowHeight(), 20);
        QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
        QVERIFY(list->dragEnabled());
        QVERIFY(!list->showGrid());
        QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(list->HeaderAt(0), QStringLiteral("Status | #"));
        QCOMPARE(list->HeaderAt(2), QStringLiteral("E-mail Address"));
        QCOMPARE(list->HeaderAt(5), QStringLiteral("Result"));
        QCOMPARE(window->Queue_ListCount, qint64(0));
        window->show();
        setContentSize(*window, QSize(620, 700));
        // Column widths depend on the viewport width, so they are read only after the window has
        // its design size.
        const int width = list->viewport()->width();
        for (int column = 0; column < window->queueList().columnCount(); ++column) {
            // Only columns 0, 2, 3, 4 and 5 are shown; every other model column must be hidden.
            const bool shown = QList<int>({0, 2, 3, 4, 5}).contains(column);
            QCOMPARE(list->isColumnHidden(column), !shown);
        }
        QCOMPARE(list->columnWidth(0), 62);
        QCOMPARE(list->columnWidth(3), int(width * 0.28));
        QCOMPARE(list->columnWidth(4), 94);
        QCOMPARE(list->columnWidth(5), 94);
        // Column 2 takes what is left: the viewport width minus 62, the 28 percent column and the
        // two 94-pixel columns.
        QCOMPARE(list->columnWidth(2), width - 62 - int(width * 0.28) - 188);
    }

    void columnWidthsText()
    {
        // In the width text a number is pixels, 0 hides the column (-1), a percentage is of the
        // total, and * takes the rest. For 600, 28% is 168 and the fixed columns take 62 + 94 +
        // 94, so * gets 600 - 62 - 168 - 188 = 182.
        const QVector<int> widths = cListBox::columnWidthsFor(QStringLiteral("62,0,*,28%,94,94,0"), 7, 600);
        QCOMPARE(widths, QVector<int>({62, -1, 600 - 62 - 168 - 188, 168, 94, 94, -1}));
        // A list too narrow for its fixed columns leaves the star column hidden.
        QCOMPARE(cListBox::columnWidthsFor(QStringLiteral("100,*"), 2, 80), QVector<int>({100, -1}));
        // Columns past the text take a share of what is left.
        QCOMPARE(cListBox::columnWidthsFor(QStringLiteral("50"), 3, 250), QVector<int>({50, 100, 100}));
    }

    void copyMenuItemGoesToTheListsHandler()
    {
        cListBox *list = window->LB_Queue();
        // run returns an optional; the window's copy handler answers true and must have been
        // called exactly once.
        QCOMPARE(list->menuHandlers().run(QStringLiteral("EditCopy")), std::optional<bool>(true));
        QCOMPARE(window->calls, QStringList({"Copy"}));
        // A list outside the window still handles EditCopy, but answers false rather than no
        // value.
        cListBox bare;
        QCOMPARE(bare.menuHandlers().run(QStringLiteral("EditCopy")), std::optional<bool>(false));
    }

    // Enlarging the content area by 100 in both directions.
    void resizingFollowsTheLocks()
    {
        window->show();
        setContentSize(*window, QSize(620, 700));
        // The resize handling runs once at the design size, so the baseline already includes
        // centring and the separator's opened rectangle.
        window->Interface_Resize();
        // The lock rule is applied to these rectangles rather than to the table, because centring
        // has already moved some controls.
        QMap<QString, QRect> before;
        for (const Design &design : designTable()) {
            if (auto *control = qobject_cast<QWidget *>(window->controlNamed(design.name)))
                before.insert(design.name, window->anchors()->rectOf(control));
        }
        setContentSize(*window, QSize(720, 800));
        const QSize delta(100, 100);
        // These follow centring rather than the lock rule and are checked by value further down.
        const QSet<QString> centred = {"Separator1", "Canvas8", "CV_Progress", "Label_Progress",
                                       "PagePanel_Top", "PagePanel_Input", "PagePanel_Results"};
        for (const Design &design : designTable()) {
            auto *control = qobject_cast<QWidget *>(window->controlNamed(design.name));
            // Children of the two page panels are skipped here, since they move with their centred
            // panel.
            if (!control || QString(design.parent).isEmpty() || centred.contains(design.name) || QString(design.parent) == u"PagePanel_Input"
                || QString(design.parent) == u"PagePanel_Results")
                continue;
            QRect expected;
            if (QString(design.parent) == u"window") {
                // Window controls take the full (100,100) growth under their locks;
                // ToolbarSeparator uses its opened locks.
                expected = followLocks(before.value(design.name), locksAfterOpening(design), delta, QPoint());
            } else {
                // On the tab panel: it keeps its height and moves down 100.
                expected = followLocks(before.value(design.name), design.locks, QSize(100, 0), QPoint(0, 100));
            }
            QCOMPARE(window->anchors()->rectOf(control), expected);
            QCOMPARE(QRect(inContent(*window, control), control->size()), expected);
        }
        // The cases the design names.
        const QRect panel = window->anchors()->rectOf(window->TabPanel1());
        // TabPanel1 is locked left, right and bottom: 630 + 100 wide, 492 + 100 down.
        QCOMPARE(panel, QRect(-5, 592, 730, 182));
        // bottom() is top + height - 1 = 773, so the gap to the bottom edge at 800 stays 26, as
        // 700 - 674 was at the design size.
        QCOMPARE(800 - panel.bottom() - 1, 26);
        // ED_Log and ED_ServerResponse are locked left and right and widen from 580 to 680 with
        // the panel.
        QCOMPARE(window->anchors()->rectOf(window->ED_Log()).width(), 680);
        QCOMPARE(window->anchors()->rectOf(window->ED_ServerResponse()).width(), 680);
        // LB_Results is locked top and bottom inside a panel that keeps its height, so it only
        // moves down 100.
        QCOMPARE(window->anchors()->rectOf(window->LB_Results()), QRect(20, 632, 361, 88));
        QCOMPARE(window->anchors()->rectOf(window->LB_Queue()), QRect(20, 278, 680, 302));
        QCOMPARE(window->anchors()->rectOf(window->WindowSplitter1()), QRect(0, 584, 720, 10));
        // StatusIcon, locked top and right, slides right by 100 and keeps its negative top.
        QCOMPARE(window->anchors()->rectOf(window->StatusIcon()), QRect(530, -148, 16, 16));
        // Canvas_Chart is locked on all sides: it widens by 100 but stays 150 high, because its
        // panel keeps its height.
        QCOMPARE(window->anchors()->rectOf(window->Canvas_Chart()), QRect(484, 617, 240, 150));
        // Centred in the wider window; the panels that are not locked right
        // keep their size, the top panel widens.
        QCOMPARE(window->anchors()->rectOf(window->PagePanel_Input()), QRect(49, 135, 621, 60));
        QCOMPARE(window->anchors()->rectOf(window->PagePanel_Results()), QRect(50, 196, 620, 70));
        QCOMPARE(window->anchors()->rectOf(window->Separator1()), QRect(65, 193, 590, 4));
        // PagePanel_Top is locked left and right and widens to 691; centring that width gives
        // int(360 - 345.5) = 14, the same left as before.
        QCOMPARE(window->anchors()->rectOf(window->PagePanel_Top()), QRect(14, 7, 691, 127));
        // Children of a page panel keep their place within it.
        QCOMPARE(window->anchors()->rectOf(window->CV_GoodAddresses()), QRect(81 + 50, 230, 103, 20));
        QCOMPARE(window->anchors()->rectOf(window->ED_EmailAddress()), QRect(20 + 49, 156, 374, 22));
        // 360 - 57.5 = 302.5, which truncates to 302.
        QCOMPARE(window->anchors()->rectOf(window->CV_Progress()).left(), int(360 - 57.5));
    }

    void splitBarMovesThePanes()
    {
        window->show();
        setContentSize(*window, QSize(620, 700));
        WindowSplitter *bar = window->WindowSplitter1();
        // The spy counts SplitterMoved, which must fire only when the bar actually changes
        // position.
        QSignalSpy moved(bar, &WindowSplitter::SplitterMoved);
        // Moving up 34 from 484, the queue above now ends 4 pixels above the bar (450 - 4 - 278 =
        // 168 high). The tab panel starts 8 below the bar, at 458, and grows to 216 so its bottom
        // stays at 674.
        bar->moveBarTo(450);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(window->anchors()->rectOf(bar).top(), 450);
        QCOMPARE(window->anchors()->rectOf(window->TabPanel1()), QRect(-5, 458, 630, 216));
        QCOMPARE(window->anchors()->rectOf(window->LB_Queue()), QRect(20, 278, 580, 168));
        QCOMPARE(window->anchors()->rectOf(window->ED_Log()), QRect(20, 491, 580, 183));
        QCOMPARE(window->anchors()->rectOf(window->ED_ServerResponse()), QRect(20, 525, 580, 149));
        // The progress row follows the panel's bottom; the legend stays under its top.
        QCOMPARE(window->anchors()->rectOf(window->ST_Tested()).top(), 652);
        QCOMPARE(window->anchors()->rectOf(window->StaticText6()).top(), 546 - 34);
        // Limits: 430 above the bar, 210 below its top.
        bar->moveBarTo(100);
        QCOMPARE(window->anchors()->rectOf(bar).top(), 430);
        // 650 is clamped to 490, 210 above the 700 bottom. Both clamped moves changed the position
        // and fired, which brings the count to 3.
        bar->moveBarTo(650);
        QCOMPARE(window->anchors()->rectOf(bar).top(), 490);
        QCOMPARE(moved.count(), 3);
        // The bar already stands at 490, so this call must emit nothing.
        bar->moveBarTo(490);
        QCOMPARE(moved.count(), 3); // no move, no event
        // A later resize keeps the new distances.
        setContentSize(*window, QSize(620, 760));
        QCOMPARE(window->anchors()->rectOf(bar).top(), 550);
        QCOMPARE(window->anchors()->rectOf(window->LB_Queue()).height(), 490 - 278 - 4 + 60);
    }

    void splitBarFollowsADrag()
    {
        window->show();
        setContentSize(*window, QSize(620, 700));
        WindowSplitter *bar = window->WindowSplitter1();
        // A press at y 5 inside the 10-high bar and a move to y -25 drag it up 30, from 484 to
        // 454; the tab panel follows 8 below, at 462.
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(300, 5));
        // The move event is built by hand so that its buttons state carries the held left button.
        QMouseEvent move(QEvent::MouseMove, QPointF(300, 5 - 30), bar->mapToGlobal(QPointF(300, 5 - 30)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(300, 5));
        QCOMPARE(window->anchors()->rectOf(bar).top(), 454);
        QCOMPARE(window->anchors()->rectOf(window->TabPanel1()).top(), 462);
    }

    void instructionsAreBuiltFromTheMessage()
    {
        // The first bracketed word of each line becomes a link: OpenDialog on the first line,
        // ManualCheck on the second.
        QCOMPARE(window->GL_Instructions()->Text(),
                 QStringLiteral("<font color=\"#818B98\" size=\"14\">Click <a href=\"OpenDialog\">here</a> or drag and "
                                "drop the files with the email addresses you to want to verify</font><br />"
                                "<font color=\"#818B98\" size=\"14\">Click <a href=\"ManualCheck\">here</a> to "
                                "manually validate one single address</font>"));
        const struct {
            QString message;
            QString line1;
            QString line2;
        } kCases[] = {
            // No bullet: the whole text is the first line, the second is empty.
            {"Drop [files] here", "Drop <a href=\"OpenDialog\">files</a> here", ""},
            // No brackets: no link.
            {"Plain one\u2022Plain two", "Plain one", "Plain two"},
            // Only the first bracketed word; a third line is dropped.
            {"[a] and [b]\u2022x [y]\u2022z", "<a href=\"OpenDialog\">a</a> and [b]", "x <a href=\"ManualCheck\">y</a>"},
            // An unclosed bracket makes no link.
            {"open [word\u2022two", "open [word", "two"},
        };
        for (const auto &c : kCases) {
            // InstructionsHtml splits the message on the bullet character and keeps the first two
            // parts. It wraps each part in the same font tag and joins them with a line break.
            const QString html = Dlg_Main::InstructionsHtml(c.message);
            const QString expected = QStringLiteral("<font color=\"#818B98\" size=\"14\">%1</font><br />"
                                                    "<font color=\"#818B98\" size=\"14\">%2</font>")
                                         .arg(c.line1, c.line2);
            QCOMPARE(html, expected);
        }
        // The label shows the subset as Qt rich text: sizes, colours, links.
        const QString rich = window->GL_Instructions()->text();
        QVERIFY(rich.contains(QStringLiteral("font-size:14px")));
        QVERIFY(rich.contains(QStringLiteral("color:#818B98"), Qt::CaseInsensitive));
        // Links get an inline colour style that matches LinkColor.
        QVERIFY(rich.contains(QStringLiteral("<a style=\"color:#396d84\" href=\"OpenDialog\">"), Qt::CaseInsensitive));
        QCOMPARE(window->GL_Instructions()->TextAlign(), int(GraffitiHTMLLabel::AlignCenter));
        QCOMPARE(window->GL_Instructions()->LinkColor(), QColor(0x396D84));
        // QCOMPARE compares doubles with a fuzzy comparison, so 1.1 matches despite rounding.
        QCOMPARE(window->GL_Instructions()->LineSpacing(), 1.1);
        QCOMPARE(window->GL_Instructions()->focusPolicy(), Qt::NoFocus);
    }

    void instructionLinksOpenTheDialogOrTheSingleAddressPage()
    {
        window->show();
        window->activateWindow();
        // The focus check below needs an active window, so the slot waits for activation.
        QVERIFY(QTest::qWaitForWindowActive(window));
        GraffitiHTMLLabel *label = window->GL_Instructions();
        // A click on a link reaches the label as linkActivated.
        Q_EMIT label->linkActivated(QStringLiteral("OpenDialog"));
        QCOMPARE(window->calls, QStringList({"File_Select"}));
        QCOMPARE(window->PagePanel_Input()->currentIndex(), 0);
        // An unknown link does nothing: no handler call and no page change.
        Q_EMIT label->linkActivated(QStringLiteral("Elsewhere"));
        QCOMPARE(window->calls.size(), 1);
        QCOMPARE(window->PagePanel_Input()->currentIndex(), 0);
        // The field is disabled first so the slot shows that following ManualCheck enables it
        // again.
        window->ED_EmailAddress()->setEnabled(false);
        Q_EMIT label->linkActivated(QStringLiteral("ManualCheck"));
        QCOMPARE(window->PagePanel_Input()->currentIndex(), 1);
        QVERIFY(window->ED_EmailAddress()->isEnabled());
        // Focus is polled rather than checked at once, with a generous timeout for slow desktops.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget *>(window->ED_EmailAddress()), 30000);
        // Return presses Test, Escape presses Cancel (back to the list page).
        // Test is offered for an address that can be tested.
        QTest::keyClick(window->ED_EmailAddress(), Qt::Key_Return);
        QVERIFY(!window->PushButton2()->isEnabled());
        QCOMPARE(window->calls.count(QStringLiteral("Test")), 0);
        window->ED_EmailAddress()->setText(QStringLiteral("someone@example.org"));
        QVERIFY(window->PushButton2()->isEnabled());
        QTest::keyClick(window->ED_EmailAddress(), Qt::Key_Return);
        // The press is polled in case it arrives after keyClick returns.
        QTRY_COMPARE_WITH_TIMEOUT(window->calls.count(QStringLiteral("Test")), 1, 30000);
        // Escape reaches Cancel, which returns the input panel to page 0.
        QTest::keyClick(window->ED_EmailAddress(), Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(window->PagePanel_Input()->currentIndex(), 0, 30000);
    }

    void dropZoneShowsTheDragOverPicture()
    {
        DesktopCanvas *dropZone = window->Canvas8();
        QVERIFY(sameImage(dropZone->Backdrop(), Icon_DropZone()));
        QVERIFY(window->acceptDrops());
        window->show();
        QMimeData data;
        data.setText(QStringLiteral("someone@example.org"));
        // The enter event goes straight to the window with text data; accepting it allows the
        // later drop.
        QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        QVERIFY(enter.isAccepted());
        QVERIFY(sameImage(dropZone->Backdrop(), Icon_DropZone_DragOver()));
        // Leaving the window restores the normal drop-zone picture.
        QDragLeaveEvent leave;
        QApplication::sendEvent(window, &leave);
        QVERIFY(sameImage(dropZone->Backdrop(), Icon_DropZone()));
        // A drop ends the drag too.
        QDragEnterEvent again(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &again);
        QVERIFY(sameImage(dropZone->Backdrop(), Icon_DropZone_DragOver()));
        // A drop restores it as well, without any leave event.
        QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &drop);
        QVERIFY(sameImage(dropZone->Backdrop(), Icon_DropZone()));
    }

    void topPanelShowsTheDropZoneUntilARun()
    {
        window->show();
        // The top panel starts on page 0 with the drop zone; CV_Progress is on page 1 and hidden.
        QVERIFY(window->Canvas8()->isVisible());
        QVERIFY(!window->CV_Progress()->isVisible());
        QCOMPARE(window->Label_Progress()->text(), QStringLiteral("0%"));
        QCOMPARE(window->Label_Progress()->parentWidget(), window->CV_Progress());
        // Page 1 shows the progress circle and Label_Progress, a direct child of it, and hides the
        // drop zone.
        window->PagePanel_Top()->setCurrentIndex(1);
        QVERIFY(window->CV_Progress()->isVisible());
        QVERIFY(window->Label_Progress()->isVisible());
        QVERIFY(!window->Canvas8()->isVisible());
    }

    void itemCountAndProgressBarKeepToTheBottomRight()
    {
        window->show();
        // Three sizes, the design size among them; the same margins must hold at each.
        for (const QSize &content : {QSize(620, 700), QSize(800, 760), QSize(1000, 1000)}) {
            setContentSize(*window, content);
            const QRect items = window->anchors()->rectOf(window->ST_Items());
            const QRect bar = window->anchors()->rectOf(window->ProgressBar_Verify());
            // Both are locked right and bottom. The label keeps the design's 620 - 600 = 20 right
            // margin and 700 - 677 = 23 from the bottom; the bar keeps 20 and 700 - 681 = 19.
            QCOMPARE(content.width() - (items.left() + items.width()), 20);
            QCOMPARE(content.height() - items.top(), 23);
            QCOMPARE(items.size(), QSize(159, 20));
            QCOMPARE(content.width() - (bar.left() + bar.width()), 20);
            QCOMPARE(content.height() - bar.top(), 19);
            QCOMPARE(bar.size(), QSize(116, 10));
        }
        // The label is shown after set-up even though its row sits among the hidden-at-creation
        // notes, and it reads the count.
        QVERIFY(window->ST_Items()->isVisible());
        QCOMPARE(window->ST_Items()->text(), QStringLiteral("0 items"));
        QCOMPARE(QRect(inContent(*window, window->ST_Items()), window->ST_Items()->size()),
                 window->anchors()->rectOf(window->ST_Items()));
    }

    void bridgesReachTheWindowsHandlers()
    {
        cLookupInterface *lookup = window->LookupInterface();
        // Each of these lookup events must have a window handler connected.
        for (const char *event : {"LookupResult", "LookupHandlerRunning", "EntryGetListCount", "EntryGetDomain",
                                  "EntryGetCellValueStr", "EntryCheckWithRules", "UpdateLog", "EntryGetEmail",
                                  "Finish", "LookupInit", "LookupisRunning", "LookupGetNextDNSAddress",
                                  "EntryCheckWithRulesUpdateUI", "LookupIsNil"})
            QVERIFY2(lookup->IsEventImplemented(QString::fromLatin1(event)), event);
        window->listCount = 12;
        // The Send call must return what the window's override gives, listCount.
        QCOMPARE(lookup->SendEntryGetListCount(), qint64(12));
        lookup->SendFinish();
        QVERIFY(window->calls.contains(QStringLiteral("LookupFinish")));

        cVerifierInterface *verifier = window->VerifierInterface();
        // The verifier bridge asks its questions through callable members, and each one must be
        // set.
        QVERIFY(verifier->EntryGetCellValueStr && verifier->EntryIsVerified && verifier->EntryGetStatus
                && verifier->EntryGetRetries && verifier->EntryGetListCount && verifier->EntryGetEmail
                && verifier->EntryGetDomain && verifier->VerifierIsNil && verifier->VerifierIsConnected
                && verifier->VerifierIsDone && verifier->VerifierIsLocked);
        // The verifier override adds one to listCount, 12, so 13 shows the call reached the
        // verifier's own handler.
        QCOMPARE(verifier->SendEntryGetListCount(), qint64(13));
        // Every announcement reaches the handler named after it.
        window->calls.clear();
        // All sixteen announcements are sent in this order and must each appear once, in the same
        // order.
        verifier->SendVerifyResult(4, QStringLiteral("ok"), 500, QStringLiteral("250 fine"));
        verifier->SendVerifyError(4, 101, 1);
        verifier->SendEntrySetStatus(4, QStringLiteral("[Locked]"));
        verifier->SendUpdateLog(QStringLiteral("line"), 2);
        verifier->SendEntryUpdateProgress(4, QStringLiteral("Scanning..."));
        verifier->SendEntrySetRetries(4, 2);
        verifier->SendVerifierHandlerRunning(true);
        verifier->SendEntrySelect(4);
        verifier->SendUpdateEntryNum(4);
        verifier->SendVerifierActivateTimeout(4);
        verifier->SendVerifierInit(1, 4);
        verifier->SendVerifierPoll(1);
        verifier->SendVerifierClose(1);
        verifier->SendVerifierLock(1);
        verifier->SendVerifierSetRetries(1, 2);
        verifier->SendEntryUpdateStatus(4);
        QCOMPARE(window->calls,
                 QStringList({"VerifyResult 4 ok 500", "VerifyError", "EntrySetStatus", "UpdateLog",
                              "EntryUpdateProgress", "EntrySetRetries", "VerifierHandlerRunning", "EntrySelect",
                              "UpdateEntryNum", "VerifierActivateTimeout", "VerifierInit", "VerifierPoll",
                              "VerifierClose", "VerifierLock", "VerifierSetRetries", "EntryUpdateStatus"}));

        cLoadFileInterface *loading = window->LoadFileInterface();
        // Each of the four loading events must have a window handler connected.
        for (const char *event : {"LoadingFinished", "NewAddressFound", "StartLoading", "UpdateProgress"})
            QVERIFY2(loading->IsEventImplemented(QString::fromLatin1(event)), event);
    }

    void toolbarHoldsItsTwelveItems()
    {
        Toolbar_Main *toolbar = window->ToolbarMain();
        QCOMPARE(window->toolBarArea(toolbar), Qt::TopToolBarArea);
        const QStringList names = {"RunButton",    "StopButton", "ResetButton", "Separator1",
                                   "ImportButton", "ButtonExport", "Separator2", "DeleteButton",
                                   "FindButton",   "FlexibleSpace", "HelpButton", "PreferencesButton"};
        const QStringList captions = {"Start", "Stop", "Reset", "Untitled", "Import", "Export",
                                      "Untitled", "Delete", "Find", "Untitled", "Help", "Preferences"};
        QCOMPARE(toolbar->actions().size(), 12);
        for (int i = 0; i < 12; ++i) {
            QAction *item = toolbar->actions().at(i);
            // actions() and items() must list the same actions in the same order.
            QCOMPARE(item, toolbar->items().at(i));
            QCOMPARE(item->objectName(), names.at(i));
            QCOMPARE(item->text(), captions.at(i));
            // Separators and the flexible space are captioned Untitled and have no icon; every
            // other item has one.
            QCOMPARE(item->icon().isNull(), captions.at(i) == u"Untitled");
        }
        // The window's set-up: an empty list offers only Import.
        QVERIFY(!toolbar->RunButton->isEnabled());
        QVERIFY(!toolbar->StopButton->isEnabled());
        QVERIFY(!toolbar->ResetButton->isEnabled());
        QVERIFY(!toolbar->ButtonExport->isEnabled());
        QVERIFY(!toolbar->DeleteButton->isEnabled());
        QVERIFY(!toolbar->FindButton->isEnabled());
        QVERIFY(toolbar->ImportButton->isEnabled());
        // Triggering an item reaches ToolbarMain_Pressed with the action, whose objectName the
        // probe records.
        toolbar->ImportButton->trigger();
        QCOMPARE(window->calls, QStringList({"Pressed ImportButton"}));
        // The line under the toolbar spans the content area's width.
        QVERIFY(window->ToolbarSeparator()->isVisibleTo(window->contentArea()));
        // The line starts one pixel left of and above the content area and is 2 high, covering x
        // from -1 to width - 1.
        QCOMPARE(window->anchors()->rectOf(window->ToolbarSeparator()),
                 QRect(-1, -1, window->contentArea()->width() + 1, 2));
    }

    // The toolbar's items have no tool tips: hovering a button shows none
    // (not its caption); an item given a tip of its own shows it.
    void toolbarButtonsShowNoToolTipOfTheirCaption()
    {
        window->show();
        // The slot waits for exposure, since hovering needs the buttons on screen.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        Toolbar_Main *toolbar = window->ToolbarMain();
        const auto hover = [&](QAction *item) { return testenv::hoverToolTip(*toolbar, item); };
        for (QAction *item : toolbar->items()) {
            // Separators and the flexible space have no button to hover.
            if (item->objectName().startsWith(u"Separator") || item->objectName() == u"FlexibleSpace")
                continue;
            // A QAction's tool tip falls back to its text, so an empty result shows the toolbar
            // holds back that fallback.
            QVERIFY2(hover(item).isEmpty(), qPrintable(item->objectName()));
        }
        toolbar->HelpButton->setToolTip(QStringLiteral("Ask us"));
        QCOMPARE(hover(toolbar->HelpButton), QStringLiteral("Ask us"));
        // Hides the tip so it does not linger into the next slot.
        QToolTip::hideText();
    }

    void countBadgesPaintTheirDefaultsUntilColoured()
    {
        // A badge made outside the window, to read its defaults.
        cColoredCountLabel badge;
        badge.resize(103, 20);
        // BackColor reads 0 until the first paint.
        QCOMPARE(badge.BackColor(), 0u);
        QCOMPARE(badge.FormattedCount(), QStringLiteral("0"));
        // grab paints the badge, and painting replaces an unset colour with the default, which the
        // pixel at (60,10) then shows.
        QImage image = badge.grab().toImage();
        QCOMPARE(badge.BackColor(), cColoredCountLabel::kDefaultBackColor);
        QCOMPARE(badge.TextColor(), cColoredCountLabel::kDefaultTextColor);
        QCOMPARE(image.pixelColor(60, 10).rgb() & 0xFFFFFF, cColoredCountLabel::kDefaultBackColor);
        badge.setBackColor(0x21C817);
        // With empty count text, a pixel near the left edge still shows the background that was
        // set.
        badge.setFormattedCount(QString());
        image = badge.grab().toImage();
        QCOMPARE(image.pixelColor(8, 10).rgb() & 0xFFFFFF, 0x21C817u);
        // Setting 0 again counts as unset, so the next paint returns to the default.
        badge.setBackColor(0);
        badge.grab();
        QCOMPARE(badge.BackColor(), cColoredCountLabel::kDefaultBackColor);
        // The window's badges: green, red and orange with "0" after set-up;
        // clicks are not taken.
        QCOMPARE(window->CV_GoodAddresses()->BackColor(), 0x21C817u);
        QCOMPARE(window->CV_BadAddresses()->BackColor(), 0xF64641u);
        QCOMPARE(window->CV_UnableToTestAddresses()->BackColor(), 0xFF9A00u);
        // MouseDown returns false, so the badge does not take the click.
        QVERIFY(!window->CV_BadAddresses()->MouseDown(3, 3));
    }

    void activationAndMaximisingAreRecorded()
    {
        QVERIFY(!window->Activated);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Activated turns true only once the window has been activated, so it is polled with a
        // long timeout.
        QTRY_VERIFY_WITH_TIMEOUT(window->Activated, 30000);
        window->showMaximized();
        // Prefs_WindowMaximized must follow the state both ways.
        QTRY_VERIFY_WITH_TIMEOUT(window->Prefs_WindowMaximized, 30000);
        window->showNormal();
        QTRY_VERIFY_WITH_TIMEOUT(!window->Prefs_WindowMaximized, 30000);
    }

    void closingStopsTheWorkers()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("addresses.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 200000 lines spread over 97 domains make a file large enough for the loader to still be
        // running when the window closes.
        for (int i = 0; i < 200000; ++i)
            file.write(QStringLiteral("person%1@example%2.org\n").arg(i).arg(i % 97).toUtf8());
        file.close();
        window->show();
        // The loader is installed by hand on the window's LoadFile, which owns it through
        // unique_ptr.
        window->LoadFile = std::make_unique<cLoadFile>();
        window->LoadFile->Init(path, window->LoadFileInterface(), window->gAddressBase);
        window->LoadFile->Run();
        // Waiting until some addresses arrive shows the loader is under way.
        QTRY_VERIFY_WITH_TIMEOUT(window->addressesFound > 0, 30000);
        QVERIFY(window->LoadFile->isRunning());
        // Closing must release the loader and both handlers, while one lookup and one mail
        // verifier stay listed.
        window->close();
        QVERIFY(!window->LoadFile);
        QVERIFY(!window->RunControl.VerifierHandler);
        QVERIFY(!window->RunControl.LookUpHandler);
        QCOMPARE(window->RunControl.Lookup.size(), size_t(1));
        QCOMPARE(window->RunControl.MailVerifier.size(), size_t(1));
        // The window goes (it deletes itself on close) and nothing reaches it.
        QPointer<Dlg_Main> gone = window.data();
        // Processing only deferred deletes completes the window's self-deletion, which clears both
        // guarded pointers before cleanup runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(gone.isNull());
        // The short wait lets any late event from the stopped workers arrive; none may reach the
        // deleted window.
        QTest::qWait(20);
    }

    void destroyingARunningWindowJoinsItsLoader()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("addresses.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (int i = 0; i < 200000; ++i)
            file.write(QStringLiteral("member%1@domain%2.net\n").arg(i).arg(i % 31).toUtf8());
        file.close();
        // The same loader runs, this time without showing the window.
        window->LoadFile = std::make_unique<cLoadFile>();
        window->LoadFile->Init(path, window->LoadFileInterface(), window->gAddressBase);
        window->LoadFile->Run();
        QTRY_VERIFY_WITH_TIMEOUT(window->addressesFound > 0, 30000);
        // The window is deleted directly while the loader runs; as the slot name says, destruction
        // must join the loader before the window's parts go.
        delete window.data();
        // The short wait gives any late queued event a chance to reach the deleted window.
        QTest::qWait(20);
    }

    // A million entries: the list takes them in one insertion and shows its
    // first and last page (how long that takes, bench/queue_million_bench
    // measures).
    void aMillionEntriesShow()
    {
        std::vector<QueueEntry> entries;
        // Reserving first keeps a million push_backs from reallocating.
        entries.reserve(1000000);
        for (int i = 0; i < 1000000; ++i) {
            const QString address = QStringLiteral("user%1@example%2.org").arg(i).arg(i % 1000);
            // Each entry gets an empty first field, the address, "--", and the part after the @ as
            // its domain.
            entries.push_back(QueueEntry::makeNew(QString(), address, QStringLiteral("--"), address.section(u'@', 1)));
        }
        window->show();
        // appendEntries takes the whole vector by move in a single call.
        window->queueList().appendEntries(std::move(entries));
        QCoreApplication::processEvents();
        const QPixmap first = window->grab();
        window->LB_Queue()->scrollToBottom();
        const QPixmap last = window->grab();
        QVERIFY(!first.isNull() && !last.isNull());
        QCOMPARE(window->Queue_ListCount, qint64(1000000));
        // The row under the bottom-left of the viewport after scrolling must be among the last
        // hundred.
        const QModelIndex bottom = window->LB_Queue()->indexAt(QPoint(2, window->LB_Queue()->viewport()->height() - 2));
        QVERIFY(bottom.isValid());
        QVERIFY(bottom.row() > 1000000 - 100);
        // selectAll must reach both the first and the millionth row.
        window->LB_Queue()->selectAll();
        window->grab();
        QVERIFY(window->LB_Queue()->selectionModel()->isRowSelected(0, QModelIndex()));
        QVERIFY(window->LB_Queue()->selectionModel()->isRowSelected(999999, QModelIndex()));
    }

    // The list with ten entries, grabbed for a look (the picture goes where
    // CORVANE_LAYOUT_SNAPSHOT names, when it is set).
    void tenEntriesAppearInTheList()
    {
        std::vector<QueueEntry> entries;
        const char *domains[] = {"example.org", "example.com", "mail.example.net", "example.de", "example.fr"};
        // i % 5 uses each domain twice; the .de entries get Germany in the third field and the
        // others "--".
        for (int i = 0; i < 10; ++i) {
            const QString domain = QString::fromLatin1(domains[i % 5]);
            const QString address = QStringLiteral("user%1@%2").arg(i + 1).arg(domain);
            // The first field is the address as Base64 text.
            entries.push_back(QueueEntry::makeNew(QString::fromLatin1(address.toUtf8().toBase64()), address,
                                                  domain.endsWith(u".de") ? QStringLiteral("Germany")
                                                                          : QStringLiteral("--"),
                                                  domain));
        }
        window->queueList().appendEntries(std::move(entries));
        // Rows 0 to 2 get result texts in columns 4 and 5 and a picture, one row each for a valid,
        // a bad and an untestable address.
        window->queueList().setCell(0, 4, QStringLiteral("Found"));
        window->queueList().setCell(0, 5, QStringLiteral("Valid"));
        window->queueList().setPicture(0, EntryPicture::Icon_OK_Thick);
        window->queueList().setCell(1, 4, QStringLiteral("Found"));
        window->queueList().setCell(1, 5, QStringLiteral("Bad"));
        window->queueList().setPicture(1, EntryPicture::Icon_KO_Thick);
        window->queueList().setCell(2, 4, QStringLiteral("No response"));
        window->queueList().setCell(2, 5, QStringLiteral("Unable to test"));
        window->queueList().setPicture(2, EntryPicture::IconAlert);
        window->show();
        setContentSize(*window, QSize(700, 780));
        // Row 3 is selected so the picture also shows a selection.
        window->LB_Queue()->selectRow(3);
        QCoreApplication::processEvents();
        QCOMPARE(window->LB_Queue()->model()->rowCount(), 10);
        QCOMPARE(window->LB_Queue()->model()->data(window->LB_Queue()->model()->index(9, 2)).toString(),
                 QStringLiteral("user10@example.fr"));
        const QPixmap picture = window->grab();
        QVERIFY(!picture.isNull());
        // The list painted its rows: the row count is taken while painting.
        QCOMPARE(window->Queue_ListCount, qint64(10));
        // Without the snapshot environment variable the slot ends after its checks.
        const QString target = QString::fromLocal8Bit(qgetenv("CORVANE_LAYOUT_SNAPSHOT"));
        if (target.isEmpty())
            return;
        QVERIFY(picture.save(target));
        // The other pages, for the same look.
        window->ED_Log()->appendPlainText(QStringLiteral("[0] 12/13/2025 19:40:02 > MX Lookup <user1@example.org>"));
        window->ED_ServerResponse()->setPlainText(QStringLiteral("250 2.1.5 Recipient OK"));
        window->PagePanel_Input()->setCurrentIndex(1);
        window->ED_EmailAddress()->setText(QStringLiteral("someone@example.org"));
        window->PagePanel_Top()->setCurrentIndex(1);
        // Tabs 1 and 2 are saved next to the main picture by replacing .png with -tab1.png or
        // -tab2.png, so the target name should end in .png.
        for (int tab : {1, 2}) {
            window->TabPanel1()->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            QVERIFY(window->grab().save(QString(target).replace(QStringLiteral(".png"),
                                                                  QStringLiteral("-tab%1.png").arg(tab))));
        }
    }

private:
    // Guarded pointer that turns null when the window deletes itself, which cleanup relies on.
    QPointer<ProbeWindow> window;
};

// QTEST_MAIN creates the application object and runs every private slot of the class.
QTEST_MAIN(DlgMainLayoutTest)
#include "dlg_main_layout_qtest.moc"
