#pragma once

// The server's database: the reviews posted through the review form and the
// messages written in the support chat, in one SQLite file created on first
// start. Every statement is prepared; values are bound, never pasted into SQL.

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
};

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

    // Opens (creating when needed) the database file and its tables. False
    // with the reason when it cannot.
    bool open(const QString &path, QString *whyNot);

    // Stores the review once: the same review sent again (a retried request)
    // is recognised by its content and not stored a second time. True when the
    // review is stored, now or before.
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
