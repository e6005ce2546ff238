#include "app/gui/review.h"

#include "app/core/failures.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Restores the prompt's stored state and provider after each test.
class ReviewPrompt : public ::testing::Test {
protected:
    void TearDown() override
    {
        moReview::LaunchCount = 0;
        moReview::Reviewed = false;
        moReview::setReviewFormProvider({});
    }
};

// Lets the event loop run until done() holds or the time is up; whether it holds.
bool waitFor(const std::function<bool()> &done, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// Closes the window as soon as the event loop runs.
void closeSoon(QWidget *window)
{
    QTimer::singleShot(0, window, [window] { window->close(); });
}

} // namespace

struct DueCase {
    qint64 launchCount;
    bool reviewed;
    bool due;
};

class ReviewDue : public ::testing::TestWithParam<DueCase> {};

TEST_P(ReviewDue, FollowsTheLaunchCountRule)
{
    const DueCase c = GetParam();
    EXPECT_EQ(moReview::isReviewDue(c.launchCount, c.reviewed), c.due) << c.launchCount << " " << c.reviewed;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReviewDue,
    ::testing::Values(DueCase{14, false, false}, DueCase{16, false, false}, DueCase{24, false, false},
                      DueCase{30, false, false}, DueCase{40, false, false}, DueCase{1, false, false},
                      DueCase{15, false, true}, DueCase{25, false, true}, DueCase{50, false, true},
                      DueCase{100, false, true}, DueCase{0, false, true}, DueCase{-25, false, true},
                      DueCase{-15, false, false}, DueCase{25, true, false}, DueCase{15, true, false}));

TEST_F(ReviewPrompt, CentresOnTheParentTruncatingTowardZero)
{
    QWidget parent;
    parent.setGeometry(0, 100, 800, 500);
    QWidget dialog;
    dialog.setGeometry(10, 10, 420, 391);
    moReview::Show_Dialog(&dialog, &parent, false);
    EXPECT_EQ(dialog.geometry(), QRect(190, 154, 420, 391)); // top 154.5

    dialog.hide();
    parent.setGeometry(0, -300, 800, 500);
    moReview::Show_Dialog(&dialog, &parent, false);
    EXPECT_EQ(dialog.geometry().top(), -245); // -245.5
    EXPECT_EQ(dialog.geometry().left(), 190);
}

// A window manager frames a new window after it has been shown: until then
// a window placed by its frame's corner, as new document windows are,
// reports its client area at that corner. The form stays centred on the
// client area the parent ends up with. (Offscreen the frame is there at
// once; the test that runs this under a window manager sees it arrive.)
TEST_F(ReviewPrompt, StaysCentredWhenTheParentsFrameArrivesLater)
{
    QWidget parent;
    parent.move(2, 2);
    parent.resize(700, 917);
    parent.show();
    QDialog form;
    form.resize(420, 391);
    moReview::Show_Dialog(&form, &parent, false);
    ASSERT_TRUE(waitFor([&] { return parent.geometry().topLeft() != parent.frameGeometry().topLeft(); }, 10000))
        << "the parent never got a frame";
    waitFor([] { return false; }, 300); // the frame's moves settle
    const QRect client = parent.geometry();
    const QPoint centred(int(std::trunc(client.width() / 2.0 + client.left() - 420 / 2.0)),
                         int(std::trunc(client.height() / 2.0 + client.top() - 391 / 2.0)));
    EXPECT_EQ(form.geometry().topLeft(), centred)
        << "form at " << form.x() << "," << form.y() << ", centred " << centred.x() << "," << centred.y()
        << ", parent's client area at " << client.x() << "," << client.y();
    EXPECT_EQ(form.size(), QSize(420, 391));

    // Moving the whole parent later (frame and all) leaves the form where it is.
    const QPoint before = form.geometry().topLeft();
    parent.move(parent.pos() + QPoint(50, 40));
    waitFor([&] { return parent.geometry().topLeft() != client.topLeft(); }, 5000);
    waitFor([] { return false; }, 300);
    EXPECT_NE(parent.geometry().topLeft(), client.topLeft());
    EXPECT_EQ(form.geometry().topLeft(), before);
}

TEST_F(ReviewPrompt, WithoutParentThePositionStays)
{
    QWidget dialog;
    dialog.setGeometry(33, 44, 420, 391);
    moReview::Show_Dialog(&dialog, nullptr, false);
    EXPECT_TRUE(dialog.isVisible()) << "not modal: returns at once with the dialog shown";
    EXPECT_EQ(dialog.geometry().topLeft(), QPoint(33, 44));
}

TEST_F(ReviewPrompt, ModalReturnsWhenTheDialogHasClosed)
{
    QDialog box;
    closeSoon(&box);
    moReview::Show_Dialog(&box, nullptr, true);
    EXPECT_FALSE(box.isVisible());

    QWidget window;
    closeSoon(&window);
    moReview::Show_Dialog(&window, nullptr, true);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.windowModality(), Qt::ApplicationModal);
}

TEST_F(ReviewPrompt, NoDialogIsANilObjectFailure)
{
    QWidget parent;
    EXPECT_THROW(moReview::Show_Dialog(nullptr, &parent, true), NilObjectException);
}

TEST_F(ReviewPrompt, AsksOnlyWhenDue)
{
    int shown = 0;
    auto form = std::make_unique<QDialog>();
    moReview::setReviewFormProvider([&] {
        ++shown;
        closeSoon(form.get());
        return form.get();
    });
    QWidget window;
    window.setGeometry(0, 0, 800, 600);
    form->resize(420, 391);

    moReview::LaunchCount = 24;
    moReview::Ask_For_Review(&window);
    EXPECT_EQ(shown, 0);

    // At a due launch every new window asks again.
    moReview::LaunchCount = 25;
    for (int i = 0; i < 3; ++i)
        moReview::Ask_For_Review(&window);
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(form->geometry().topLeft(), QPoint(190, 104));

    moReview::Reviewed = true;
    moReview::Ask_For_Review(&window);
    EXPECT_EQ(shown, 3);
}

TEST_F(ReviewPrompt, WithoutAFormNothingIsShown)
{
    moReview::LaunchCount = 15;
    QWidget window;
    EXPECT_NO_THROW(moReview::Ask_For_Review(&window));

    moReview::setReviewFormProvider([] { return static_cast<QWidget *>(nullptr); });
    EXPECT_THROW(moReview::Ask_For_Review(&window), NilObjectException);
}
