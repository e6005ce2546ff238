// The review form as the user meets it before anything is sent: its state
// when it opens, the stars, the counter, the anonymous switch and the
// buttons.
#include "info_test_support.h"

#include "app/gui/named_pictures.h"
#include "widgets/desktop_canvas.h"
#include "widgets/graffiti_html_label.h"
#include "info/dlg_review.h"
#include "info/review_texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <tuple>

#include <gtest/gtest.h>

namespace {

// Each test gets the single review form, with the saved draft title and text emptied first.
class ReviewForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        infotest::settings();
        moReview::Review_Title.clear();
        moReview::Review_Text.clear();
        // instance() makes the form when none is open and otherwise returns the open one.
        form = Dlg_Review::instance();
    }
    void TearDown() override
    {
        // The rating request ends first (it finds no server): a request
        // given up at the very end keeps Qt's network internals past exit.
        if (Dlg_Review *open = Dlg_Review::existing()) {
            // Waits up to 20 seconds for the rating request to end before the form is deleted.
            QTRY_VERIFY_WITH_TIMEOUT(open->GetRatingData() == nullptr, 20000);
            delete open;
        }
        // Deletions the form queued when it closed are carried out now, before the next test
        // builds a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // What star n draws now, and what each picture gives.
    QImage drawn(int n)
    {
        // Star n drawn into a 23 × 23 transparent image, so it can be compared pixel for pixel.
        QImage image(23, 23, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        form->CV_Star_Paint(n, painter);
        return image;
    }
    static QImage picture(const QPixmap &pixmap)
    {
        // Each picture is drawn into an image of the same size and kind, with smooth scaling, so a
        // star that shows it compares equal.
        QImage image(23, 23, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QRect(0, 0, 23, 23), pixmap, pixmap.rect());
        return image;
    }
    // The row of stars as letters: o on, b blue, - off.
    QString row()
    {
        const QImage on = picture(Icon_Star_Rating_on());
        const QImage blue = picture(Icon_Star_Rating_blue());
        const QImage off = picture(Icon_Star_Rating_off());
        QString letters;
        for (int n = 1; n <= 5; ++n) {
            const QImage star = drawn(n);
            // "?" marks a star that matches none of the three pictures.
            letters += star == on ? u'o' : star == blue ? u'b' : star == off ? u'-' : u'?';
        }
        return letters;
    }
    void enter(int n)
    {
        // An enter event with the pointer at (5, 5) stands for the pointer moving onto star n.
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(form->CV_Star(n), &event);
    }
    void click(int n) { QTest::mouseClick(form->CV_Star(n), Qt::LeftButton, {}, QPoint(10, 10)); }

    Dlg_Review *form = nullptr;
};

} // namespace

TEST_F(ReviewForm, OpensEmptyWithSubmitDisabled)
{
    // If the on and off pictures shared a cache key, row() could not tell them apart.
    ASSERT_NE(Icon_Star_Rating_on().cacheKey(), Icon_Star_Rating_off().cacheKey());
    // The form opens at a fixed size of 420 × 391.
    EXPECT_EQ(form->size(), QSize(420, 391));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Write a Review"));
    EXPECT_EQ(row(), QStringLiteral("-----"));
    EXPECT_FALSE(form->PB_Submit()->isEnabled());
    EXPECT_TRUE(form->PB_Submit()->isDefault());
    EXPECT_TRUE(form->GL_CharCount()->Text().isEmpty());
    // The rating and count labels are hidden when the form opens.
    EXPECT_FALSE(form->ST_Rating()->isVisibleTo(form));
    EXPECT_FALSE(form->ST_RatingCount()->isVisibleTo(form));
    EXPECT_FALSE(form->CK_Anonymous()->isChecked());
    EXPECT_TRUE(form->ED_Name()->isEnabled());
    EXPECT_EQ(form->ED_Name()->placeholderText(), QStringLiteral("Name"));
    EXPECT_EQ(form->ED_Email()->placeholderText(), QStringLiteral("E-mail Address"));
    EXPECT_EQ(form->ED_Title()->placeholderText(), QStringLiteral("Title"));
    // A second call gives back the same form, not a new one.
    EXPECT_EQ(Dlg_Review::instance(), form) << "one form at a time";
}

