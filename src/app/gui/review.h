#pragma once

// The review prompt: at the 15th launch and at every 25th the application
// invites the user to rate and review it, until a review has been posted.
// Its stored state (LaunchCount, Reviewed, Review_Title, Review_Text) lives in
// app/prefs/review_store.h with the other settings.
//
// Main thread only.

#include "app/prefs/review_store.h"

#include <QtGlobal>

#include <functional>

class QWidget;

namespace moReview {

// The rule: the form is due when no review has been posted and the launch
// count is 15 or a multiple of 25 (0 and negative multiples included).
bool isReviewDue(qint64 launchCount, bool reviewed);

// Gives the review form to show: the one instance of the form, created on
// first use (after it has been closed, a new one).
using ReviewFormProvider = std::function<QWidget *()>;

// Installs the provider of the review form; an empty function removes it.
// Until the review form is part of the program no provider is installed,
// and the prompt shows nothing even when a review is due.
void setReviewFormProvider(ReviewFormProvider provider);

// When the review is due (isReviewDue with the stored state), shows the review
// form modally, centred on the document window, and returns when the form has
// closed; otherwise returns at once. A provider that gives no form is a
// NilObjectException. Catches nothing.
//
// The original platform's own store-review request has no Linux counterpart
// and is not made.
void Ask_For_Review(QWidget *window);

// Centres dialog on parent when a parent is given (top first, then left, each
// truncated toward zero from parent's extent / 2 + parent's edge - dialog's
// extent / 2, in the windows' client-area geometry), then shows it:
// application-modal, returning when it has closed (or been hidden), or not
// modal, returning at once. When the window manager frames the parent only
// after that (a window just shown), the dialog is centred again on the
// client area the parent then has. A null dialog is a NilObjectException.
void Show_Dialog(QWidget *dialog, QWidget *parent, bool modal);

} // namespace moReview
