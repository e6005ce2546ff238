#include "texts/gui/reDevuvod_gui.h"

#include "platform/gui/attention.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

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