TEST_F(ReviewForm, ButtonsAreSizedToTheirCaptions)
{
    // Each button is at least 100 pixels wide and 20 wider than its caption;
    // Submit ends 20 pixels inside the right edge, Cancel 21 pixels before it.
    const QRect submit = form->PB_Submit()->geometry();
    const QRect cancel = form->PB_Cancel()->geometry();
    for (const QPushButton *button : {form->PB_Submit(), form->PB_Cancel()}) {
        EXPECT_GE(button->width(), 100);
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()) + 20);
        EXPECT_EQ(button->y(), 339);
    }
    // With the form 420 pixels wide, a right edge at 400 leaves 20 pixels.
    EXPECT_EQ(submit.left() + submit.width(), 400);
    EXPECT_EQ(submit.left() - (cancel.left() + cancel.width()), 21);
    // A long caption makes its button wider.
    form->PB_Submit()->setText(QStringLiteral("Submit this review to the maker now"));
    // Event_Opening lays the buttons out again from their captions.
    form->Event_Opening();
    EXPECT_GT(form->PB_Submit()->width(), submit.width());
    // The wider button grows to the left; its right edge stays at 400.
    EXPECT_EQ(form->PB_Submit()->x() + form->PB_Submit()->width(), 400);
}

TEST_F(ReviewForm, StarsPreviewUntilAScoreIsChosen)
{
    // Pointing before a choice previews the stars up to the pointer in blue, and Submit stays off.
    enter(3);
    EXPECT_EQ(row(), QStringLiteral("bbb--"));
    EXPECT_FALSE(form->PB_Submit()->isEnabled());
    enter(1);
    EXPECT_EQ(row(), QStringLiteral("b----")) << "the preview follows the pointer, and is never cleared";
    click(4);
    // A click stores the score and enables Submit.
    EXPECT_EQ(form->Status_FinalRating, 4);
    EXPECT_EQ(row(), QStringLiteral("oooo-"));
    EXPECT_TRUE(form->PB_Submit()->isEnabled());
    enter(5);
    // After a choice, pointing no longer changes the stars; only another click does.
    EXPECT_EQ(row(), QStringLiteral("oooo-")) << "once chosen, pointing changes nothing";
    click(2);
    EXPECT_EQ(row(), QStringLiteral("oo---"));
    EXPECT_TRUE(form->PB_Submit()->isEnabled());
}

TEST_F(ReviewForm, TheCounterFollowsTheTextWithoutCuttingIt)
{
    // 1023 characters leave 1 of a budget of 1024, so the counter is blue.
    form->ED_Review()->setPlainText(QString(1023, u'x'));
    EXPECT_EQ(form->GL_CharCount()->Text(),
              reviewform::characterCountMarkup(1, QStringLiteral("%1 characters remaining")));
    form->ED_Review()->setPlainText(QString(1030, u'x'));
    // 1030 characters give -6 in red, and the text is kept whole.
    EXPECT_TRUE(form->GL_CharCount()->Text().contains(QStringLiteral("#C83400\" face=\"Arial, Helvetica, Verdana\" size=\"11\">-6<")));
    EXPECT_EQ(form->ED_Review()->toPlainText().size(), 1030);
    click(5);
    EXPECT_TRUE(form->PB_Submit()->isEnabled()) << "the length plays no part";
}

TEST_F(ReviewForm, AnonymousScoringDisablesNameAndEmail)
{
    // The window must be exposed, or the focus checks below could not pass.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    form->ED_Name()->setText(QStringLiteral("Zoë"));
    form->ED_Email()->setText(QStringLiteral("zoe@example.org"));
    form->ED_Title()->setFocus();
    // Checking Anonymous disables name and e-mail but leaves their texts.
    form->CK_Anonymous()->click();
    EXPECT_FALSE(form->ED_Name()->isEnabled());
    EXPECT_FALSE(form->ED_Email()->isEnabled());
    EXPECT_EQ(form->ED_Name()->text(), QStringLiteral("Zoë")) << "texts stay";
    form->CK_Anonymous()->click();
    EXPECT_TRUE(form->ED_Name()->isEnabled());
    EXPECT_TRUE(form->ED_Email()->isEnabled());
    // Unchecking it gives the focus back to the name field.
    EXPECT_TRUE(form->ED_Name()->hasFocus());
}

