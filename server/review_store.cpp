/*
 * Stores reviews and support-chat messages in one SQLite database, through a named Qt SQL
 * connection that belongs to this object. open must succeed first: it registers the connection,
 * moves a reviews table that still has a digest column to the current layout, then creates any
 * missing table and index. The other methods look the connection up by name and run one prepared
 * statement each. Reviews are told apart by their submission id, and ON CONFLICT turns a retried
 * submission into an update. firstTooLong, a free function, checks a review's fields against
 * reviewpost::kFieldLimits.
 */
#include "review_store.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <iterator>

namespace makerserver {

namespace {

// The reviews table's columns; a review sent without a submission id has
// NULL there, and NULLs are never the same as one another.
const char kReviewsColumns[] = "("
                               " id INTEGER PRIMARY KEY,"
                               " sku TEXT NOT NULL,"
                               " score INTEGER NOT NULL CHECK (score BETWEEN 1 AND 5),"
                               " title TEXT NOT NULL,"
                               " review TEXT NOT NULL,"
                               " language TEXT NOT NULL,"
                               " name TEXT NOT NULL,"
                               " email TEXT NOT NULL,"
                               " source TEXT NOT NULL,"
                               " public INTEGER NOT NULL,"
                               " created TEXT NOT NULL,"
                               " submission TEXT UNIQUE)";

// Prepares and runs one statement with no bound values, for schema and migration steps; on failure
// the driver's error text goes to whyNot when it is not null.
bool run(QSqlDatabase &db, const QString &statement, QString *whyNot)
{
    QSqlQuery query(db);
    if (query.prepare(statement) && query.exec())
        return true;
    if (whyNot)
        *whyNot = query.lastError().text();
    return false;
}

// Whether the reviews table has the column.
bool hasColumn(QSqlDatabase &db, const QString &column)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA table_info(reviews)")))
        return false;
    while (query.next()) {
        if (query.value(1).toString() == column)
            return true;
    }
    return false;
}

// Earlier versions kept a digest of each review's content, unique, and so
// stored two reviews that said the same thing as one. The table is made anew
// without it, keeping every review with its number; none of them has a
// submission id.
bool dropContentDigest(QSqlDatabase &db, QString *whyNot)
{
    if (!hasColumn(db, QStringLiteral("digest")))
        return true;
    // Every step runs in one transaction, so a failure part way leaves the old table as it was.
    if (!db.transaction()) {
        if (whyNot)
            *whyNot = db.lastError().text();
        return false;
    }
    // The digest column is left out of the copy, so the copied rows keep their ids and get NULL as
    // submission.
    const QString columns =
        QStringLiteral("id, sku, score, title, review, language, name, email, source, public, created");
    const bool done = run(db, QStringLiteral("ALTER TABLE reviews RENAME TO reviews_with_digest"), whyNot)
                      && run(db, QStringLiteral("DROP INDEX IF EXISTS reviews_sku"), whyNot)
                      && run(db, QStringLiteral("CREATE TABLE reviews ") + QLatin1String(kReviewsColumns), whyNot)
                      && run(db,
                             QStringLiteral("INSERT INTO reviews (%1) SELECT %1 FROM reviews_with_digest").arg(columns),
                             whyNot)
                      && run(db, QStringLiteral("DROP TABLE reviews_with_digest"), whyNot);
    // When a step failed, run has already filled whyNot. Only a failed commit takes its text from
    // the connection. Either way the transaction is rolled back.
    if (!done || !db.commit()) {
        if (done && whyNot)
            *whyNot = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

QString nowUtc()
{
    // ISO 8601 UTC text, so stored times of the same format sort in time order as plain strings.
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

} // namespace

std::optional<reviewpost::FieldLimit> firstTooLong(const Review &review)
{
    // In the order of reviewpost::kFieldLimits.
    const QString *texts[] = {&review.title, &review.text, &review.name, &review.email};
    // Ties the array's length to kFieldLimits; the pointers must stay in the same order as those
    // limits, because the index pairs them.
    static_assert(std::size(texts) == std::size(reviewpost::kFieldLimits));
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        // Lengths are QString sizes, counted in UTF-16 code units, so a character outside the BMP
        // counts as two.
        if (texts[i]->size() > reviewpost::kFieldLimits[i].maxLength)
            return reviewpost::kFieldLimits[i];
    }
    return std::nullopt;
}

// A UUID in the connection name keeps each store's connection apart from any other in Qt's
// process-wide connection list.
ReviewStore::ReviewStore() : m_connection(QStringLiteral("reviews-") + QUuid::createUuid().toString(QUuid::Id128))
{
}

ReviewStore::~ReviewStore()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

bool ReviewStore::open(const QString &path, QString *whyNot)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    if (!db.open()) {
        if (whyNot)
            *whyNot = db.lastError().text();
        return false;
    }
    const QString schema[] = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS reviews ") + QLatin1String(kReviewsColumns),
        QStringLiteral("CREATE INDEX IF NOT EXISTS reviews_sku ON reviews (sku)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS support_messages ("
                       " id INTEGER PRIMARY KEY,"
                       " conversation TEXT NOT NULL,"
                       " email TEXT NOT NULL,"
                       " message TEXT NOT NULL,"
                       " created TEXT NOT NULL)"),
    };
    // The migration must come before the schema statements, so that the index is created on the
    // new table rather than skipped.
    if (!dropContentDigest(db, whyNot))
        return false;
    for (const QString &statement : schema) {
        if (!run(db, statement, whyNot))
            return false;
    }
    return true;
}

