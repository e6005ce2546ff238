/*
 * Runs the review form: stars to rate, title and review fields with a character counter, an
 * anonymity box, and name and e-mail fields. It is created once through instance() and kept in a
 * guarded pointer. Opening puts back the kept draft and asks the server for the product's rating
 * summary, which is shown only when an answer arrives. Hovering a star previews a rating until a
 * click sets Status_FinalRating, and only that enables Submit. Submit checks field lengths, posts
 * a multipart form and waits in a local event loop with user input excluded. Cancel and a
 * successful post both store the draft and end through finish, which runs once and deletes the
 * form later.
 */
#include "info/dlg_review.h"

#include "app/gui/named_pictures.h"
#include "app/prefs/main_settings.h"
#include "app/gui/review.h"
#include "widgets/design_font.h"
#include "widgets/desktop_canvas.h"
#include "widgets/graffiti_html_label.h"
#include "info/info_network.h"
#include "info/info_widgets.h"
#include "info/maker_web_server.h"
#include "info/review_texts.h"
#include "texts/catalogue.h"
#include "texts/gui/reDevuvod_gui.h"

#include <QCheckBox>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUuid>

namespace {

// Cleared by finish, or by QPointer itself when the form is deleted, so the next instance() builds
// a new form with a new submission id.
QPointer<Dlg_Review> gInstance;

// Seconds handed to info::makeRequest: the rating read may take up to 60, while the post, during
// which the form is blocked, gets 10.
constexpr int kRatingTimeOutSeconds = 60;
constexpr int kSubmitTimeOutSeconds = 10;

// Text fields keep white and black whatever the desktop's appearance.
void fixedColours(QWidget *field)
{
    QPalette palette = field->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        // Only the Active and Inactive groups are set, so a disabled field, such as name or e-mail
        // while anonymous, keeps the style's disabled colours.
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::Text, Qt::black);
    }
    // With no group given, the placeholder colour is set for every group.
    palette.setColor(QPalette::PlaceholderText, QColor(0x9A, 0x9A, 0x9A));
    field->setPalette(palette);
}

QLineEdit *makeField(QWidget *parent, const QString &name, const QString &hint, const QRect &rect)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    field->setGeometry(rect);
    field->setFont(designfont::font(QString::fromLatin1(designfont::kSystem)));
    fixedColours(field);
    return field;
}

} // namespace

Dlg_Review *Dlg_Review::instance()
{
    if (!gInstance)
        gInstance = new Dlg_Review();
    return gInstance.data();
}

Dlg_Review *Dlg_Review::existing()
{
    return gInstance.data();
}

// The submission id is made once per form and goes into every post from it, so retries after a
// refusal carry the same id.
Dlg_Review::Dlg_Review() : QDialog(nullptr), m_submissionId(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    Layout();
    CreateControls();
    // Event_Opening must follow CreateControls because it resizes the buttons and fills fields
    // that must already exist.
    Event_Opening();
}

Dlg_Review::~Dlg_Review()
{
    // A rating request still under way never reaches a closed form.
    if (m_ratingRequest) {
        // Disconnecting before abort keeps the finished signal that abort emits from reaching the
        // lambda while the form is being destroyed.
        m_ratingRequest->disconnect(this);
        m_ratingRequest->abort();
        m_ratingRequest->deleteLater();
    }
}

void Dlg_Review::Layout()
{
    // The title's trailing line feed is no part of a title bar.
    setWindowTitle(GenericStrings::kWriteReview().trimmed());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(kWidth, kHeight);
    setSizeGripEnabled(false);
}

