#include "texts/gui/reDevuvod_gui.h"

#include "platform/gui/attention.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWindow>
#include <QtMath>

namespace reDevuvod {
namespace {

AlertPresenter &customPresenter()
{
    static AlertPresenter presenter;
    return presenter;
}

QMessageBox::Icon boxIcon(int code)
{
    switch (code) {
    case kAlertNote:
        return QMessageBox::Information;
    case kAlertCaution:
        return QMessageBox::Warning;
    case kAlertStop:
        return QMessageBox::Critical;
    case kAlertQuestion:
        return QMessageBox::Question;
    default:
        return QMessageBox::NoIcon;
    }
}

// A text of the alert can be selected with the mouse and the keyboard and
// copied (a path, a server's reply).
constexpr Qt::TextInteractionFlags kSelectableText = Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;

// The box's labels show the caller's texts, which may hold outside text
// (file names, server replies): never as rich text.
void showTextsAsSelectablePlainText(QMessageBox &box)
{
    box.setTextFormat(Qt::PlainText);
    const auto labels = box.findChildren<QLabel *>();
    for (QLabel *label : labels) {
        label->setTextFormat(Qt::PlainText);
        if (!label->text().isEmpty()) // not the icon
            label->setTextInteractionFlags(kSelectableText);
    }
}

// The widest line of an alert's text before it wraps: about 60 characters.
int readableLineWidth(const QFont &font)
{
    return QFontMetrics(font).averageCharWidth() * 60;
}

// Lays the text out in lines of the given width and wrap mode, a paragraph
// per line feed. Gives the widest line and the height of all lines.
QSizeF layOutText(const QString &text, const QFont &font, qreal width, QTextOption::WrapMode wrap)
{
    QTextOption option;
    option.setWrapMode(wrap);
    qreal widest = 0;
    qreal height = 0;
    const QStringList paragraphs = text.split(u'\n');
    for (const QString &paragraph : paragraphs) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, height));
            height += line.height();
            widest = qMax(widest, line.naturalTextWidth());
        }
        layout.endLayout();
    }
    return QSizeF(widest, height);
}

bool hasWordLongerThanALine(const QString &text, const QFont &font)
{
    const int width = readableLineWidth(font);
    return layOutText(text, font, width, QTextOption::WordWrap).width() > width;
}

// A label of the alert whose plain text wraps at word boundaries and, where a
// word is longer than a line, inside the word, within lines of a readable
// width. Qt's labels lay their text out, and select in it, at word
// boundaries only: this one lays out, draws and selects its text itself,
// with the mouse (a drag, a double click for a word, Shift and a click to
// extend), the keyboard (the arrows with Shift, Select All), Copy, the
// primary selection and a menu of Copy and Select All.
class WrappingLabel : public QLabel {
public:
    explicit WrappingLabel(const QLabel &shown)
        : QLabel(shown.parentWidget())
    {
        setTextFormat(Qt::PlainText);
        setText(shown.text());
        setWordWrap(true); // the layout asks for the height at its width
        setAlignment(shown.alignment());
        setContentsMargins(shown.contentsMargins());
        setTextInteractionFlags(kSelectableText); // the focus and the cursor of a selectable label
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_text.setDefaultTextOption(option);
        m_text.setDocumentMargin(0);
        m_text.setDefaultFont(font());
        m_text.setPlainText(text());
    }

    int heightForWidth(int width) const override
    {
        const QMargins margins = contentsMargins();
        return qCeil(textSize(width - margins.left() - margins.right()).height()) + margins.top() + margins.bottom();
    }