bool ReviewStore::addReview(const Review &r)
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.prepare(QStringLiteral(
        "INSERT INTO reviews (sku, score, title, review, language, name, email, source, public, created, submission)"
        " VALUES (:sku, :score, :title, :review, :language, :name, :email, :source, :public, :created, :submission)"
        // A retry whose first attempt was stored (its answer lost on the way)
        // replaces it: the review as last sent is the one kept.
        " ON CONFLICT (submission) DO UPDATE SET score = excluded.score, title = excluded.title,"
        " review = excluded.review, language = excluded.language, name = excluded.name, email = excluded.email,"
        " source = excluded.source, public = excluded.public"));
    query.bindValue(QStringLiteral(":sku"), r.sku);
    query.bindValue(QStringLiteral(":score"), r.score);
    query.bindValue(QStringLiteral(":title"), r.title);
    query.bindValue(QStringLiteral(":review"), r.text);
    query.bindValue(QStringLiteral(":language"), r.language);
    query.bindValue(QStringLiteral(":name"), r.name);
    query.bindValue(QStringLiteral(":email"), r.email);
    query.bindValue(QStringLiteral(":source"), r.source);
    query.bindValue(QStringLiteral(":public"), r.isPublic ? 1 : 0);
    query.bindValue(QStringLiteral(":created"), nowUtc());
    // An empty id is bound as a null string, so the column gets NULL; because NULLs never clash
    // under UNIQUE, each review without an id gets a row of its own.
    query.bindValue(QStringLiteral(":submission"),
                    r.submission.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(r.submission));
    return query.exec();
}

RatingSummary ReviewStore::summary(const QString &sku)
{
    RatingSummary result;
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.prepare(QStringLiteral("SELECT AVG(score), COUNT(*) FROM reviews WHERE sku = :sku"));
    query.bindValue(QStringLiteral(":sku"), sku);
    // A failed query leaves count 0 and average 0.0, the same as a product with no reviews.
    if (query.exec() && query.next()) {
        result.count = query.value(1).toLongLong();
        // AVG over no rows is NULL, hence the count test; scores 4 and 5 give average 4.5 with
        // count 2.
        result.average = result.count > 0 ? query.value(0).toDouble() : 0.0;
    }
    return result;
}

bool ReviewStore::addChatMessage(const QString &conversation, const QString &email, const QString &message)
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    // The message and address are stored as given; this method checks no lengths.
    query.prepare(QStringLiteral("INSERT INTO support_messages (conversation, email, message, created)"
                                 " VALUES (:conversation, :email, :message, :created)"));
    query.bindValue(QStringLiteral(":conversation"), conversation);
    query.bindValue(QStringLiteral(":email"), email);
    query.bindValue(QStringLiteral(":message"), message);
    query.bindValue(QStringLiteral(":created"), nowUtc());
    return query.exec();
}

qint64 ReviewStore::chatMessageCount(const QString &conversation)
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM support_messages WHERE conversation = :conversation"));
    query.bindValue(QStringLiteral(":conversation"), conversation);
    // A failed query reads as 0 messages.
    if (query.exec() && query.next())
        return query.value(0).toLongLong();
    return 0;
}

} // namespace makerserver