void Dlg_Review::CreateControls()
{
    m_icon = new DesktopCanvas(this);
    m_icon->setObjectName(QStringLiteral("Canvas1"));
    m_icon->setTransparent(true);
    m_icon->setGeometry(20, 18, 60, 60);
    connect(m_icon, &DesktopCanvas::Paint, this,
            [this](QPainter *graphics, const QRegion &) { info::paintAppIconHeader(*graphics, m_icon->size()); });

    // Star n, counted from 1, sits at x = 101 + (n - 1) * 27, so star 3 is at 155; each star's
    // paint, click and hover carry n and map to m_stars[n - 1].
    for (int n = 1; n <= kStars; ++n) {
        auto *star = new DesktopCanvas(this);
        star->setObjectName(QStringLiteral("CV_Star_%1").arg(n));
        star->setTransparent(true);
        star->setGeometry(101 + (n - 1) * 27, 21, 23, 23);
        star->setCursor(Qt::PointingHandCursor);
        connect(star, &DesktopCanvas::Paint, this, [this, n](QPainter *graphics, const QRegion &) {
            CV_Star_Paint(n, *graphics);
        });
        star->MouseDown = [this, n](int, int) { return CV_Star_MouseDown(n); };
        // Hover is caught through eventFilter, since the canvas is only given a MouseDown hook
        // here.
        star->installEventFilter(this);
        m_stars[n - 1] = star;
    }

    m_title = makeField(this, QStringLiteral("ED_Title"), QStringLiteral("Title"), QRect(101, 58, 299, 22));

    m_review = new QPlainTextEdit(this);
    m_review->setObjectName(QStringLiteral("ED_Review"));
    m_review->setGeometry(101, 87, 299, 162);
    m_review->setFont(designfont::font(QString::fromLatin1(designfont::kSystem)));
    m_review->setTabChangesFocus(true);
    m_review->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_review->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_review->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    fixedColours(m_review);
    connect(m_review, &QPlainTextEdit::textChanged, this, &Dlg_Review::ED_Review_TextChanged);

    m_cancel = new QPushButton(kStandardButtons::kNotYetBtn(), this);
    m_cancel->setObjectName(QStringLiteral("PB_Cancel"));
    m_cancel->setGeometry(155, 339, 119, 20);
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &Dlg_Review::PB_Cancel_Pressed);

    m_submit = new QPushButton(kStandardButtons::kSubmitReviewBtn(), this);
    m_submit->setObjectName(QStringLiteral("PB_Submit"));
    m_submit->setGeometry(281, 339, 119, 20);
    m_submit->setDefault(true);
    // Submit starts disabled, and as the default button it takes Return once a clicked star
    // enables it.
    m_submit->setEnabled(false);
    connect(m_submit, &QPushButton::clicked, this, &Dlg_Review::PB_Submit_Pressed);

    m_anonymous = new QCheckBox(GenericStrings::kAnonymousScoring(), this);
    m_anonymous->setObjectName(QStringLiteral("CK_Anonymous"));
    m_anonymous->setGeometry(10, 363, 390, 20);
    m_anonymous->setFont(designfont::font(QString::fromLatin1(designfont::kSmallSystem)));
    connect(m_anonymous, &QCheckBox::toggled, this, &Dlg_Review::CK_Anonymous_ValueChanged);

    m_name = makeField(this, QStringLiteral("ED_Name"), GenericStrings::kYourName(), QRect(101, 276, 299, 22));
    m_email = makeField(this, QStringLiteral("ED_Email"), GenericStrings::kEmailAddress(), QRect(101, 305, 299, 22));

    // The counter runs along the text area's width: its sentence does not
    // fit the design's 32 x 32.
    m_charCount = new GraffitiHTMLLabel(this);
    m_charCount->setObjectName(QStringLiteral("GL_CharCount"));
    m_charCount->setGeometry(101, 253, 299, 20);
    m_charCount->setLinkColor(QColor(0x00, 0x00, 0xFF));
    m_charCount->setWordWrap(false);

    const QColor grey(0x71, 0x79, 0x80);
    m_rating = info::makeLabel(this, QStringLiteral("ST_Rating"), QString(), grey, "System", 0, true);
    m_rating->setGeometry(244, 18, 156, 20);
    m_rating->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_rating->setVisible(false);
    m_ratingCount = info::makeLabel(this, QStringLiteral("ST_RatingCount"), QString(), grey, "SmallSystem", 0, false);
    m_ratingCount->setGeometry(244, 36, 156, 16);
    m_ratingCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_ratingCount->setVisible(false);

    setTabOrder(m_title, m_review);
    setTabOrder(m_review, m_cancel);
    setTabOrder(m_cancel, m_submit);
    setTabOrder(m_submit, m_anonymous);
    setTabOrder(m_anonymous, m_name);
    setTabOrder(m_name, m_email);
}

bool Dlg_Review::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter) {
        for (int n = 1; n <= kStars; ++n) {
            if (watched == m_stars[n - 1])
                CV_Star_MouseEnter(n);
        }
    }
    // The event always passes on to QDialog, so the filter only watches and never swallows
    // anything.
    return QDialog::eventFilter(watched, event);
}

// ---- Stars, counter, anonymity ------------------------------------------------------------

void Dlg_Review::CV_Star_Paint(int n, QPainter &graphics)
{
    QPixmap picture;
    // A fixed rating wins: stars up to it draw on and any hover is ignored; while no rating is
    // fixed, stars up to the hovered one draw blue; the rest draw off. For example, fixed 3 shows
    // stars 1 to 3 on.
    if (Status_FinalRating >= n)
        picture = Icon_Star_Rating_on();
    else if (Status_FinalRating == 0 && Status_PreSelected_Rating >= n)
        picture = Icon_Star_Rating_blue();
    else
        picture = Icon_Star_Rating_off();
    graphics.setRenderHint(QPainter::SmoothPixmapTransform);
    graphics.drawPixmap(QRect(QPoint(0, 0), m_stars[n - 1]->size()), picture, picture.rect());
}