    QSize sizeHint() const override
    {
        const QMargins margins = contentsMargins();
        const int natural = qCeil(textSize(-1).width());
        const int width = qMin(natural, readableLineWidth(font())) + margins.left() + margins.right();
        return QSize(width, heightForWidth(width));
    }

    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        const QPoint origin = contentsRect().topLeft();
        painter.translate(origin);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(event->rect().translated(-origin));
        context.palette = palette();
        context.palette.setColor(QPalette::Text, palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                                                 foregroundRole()));
        if (m_cursor.hasSelection()) {
            const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
            QAbstractTextDocumentLayout::Selection selection;
            selection.cursor = m_cursor;
            selection.format.setBackground(palette().brush(group, QPalette::Highlight));
            selection.format.setForeground(palette().brush(group, QPalette::HighlightedText));
            context.selections << selection;
        }
        if (hasFocus())
            context.cursorPosition = m_cursor.position();
        m_text.documentLayout()->draw(&painter, context);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        m_text.setTextWidth(contentsRect().width());
    }

    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange)
            m_text.setDefaultFont(font());
        QLabel::changeEvent(event);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton) {
            event->ignore();
            return;
        }
        const bool extend = event->modifiers() & Qt::ShiftModifier;
        m_cursor.setPosition(positionAt(event->position()), extend ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
        m_selecting = true;
        update();
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_selecting || !(event->buttons() & Qt::LeftButton))
            return;
        m_cursor.setPosition(positionAt(event->position()), QTextCursor::KeepAnchor);
        update();
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton || !m_selecting)
            return;
        m_selecting = false;
        copySelection(QClipboard::Selection);
    }

    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        m_cursor.setPosition(positionAt(event->position()));
        m_cursor.select(QTextCursor::WordUnderCursor);
        copySelection(QClipboard::Selection);
        update();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->matches(QKeySequence::Copy)) {
            copySelection(QClipboard::Clipboard);
            return;
        }
        if (event->matches(QKeySequence::SelectAll)) {
            selectAll();
            return;
        }
        for (const CursorKey &key : kCursorKeys) {
            if (event->matches(key.key)) {
                m_cursor.movePosition(key.move, key.mode);
                update();
                return;
            }
        }
        event->ignore(); // Return, Escape, Tab and the buttons' letters are the box's
    }

    void contextMenuEvent(QContextMenuEvent *event) override
    {
        QMenu menu(this);
        QAction *copy = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"), this,
                                       [this] { copySelection(QClipboard::Clipboard); });
        copy->setShortcut(QKeySequence::Copy);
        copy->setEnabled(m_cursor.hasSelection());
        menu.addSeparator();
        QAction *all = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "Select All"), this,
                                      [this] { selectAll(); });
        all->setShortcut(QKeySequence::SelectAll);
        menu.exec(event->globalPos());
    }

    void focusInEvent(QFocusEvent *event) override
    {
        QWidget::focusInEvent(event);
        update(); // the cursor and the selection's colours
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        QWidget::focusOutEvent(event);
        update();
    }

private:
    struct CursorKey {
        QKeySequence::StandardKey key;
        QTextCursor::MoveOperation move;
        QTextCursor::MoveMode mode;
    };
    static constexpr CursorKey kCursorKeys[] = {
        {QKeySequence::SelectNextChar, QTextCursor::NextCharacter, QTextCursor::KeepAnchor},
        {QKeySequence::SelectPreviousChar, QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor},
        {QKeySequence::SelectNextWord, QTextCursor::NextWord, QTextCursor::KeepAnchor},
        {QKeySequence::SelectPreviousWord, QTextCursor::PreviousWord, QTextCursor::KeepAnchor},
        {QKeySequence::SelectNextLine, QTextCursor::Down, QTextCursor::KeepAnchor},
        {QKeySequence::SelectPreviousLine, QTextCursor::Up, QTextCursor::KeepAnchor},
        {QKeySequence::SelectStartOfLine, QTextCursor::StartOfLine, QTextCursor::KeepAnchor},
        {QKeySequence::SelectEndOfLine, QTextCursor::EndOfLine, QTextCursor::KeepAnchor},
        {QKeySequence::SelectStartOfDocument, QTextCursor::Start, QTextCursor::KeepAnchor},
        {QKeySequence::SelectEndOfDocument, QTextCursor::End, QTextCursor::KeepAnchor},
        {QKeySequence::MoveToNextChar, QTextCursor::NextCharacter, QTextCursor::MoveAnchor},
        {QKeySequence::MoveToPreviousChar, QTextCursor::PreviousCharacter, QTextCursor::MoveAnchor},
        {QKeySequence::MoveToNextWord, QTextCursor::NextWord, QTextCursor::MoveAnchor},
        {QKeySequence::MoveToPreviousWord, QTextCursor::PreviousWord, QTextCursor::MoveAnchor},
        {QKeySequence::MoveToNextLine, QTextCursor::Down, QTextCursor::MoveAnchor},
        {QKeySequence::MoveToPreviousLine, QTextCursor::Up, QTextCursor::MoveAnchor},
        {QKeySequence::MoveToStartOfLine, QTextCursor::StartOfLine, QTextCursor::MoveAnchor},
        {QKeySequence::MoveToEndOfLine, QTextCursor::EndOfLine, QTextCursor::MoveAnchor},
        {QKeySequence::MoveToStartOfDocument, QTextCursor::Start, QTextCursor::MoveAnchor},
        {QKeySequence::MoveToEndOfDocument, QTextCursor::End, QTextCursor::MoveAnchor},
    };

    // The size of the text laid out in lines of the width (-1: unwrapped),
    // leaving it laid out at the label's own width.
    QSizeF textSize(qreal width) const
    {
        const qreal shown = m_text.textWidth();
        m_text.setTextWidth(width);
        const QSizeF size = m_text.size();
        m_text.setTextWidth(shown);
        return size;
    }

    int positionAt(const QPointF &point) const
    {
        return m_text.documentLayout()->hitTest(point - contentsRect().topLeft(), Qt::FuzzyHit);
    }

    void selectAll()
    {
        m_cursor.select(QTextCursor::Document);
        copySelection(QClipboard::Selection);
        update();
    }

    // The selection as plain text, its paragraphs on lines of their own.
    void copySelection(QClipboard::Mode mode) const
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (!m_cursor.hasSelection() || (mode == QClipboard::Selection && !clipboard->supportsSelection()))
            return;
        clipboard->setText(m_cursor.selection().toRawText().replace(QChar::ParagraphSeparator, u'\n'), mode);
    }

    mutable QTextDocument m_text; // laid out again to measure other widths
    QTextCursor m_cursor{&m_text};
    bool m_selecting = false;
};

