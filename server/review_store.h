#pragma once

// The server's database: the reviews posted through the review form and the
// messages written in the support chat, in one SQLite file created on first
// start. Every statement is prepared; values are bound, never pasted into SQL.

#include "texts/review_post.h"

#include <QString>

#include <optional>

namespace makerserver {

struct Review {
    QString sku;
    int score = 0; // 1 to 5
    QString title;
    QString text;
    QString language;
    QString name;
    QString email;
    QString source;
    bool isPublic = true;
    // The id the form sends with every attempt of one submission; empty when
    // the client sends none (older versions).
    QString submission;
};

// The first of the fields the user writes (title, review, name, e-mail
// address, in this order) that is longer than the review form lets it be,
// with its limit; nothing when all fit.
std::optional<reviewpost::FieldLimit> firstTooLong(const Review &review);

struct RatingSummary {
    double average = 0.0;
    qint64 count = 0;
};

class ReviewStore {
public:
    ReviewStore();
    ~ReviewStore();
    ReviewStore(const ReviewStore &) = delete;
    ReviewStore &operator=(const ReviewStore &) = delete;

    // Opens (creating when needed) the database file and its tables; a file
    // of an earlier version, whose reviews were told apart by their content,
    // is brought to the current tables with every review it holds. False with
    // the reason when it cannot.
    bool open(const QString &path, QString *whyNot);

    // Stores the review. A review with a submission id is stored once: the
    // same id again (a retried request) adds no review but brings the stored
    // one up to what was sent last. A review without an id is always stored
    // as a review of its own, even when another says the same.
    // True when the review is stored, now or before.
    bool addReview(const Review &review);

    // Average score and number of reviews of a product.
    RatingSummary summary(const QString &sku);

    // Stores one message of a support-chat conversation, with the address
    // the writer wants the answer at (may be empty).
    bool addChatMessage(const QString &conversation, const QString &email, const QString &message);
    // The number of messages stored for the conversation.
    qint64 chatMessageCount(const QString &conversation);

private:
    QString m_connection;
};

} // namespace makerserver