TEST_F(ReviewForm, NotYetKeepsTheTitleAndTextAndANewFormStartsAfresh)
{
    form->ED_Title()->setText(QStringLiteral("Nice"));
    form->ED_Review()->setPlainText(QStringLiteral("Works.\nThanks"));
    click(3);
    form->CK_Anonymous()->click();
    // Escape closes the form as "Not yet" and stores the title and text as a draft.
    QTest::keyClick(form, Qt::Key_Escape);
    EXPECT_EQ(moReview::Review_Title, QStringLiteral("Nice"));
    EXPECT_EQ(moReview::Review_Text, QStringLiteral("Works.\nThanks"));
    QFile file(infotest::settings().Prefs_FilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The draft reaches the preferences file too, with the title in Base64.
    EXPECT_TRUE(file.readAll().contains("\nReview_Title=\t" + QByteArray("Nice").toBase64() + "\n"));
    EXPECT_EQ(Dlg_Review::existing(), nullptr) << "the form has closed";

    // Lets the closed form go before a new one is made.
    QApplication::processEvents();
    form = Dlg_Review::instance();
    EXPECT_EQ(form->ED_Title()->text(), QStringLiteral("Nice")) << "title and text come back";
    EXPECT_EQ(form->ED_Review()->toPlainText(), QStringLiteral("Works.\nThanks"));
    // Only the title and text are restored; the score, the anonymous switch and Submit start
    // afresh.
    EXPECT_EQ(form->Status_FinalRating, 0) << "the score does not";
    EXPECT_FALSE(form->CK_Anonymous()->isChecked());
    EXPECT_FALSE(form->PB_Submit()->isEnabled());
    EXPECT_EQ(row(), QStringLiteral("-----"));
    // The counter is worked out again for the restored text.
    EXPECT_FALSE(form->GL_CharCount()->Text().isEmpty()) << "the restored text is counted";
}

TEST_F(ReviewForm, ClosedByTheWindowManagerItKeepsTheDraftLikeNotYet)
{
    // Window managers may offer a close button on the form all the same.
    form->show();
    form->ED_Title()->setText(QStringLiteral("Later"));
    form->ED_Review()->setPlainText(QStringLiteral("To be finished."));
    // The close is accepted, and the draft is stored just as with Escape.
    EXPECT_TRUE(form->close());
    EXPECT_EQ(moReview::Review_Title, QStringLiteral("Later"));
    EXPECT_EQ(moReview::Review_Text, QStringLiteral("To be finished."));
    EXPECT_EQ(Dlg_Review::existing(), nullptr) << "the form has closed";
    QApplication::processEvents();
}

TEST_F(ReviewForm, AFieldLongerThanTheServerTakesIsNamedAndNothingIsSent)
{
    // Alerts are scripted again here, since this test sends and fails.
    infotest::scriptAlerts();
    infotest::alerts().clear();
    form->ED_Title()->setText(QStringLiteral("Fine"));
    click(4);
    // Field, its limit, what the user is told when it holds one character more.
    const QList<std::tuple<QLineEdit *, int, QString>> fields = {
        {form->ED_Title(), 200, QStringLiteral("The title is longer than 200 characters. Please shorten it.")},
        {nullptr, 10000, QStringLiteral("The review is longer than 10000 characters. Please shorten it.")},
        {form->ED_Name(), 100, QStringLiteral("The name is longer than 100 characters. Please shorten it.")},
        {form->ED_Email(), 254, QStringLiteral("The e-mail address is longer than 254 characters. Please shorten it.")},
    };
    // A null field stands for the review, which is a plain-text editor, not a line edit.
    const auto set = [&](QLineEdit *field, const QString &text) {
        if (field)
            field->setText(text);
        else
            form->ED_Review()->setPlainText(text);
    };
    // Past the counter's budget of 1024 a review still goes out whole.
    form->ED_Review()->setPlainText(QString(1100, u'r'));
    // The send is tried and fails against the loopback server, so the only alert is the failure to
    // post.
    form->PB_Submit()->click();
    EXPECT_EQ(infotest::alerts().messages(),
              QStringList{QStringLiteral("Unable to post review. Please try again later.")});
    form->ED_Review()->clear();
    // Each field stays at its limit after its turn, so later rounds send every earlier field at
    // its limit as well.
    for (const auto &[field, limit, told] : fields) {
        SCOPED_TRACE(told.toStdString());
        set(field, QString(limit + 1, u'x'));
        infotest::alerts().clear();
        form->PB_Submit()->click();
        // One character over gives one stop alert naming the field, and the form stays open.
        ASSERT_EQ(infotest::alerts().shown.size(), 1);
        EXPECT_EQ(infotest::alerts().shown.first().icon, int(reDevuvod::kAlertStop));
        EXPECT_EQ(infotest::alerts().shown.first().message, told);
        EXPECT_EQ(Dlg_Review::existing(), form) << "the form stays open";
        // At its limit the field goes out (and finds no server here).
        set(field, QString(limit, u'x'));
        infotest::alerts().clear();
        // At its limit the field passes the check, and only the failure to post is reported.
        form->PB_Submit()->click();
        EXPECT_EQ(infotest::alerts().messages(),
                  QStringList{QStringLiteral("Unable to post review. Please try again later.")});
    }
    // An anonymous review sends no name or address: theirs are not held to a limit.
    form->ED_Name()->setText(QString(500, u'n'));
    form->CK_Anonymous()->click();
    infotest::alerts().clear();
    form->PB_Submit()->click();
    EXPECT_EQ(infotest::alerts().messages(), QStringList{QStringLiteral("Unable to post review. Please try again later.")});
}