// Qt's labels wrap at word boundaries only: a word longer than a line (a
// review typed without spaces, a long path or server reply) widens the box
// to most of the screen and is still cut off at its edge. A text with such a
// word is shown by a label that also breaks inside words, in the same place.
void wrapLongWords(QMessageBox &box)
{
    QLayout *layout = box.layout();
    if (!layout)
        return;
    const auto labels = box.findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (label->text().isEmpty() || !hasWordLongerThanALine(label->text(), label->font()))
            continue;
        auto *wrapping = new WrappingLabel(*label);
        QLayoutItem *replaced = layout->replaceWidget(label, wrapping);
        if (!replaced) {
            delete wrapping;
            continue;
        }
        delete replaced;
        label->hide();
    }
}

// The frame the window manager puts around a window is known only once the
// window is shown: until then the box takes that of the window it is about,
// else that of the first shown window that has one, else Qt's guess of a
// frame.
QMargins expectedFrame(const QWindow *about)
{
    if (about && about->isVisible() && !about->frameMargins().isNull())
        return about->frameMargins();
    const auto windows = QGuiApplication::topLevelWindows();
    for (const QWindow *window : windows) {
        if (window->isVisible() && !window->frameMargins().isNull())
            return window->frameMargins();
    }
    return QMargins(10, 40, 10, 10);
}

// The window's frame as the window system has it now (QWidget's frame
// geometry can lag behind the window manager's frame).
QRect frameOf(const QWidget &window)
{
    const QWindow *handle = window.windowHandle();
    return handle ? handle->frameGeometry() : window.frameGeometry();
}

// The alert's message box. It stands centred over the window it is about,
// kept on the usable area of that window's screen; an alert of no window
// stands where Qt puts a box of no window, in the middle of the screen. When
// its texts would make it taller than the usable area, they scroll, and the
// box with its buttons stays on the screen.
class AlertBox : public QMessageBox {
public:
    explicit AlertBox(QWidget *window)
        : m_window(window)
    {
        if (window)
            setScreen(window->screen()); // the screen whose size the box keeps to
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event); // sized to its texts, placed in the middle of the screen
        if (event->spontaneous())
            return;
        const bool ofAWindow = m_window && m_window->isVisible();
        const QRect area = (ofAWindow ? m_window->screen() : screen())->availableGeometry();
        const QMargins frame = expectedFrame(ofAWindow ? m_window->windowHandle() : nullptr);
        const int room = area.height() - frame.top() - frame.bottom();
        if (height() > room && !m_textsScroll && scrollTexts()) {
            m_textsScroll = true;
            setFixedSize(width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent), room);
            if (!ofAWindow)
                adjustPosition(nullptr); // in the middle again at its new size
        }
        if (ofAWindow)
            standOver(frameOf(*m_window), area, frame);
    }

    // Once its texts scroll, the box keeps the size that fits the screen:
    // QMessageBox would size it to its texts again, at each new layout and
    // change of font or style.
    bool event(QEvent *event) override
    {
        if (m_textsScroll && event->type() == QEvent::LayoutRequest)
            return QDialog::event(event);
        return QMessageBox::event(event);
    }

    void changeEvent(QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (m_textsScroll
            && (type == QEvent::FontChange || type == QEvent::ApplicationFontChange || type == QEvent::StyleChange))
            QDialog::changeEvent(event);
        else
            QMessageBox::changeEvent(event);
    }

