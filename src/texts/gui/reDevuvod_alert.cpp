#include "texts/gui/reDevuvod_gui.h"

#include "platform/gui/attention.h"

#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTextLayout>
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

// The box's labels show the caller's texts, which may hold outside text
// (file names, server replies): never as rich text.
void showTextsAsPlainText(QMessageBox &box)
{
    box.setTextFormat(Qt::PlainText);
    const auto labels = box.findChildren<QLabel *>();
    for (QLabel *label : labels)
        label->setTextFormat(Qt::PlainText);
}

// The widest line of an alert's text before it wraps: about 60 characters.
int readableLineWidth(const QFont &font)
{
    return QFontMetrics(font).averageCharWidth() * 60;
}

// Lays the text out in lines of the given width and wrap mode, a paragraph
// per line feed, and draws it at origin when a painter is given. Gives the
// widest line and the height of all lines.
QSizeF layOutText(const QString &text, const QFont &font, qreal width, QTextOption::WrapMode wrap,
                  QPainter *painter = nullptr, const QPointF &origin = QPointF())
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
        if (painter)
            layout.draw(painter, origin);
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
// width.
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
        setTextInteractionFlags(Qt::NoTextInteraction);
    }

    int heightForWidth(int width) const override
    {
        const QMargins margins = contentsMargins();
        const qreal lineWidth = width - margins.left() - margins.right();
        return qCeil(layOutText(text(), font(), lineWidth, kWrap).height()) + margins.top() + margins.bottom();
    }

    QSize sizeHint() const override
    {
        const QMargins margins = contentsMargins();
        const int natural = qCeil(layOutText(text(), font(), QWIDGETSIZE_MAX, QTextOption::NoWrap).width());
        const int width = qMin(natural, readableLineWidth(font())) + margins.left() + margins.right();
        return QSize(width, heightForWidth(width));
    }

    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
        const QRect area = contentsRect();
        layOutText(text(), font(), area.width(), kWrap, &painter, area.topLeft());
    }

private:
    static constexpr QTextOption::WrapMode kWrap = QTextOption::WrapAtWordBoundaryOrAnywhere;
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

} // namespace

void setAlertPresenter(AlertPresenter presenter)
{
    customPresenter() = std::move(presenter);
}

int presentAlertBox(const AlertRequest &request)
{
    QMessageBox box;
    box.setWindowModality(Qt::ApplicationModal);
    box.setIcon(boxIcon(request.icon));
    box.setWindowTitle(request.title);
    box.setText(request.message);
    box.setInformativeText(request.explanation);
    showTextsAsPlainText(box);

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
    Q_UNUSED(parentWindow); // the box is application-modal, never a sheet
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
    if (beep)
        platform::beep();
    const AlertPresenter &presenter = customPresenter();
    return presenter ? presenter(request) : presentAlertBox(request);
}

} // namespace reDevuvod