void Dlg_Review::CV_Star_MouseEnter(int n)
{
    // Once a rating is fixed, hovering no longer moves the preview; every star repaints, since one
    // move can turn several on or off.
    if (Status_FinalRating != 0)
        return;
    Status_PreSelected_Rating = n;
    for (DesktopCanvas *star : m_stars)
        star->update();
}

bool Dlg_Review::CV_Star_MouseDown(int n)
{
    // A later click replaces the rating, but nothing here returns it to 0, so Submit stays enabled
    // once a star is clicked.
    Status_FinalRating = n;
    EnableSubmitButton();
    for (DesktopCanvas *star : m_stars)
        star->update();
    return false;
}

void Dlg_Review::EnableSubmitButton()
{
    m_submit->setEnabled(Status_FinalRating > 0);
}

void Dlg_Review::ED_Review_TextChanged()
{
    // The remaining count goes negative once the text passes the budget, and the signed value goes
    // to the markup; size counts UTF-16 units.
    const qint64 remaining = reviewform::kCharacterBudget - m_review->toPlainText().size();
    m_charCount->setHtmlText(
        reviewform::characterCountMarkup(remaining, GenericStrings::kCharactersRemaining()));
}

void Dlg_Review::CK_Anonymous_ValueChanged()
{
    if (m_anonymous->isChecked()) {
        m_name->setEnabled(false);
        m_email->setEnabled(false);
    } else {
        m_name->setEnabled(true);
        m_email->setEnabled(true);
        // Focus moves to the name field only when the box is unchecked, so the user can type at
        // once.
        m_name->setFocus();
    }
}

// ---- Opening and the rating summary -------------------------------------------------------

void Dlg_Review::Event_Opening()
{
    // Each button gets its measured text width plus 20, but at least 100: text measuring 130 gives
    // 150, and text measuring 60 gives 100.
    const auto widthFor = [](QPushButton *button) {
        const int measured = reDevuvod::Graph_GetTextSizeinPixels(button->text(), button->font().family(),
                                                                  int(button->font().pointSizeF()), false);
        return qMax(100, measured + 20);
    };
    const int submitWidth = widthFor(m_submit);
    // Submit is placed 20 pixels from the form's right edge and Cancel 21 pixels to its left, so
    // the pair follows the measured widths; with a submit width of 150, its left edge is the form
    // width minus 170.
    const int submitLeft = width() - submitWidth - 20;
    m_submit->setGeometry(submitLeft, m_submit->y(), submitWidth, m_submit->height());
    const int cancelWidth = widthFor(m_cancel);
    m_cancel->setGeometry(submitLeft - cancelWidth - 21, m_cancel->y(), cancelWidth, m_cancel->height());

    m_title->setText(moReview::Review_Title);
    // Like typing, putting the kept text back counts as a change (and an
    // unchanged, empty area none).
    if (m_review->toPlainText() != moReview::Review_Text)
        m_review->setPlainText(moReview::Review_Text);

    // A rating request of an earlier opening is given up: one answer fills the form.
    if (m_ratingRequest) {
        m_ratingRequest->disconnect(this);
        m_ratingRequest->abort();
        m_ratingRequest->deleteLater();
    }
    QString address = info::makerAddress(QStringLiteral("/store/get_rating_and_review_data.php?sku=[SKU]"));
    address.replace(QStringLiteral("[SKU]"), StoreSKU());
    QNetworkReply *reply =
        info::network().get(info::makeRequest(info::addressFromText(address), kRatingTimeOutSeconds));
    // Parenting the reply to the form means it goes with the form if neither the lambda nor the
    // destructor has disposed of it.
    reply->setParent(this);
    m_ratingRequest = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // m_ratingRequest is cleared first so neither the destructor nor a later opening aborts a
        // finished reply; deleteLater keeps the reply readable for the rest of the lambda.
        m_ratingRequest.clear();
        reply->deleteLater();
        // Only an answer of the server is shown; a failed request shows nothing.
        const int status = info::httpStatus(reply);
        if (status > 0)
            GetRatingData_ContentReceived(reply->url().toString(), status, QString::fromUtf8(reply->readAll()));
    });
}

void Dlg_Review::GetRatingData_ContentReceived(const QString &, int, const QString &body)
{
    // The labels become visible only here, so a form whose request failed shows no rating at all.
    const reviewform::RatingSummary summary = reviewform::parseRatingSummary(body);
    m_rating->setText(reviewform::ratingText(summary));
    m_ratingCount->setText(reviewform::ratingCountText(summary));
    m_rating->setVisible(true);
    m_ratingCount->setVisible(true);
}

// ---- Leaving and posting ---------------------------------------------------------------------

