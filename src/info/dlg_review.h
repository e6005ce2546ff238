#pragma once

// The rate-and-review form: one to five stars, a title and a review text, an
// optional name and e-mail address or "Anonymous Scoring", and the product's
// current average rating and number of reviews at the top right. The review
// prompt shows it modally over a document window; one form at a time.
//
// The stars: while no score is chosen a blue preview follows the pointer; a
// click chooses the score and enables Submit Review. The counter under the
// review text shows how many of 1024 characters are left (nothing cuts the
// text). Not yet keeps the title and text for next time and closes the form;
// Submit Review first checks each field against the length the server takes
// (a field too long is named and nothing is sent), then posts the review and
// waits for the server's answer (up to 10 seconds): accepted, the form thanks
// the user and closes; refused or not answered, the user is told (which field
// is too long, when the server says so) and the form stays open. Every
// attempt of one form carries the same submission id, so that the server
// stores a review sent again once, and a review of another form as its own.

#include <QDialog>
#include <QNetworkReply>
#include <QPointer>

class DesktopCanvas;
class GraffitiHTMLLabel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QNetworkReply;
class QPlainTextEdit;
class QPushButton;

class Dlg_Review : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;
    static constexpr int kHeight = 391;
    static constexpr int kStars = 5;

    // The form: the open one, or a new one (which asks for the rating
    // summary at once).
    static Dlg_Review *instance();
    static Dlg_Review *existing();
    ~Dlg_Review() override;

    // --- Controls ---------------------------------------------------------
    DesktopCanvas *Canvas1() const { return m_icon; }
    // Star 1 to 5.
    DesktopCanvas *CV_Star(int n) const { return m_stars[n - 1]; }
    QLineEdit *ED_Title() const { return m_title; }
    QPlainTextEdit *ED_Review() const { return m_review; }
    QPushButton *PB_Cancel() const { return m_cancel; }
    QPushButton *PB_Submit() const { return m_submit; }
    QCheckBox *CK_Anonymous() const { return m_anonymous; }
    QLineEdit *ED_Name() const { return m_name; }
    QLineEdit *ED_Email() const { return m_email; }
    GraffitiHTMLLabel *GL_CharCount() const { return m_charCount; }
    QLabel *ST_Rating() const { return m_rating; }
    QLabel *ST_RatingCount() const { return m_ratingCount; }
    // The rating request while it is under way.
    QNetworkReply *GetRatingData() const { return m_ratingRequest.data(); }
    // The id every submission of this form carries.
    QString SubmissionId() const { return m_submissionId; }

    // --- State -----------------------------------------------------------------
    qint64 Status_FinalRating = 0;        // the chosen score, 0 while none
    qint64 Status_PreSelected_Rating = 0; // the star last pointed at before a score

    // --- Handlers ---------------------------------------------------------------
    // Star n (1 to 5): painting, the pointer entering it, a click.
    void CV_Star_Paint(int n, QPainter &graphics);
    void CV_Star_MouseEnter(int n);
    bool CV_Star_MouseDown(int n);
    void ED_Review_TextChanged();
    void CK_Anonymous_ValueChanged();
    void EnableSubmitButton();
    // The form opens: buttons sized to their captions, the kept title and
    // text put back, the rating summary asked for.
    void Event_Opening();
    void GetRatingData_ContentReceived(const QString &url, int status, const QString &body);
    void PB_Submit_Pressed();
    void PB_Cancel_Pressed();

protected:
    // Escape (and any other way out) is Not yet.
    void reject() override;

private:
    Dlg_Review();

    void Layout();
    void CreateControls();
    void storeDraft();
    void finish(int result);
    bool eventFilter(QObject *watched, QEvent *event) override;

    DesktopCanvas *m_icon = nullptr;
    DesktopCanvas *m_stars[kStars] = {};
    QLineEdit *m_title = nullptr;
    QPlainTextEdit *m_review = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_submit = nullptr;
    QCheckBox *m_anonymous = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_email = nullptr;
    GraffitiHTMLLabel *m_charCount = nullptr;
    QLabel *m_rating = nullptr;
    QLabel *m_ratingCount = nullptr;
    QPointer<QNetworkReply> m_ratingRequest;
    const QString m_submissionId;
    bool m_finished = false;
};
