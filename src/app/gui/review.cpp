#include "app/gui/review.h"

#include "app/core/failures.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

#include <cmath>

namespace moReview {

namespace {

ReviewFormProvider &formProvider()
{
    static ReviewFormProvider provider;
    return provider;
}

int centredEdge(int parentEdge, int parentExtent, int dialogExtent)
{
    return static_cast<int>(std::trunc(parentExtent / 2.0 + parentEdge - dialogExtent / 2.0));
}

// Ends a local event loop when the watched window is hidden or destroyed.
class CloseWatcher : public QObject {
public:
    CloseWatcher(QWidget *window, QEventLoop *loop)
        : m_loop(loop)
    {
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, loop, &QEventLoop::quit);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            m_loop->quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop *m_loop;
};

void showModal(QWidget *dialog)
{
    if (auto *box = qobject_cast<QDialog *>(dialog)) {
        box->setWindowModality(Qt::ApplicationModal);
        box->exec();
        return;
    }
    QPointer<QWidget> guard(dialog);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    if (!dialog->isVisible())
        return;
    QEventLoop loop;
    CloseWatcher watcher(dialog, &loop);
    loop.exec();
    if (guard)
        guard->removeEventFilter(&watcher);
}

} // namespace

bool isReviewDue(qint64 launchCount, bool reviewed)
{
    if (reviewed)
        return false;
    return launchCount == 15 || launchCount % 25 == 0;
}

void setReviewFormProvider(ReviewFormProvider provider)
{
    formProvider() = std::move(provider);
}

void Ask_For_Review(QWidget *window)
{
    if (!isReviewDue(LaunchCount, Reviewed))
        return;
    const ReviewFormProvider provider = formProvider();
    if (!provider)
        return; // no review form in this build yet: nothing is shown
    Show_Dialog(provider(), window, true);
}

void Show_Dialog(QWidget *dialog, QWidget *parent, bool modal)
{
    if (!dialog)
        throw NilObjectException(QStringLiteral("Show_Dialog: no dialog"));
    if (parent) {
        QRect placed = dialog->geometry();
        placed.moveTop(centredEdge(parent->geometry().top(), parent->geometry().height(), dialog->height()));
        dialog->setGeometry(placed);
        placed = dialog->geometry();
        placed.moveLeft(centredEdge(parent->geometry().left(), parent->geometry().width(), dialog->width()));
        dialog->setGeometry(placed);
    }
    if (modal)
        showModal(dialog);
    else
        dialog->show();
}

} // namespace moReview