void Dlg_Review::storeDraft()
{
    moReview::Review_Title = m_title->text();
    moReview::Review_Text = m_review->toPlainText();
    // The draft always goes into moReview, but preferences are saved only when a settings object
    // exists.
    if (MainSettings *settings = AppSettings())
        settings->Prefs_Save();
}

void Dlg_Review::finish(int result)
{
    // m_finished makes a second Cancel or Submit after finishing do nothing, so done and
    // deleteLater run once.
    if (m_finished)
        return;
    m_finished = true;
    // The global is cleared only while it still points at this form, so a newer instance is never
    // dropped.
    if (gInstance == this)
        gInstance.clear();
    done(result);
    deleteLater();
}

void Dlg_Review::reject()
{
    // Escape lands here, so it keeps the draft exactly as Not Yet does.
    PB_Cancel_Pressed();
}

void Dlg_Review::PB_Cancel_Pressed()
{
    if (m_finished)
        return;
    storeDraft();
    finish(QDialog::Rejected);
}

void Dlg_Review::PB_Submit_Pressed()
{
    // A post needs a fixed rating, whatever the button's enabled state.
    if (m_finished || Status_FinalRating <= 0)
        return;
    reviewform::Submission submission;
    submission.sku = StoreSKU();
    submission.score = Status_FinalRating;
    submission.title = m_title->text();
    submission.review = m_review->toPlainText();
    submission.language = Version::kLanguageCode();
    submission.name = m_name->text();
    submission.email = m_email->text();
    submission.source = QString::fromLatin1(catalogue::kProductName);
    submission.anonymous = m_anonymous->isChecked();
    submission.submissionId = m_submissionId;
    const auto tooLong = [](const QByteArray &field, int maxLength) {
        reDevuvod::Interface_ShowAlert(reDevuvod::kAlertStop, GenericStrings::kError(),
                                       reviewform::tooLongMessage(field, maxLength), QString(),
                                       kStandardButtons::kOkBtn(), QString(), QString(), false, false, nullptr, true);
    };
    // A field the server would refuse is named now, and nothing is sent.
    if (const std::optional<reviewpost::FieldLimit> limit = reviewform::firstTooLong(submission)) {
        tooLong(limit->name, limit->maxLength);
        // The draft is stored even though nothing is sent, so the typed text survives the refusal.
        storeDraft();
        return;
    }
    const QString boundary = reviewform::GetBoundary();

    QNetworkRequest request = info::makeRequest(
        info::addressFromText(info::makerAddress(QStringLiteral("/store/add_rating_and_review.php"))),
        kSubmitTimeOutSeconds);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("multipart/form-data; boundary=") + boundary);
    QNetworkReply *reply = info::network().post(request, reviewform::submissionBody(boundary, submission));

    // The form waits for the answer; nothing can be typed or pressed meanwhile.
    QPointer<Dlg_Review> guard(this);
    // Disabling the form disables every child; the loop still runs network and timer events, so
    // the form may be deleted meanwhile, and guard detects that.
    setEnabled(false);
    QEventLoop wait;
    connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    // A reply that is already finished will not emit finished again, so the loop would never quit;
    // it is skipped in that case.
    if (!reply->isFinished())
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    // Only the exact body "1" counts as accepted; a request with no server answer yields an empty
    // body and ends in the error alert.
    const QByteArray answer = info::httpStatus(reply) > 0 ? reply->readAll() : QByteArray();
    const bool accepted = answer == "1";
    reply->deleteLater();
    // When the form is gone after the wait, nothing below touches it; the reply is already queued
    // for deletion.
    if (!guard)
        return;
    setEnabled(true);

    if (accepted) {
        // Reviewed is set before the thank-you alert, which shows the star text and title, with
        // the review text beneath.
        moReview::Reviewed = true;
        reDevuvod::Interface_ShowAlert(reDevuvod::kAlertNote, GenericStrings::kThankYou(),
                                       reviewform::scoreStars(Status_FinalRating) + QStringLiteral(" - ")
                                           + m_title->text(),
                                       m_review->toPlainText(), kStandardButtons::kOkBtn(), QString(), QString(), false,
                                       false, nullptr, false);
        storeDraft();
        finish(QDialog::Accepted);
        return;
    }
    // Refused, or no answer: the user is told and can try again; a field the
    // server finds too long is named with the server's limit.
    if (const std::optional<reviewpost::TooLong> refused = reviewpost::readTooLongAnswer(answer))
        tooLong(refused->field, refused->maxLength);
    else
        reDevuvod::Interface_ShowAlert(reDevuvod::kAlertStop, GenericStrings::kError(),
                                       GenericErrors::kError_UnableToPostReview(), QString(),
                                       kStandardButtons::kOkBtn(), QString(), QString(), false, false, nullptr, true);
    // After a refusal the form stays open with its draft stored, and the next try carries the same
    // submission id.
    storeDraft();
}
