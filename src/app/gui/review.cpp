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

// Top first, then left, each from the parent's geometry as it is then.
void centreOn(QWidget *dialog, const QWidget *parent)
{
    QRect placed = dialog->geometry();
    placed.moveTop(centredEdge(parent->geometry().top(), parent->geometry().height(), dialog->height()));
    dialog->setGeometry(placed);
    placed = dialog->geometry();
    placed.moveLeft(centredEdge(parent->geometry().left(), parent->geometry().width(), dialog->width()));
    dialog->setGeometry(placed);
}

// A window manager frames a window after it has been shown. A window placed
// by its frame's corner (move(), as new document windows are) reports its
// client area at that corner until then; when the frame arrives, the client
// area moves inside the frame, which itself stays where it was. A dialog
// centred on such a parent in the meantime would stand off by the frame's
// edges, so while the dialog is shown, a move of the parent's client area
// that leaves its frame in place centres the dialog again. A move of the
// whole parent (the user dragging it) does not.
class FrameArrivalWatcher : public QObject {
public:
    static constexpr const char *kName = "moReview_FrameArrivalWatcher";

    FrameArrivalWatcher(QWidget *dialog, QWidget *parent)
        : QObject(dialog)
        , m_dialog(dialog)
        , m_parent(parent)
        , m_frameCorner(parent->frameGeometry().topLeft())
    {
        setObjectName(QLatin1String(kName));
        parent->installEventFilter(this);
        dialog->installEventFilter(this);
    }

    ~FrameArrivalWatcher() override
    {
        if (m_parent)
            m_parent->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Hide) {
            if (m_parent)
                m_parent->removeEventFilter(this);
            m_parent = nullptr;
            deleteLater();
        } else if (m_parent && watched == m_parent && event->type() == QEvent::Move) {
            const QPoint frameCorner = m_parent->frameGeometry().topLeft();
            if (frameCorner == m_frameCorner)
                centreOn(m_dialog, m_parent);
            m_frameCorner = frameCorner;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_dialog;
    QPointer<QWidget> m_parent;
    QPoint m_frameCorner;
};

// Centres the dialog on the parent now and again when the parent's frame
// arrives while the dialog is shown.
void centreOnParent(QWidget *dialog, QWidget *parent)
{
    delete dialog->findChild<QObject *>(QLatin1String(FrameArrivalWatcher::kName), Qt::FindDirectChildrenOnly);
    centreOn(dialog, parent);
    new FrameArrivalWatcher(dialog, parent);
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
    if (parent)
        centreOnParent(dialog, parent);
    if (modal)
        showModal(dialog);
    else
        dialog->show();
}

} // namespace moReview