private:
    // Centres the box's frame over the window's frame, moved no more than it
    // takes to keep it on the area.
    void standOver(const QRect &window, const QRect &area, const QMargins &frame)
    {
        QRect place(QPoint(), size().grownBy(frame));
        place.moveCenter(window.center());
        place.moveLeft(qMax(area.left(), qMin(place.left(), area.right() + 1 - place.width())));
        place.moveTop(qMax(area.top(), qMin(place.top(), area.bottom() + 1 - place.height())));
        setGeometry(place.marginsRemoved(frame)); // not move(): before it is shown, the frame is not known
    }

    // Moves the box's texts, in their order, into one scroll area in their
    // place (its scroll bar widens the box, so their lines keep their width).
    // False when the box shows no text.
    bool scrollTexts()
    {
        auto *grid = qobject_cast<QGridLayout *>(layout());
        if (!grid)
            return false;
        QList<QLabel *> texts;
        for (int i = 0; i < grid->count(); ++i) {
            auto *label = qobject_cast<QLabel *>(grid->itemAt(i)->widget());
            if (label && !label->isHidden() && !label->text().isEmpty())
                texts << label;
        }
        if (texts.isEmpty())
            return false;
        auto *column = new QWidget;
        auto *columnLayout = new QVBoxLayout(column);
        columnLayout->setContentsMargins(QMargins());
        columnLayout->setSpacing(grid->verticalSpacing());
        auto *scroller = new QScrollArea;
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroller->setWidgetResizable(true);
        delete grid->replaceWidget(texts.constFirst(), scroller);
        for (QLabel *label : std::as_const(texts)) {
            grid->removeWidget(label);
            columnLayout->addWidget(label);
        }
        scroller->setWidget(column);
        scroller->show();
        return true;
    }

    QPointer<QWidget> m_window;
    bool m_textsScroll = false;
};

} // namespace

void setAlertPresenter(AlertPresenter presenter)
{
    customPresenter() = std::move(presenter);
}

int presentAlertBox(const AlertRequest &request)
{
    AlertBox box(request.window);
    box.setWindowModality(Qt::ApplicationModal);
    box.setIcon(boxIcon(request.icon));
    box.setWindowTitle(request.title);
    box.setText(request.message);
    box.setInformativeText(request.explanation);
    showTextsAsSelectablePlainText(box);

    QPushButton *action = box.addButton(request.actionCaption, QMessageBox::AcceptRole);
    QPushButton *cancel = nullptr;
    if (request.showCancel)
        cancel = box.addButton(request.cancelCaption, QMessageBox::RejectRole);
    QPushButton *alternate = nullptr;
    if (request.showAlternate)
        alternate = box.addButton(request.alternateCaption, QMessageBox::DestructiveRole);
    box.setDefaultButton(action);
    wrapLongWords(box);

    box.exec();
    const QAbstractButton *pressed = box.clickedButton();
    if (pressed && pressed == action)
        return kAlertAction;
    if (pressed && pressed == cancel)
        return kAlertCancel;
    if (pressed && pressed == alternate)
        return kAlertAlternate;
    return kAlertCancel;
}

int Interface_ShowAlert(int icon, const QString &title, const QString &message, const QString &explanation,
                        const QString &actionCaption, const QString &cancelCaption,
                        const QString &alternateCaption, bool showCancel, bool showAlternate,
                        QWidget *parentWindow, bool beep)
{
    AlertRequest request;
    request.icon = icon;
    request.title = title;
    request.message = message;
    request.explanation = explanation;
    request.actionCaption = actionCaption;
    request.cancelCaption = cancelCaption;
    request.alternateCaption = alternateCaption;
    request.showCancel = showCancel;
    request.showAlternate = showAlternate;
    request.window = parentWindow ? parentWindow->window() : nullptr;
    if (beep)
        platform::beep();
    const AlertPresenter &presenter = customPresenter();
    return presenter ? presenter(request) : presentAlertBox(request);
}

} // namespace reDevuvod
