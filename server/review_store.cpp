#include "review_store.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace makerserver {

namespace {

// A digest of the review's fields, each preceded by its length so that no
// two different reviews give the same input.
QString reviewDigest(const Review &r)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto add = [&hash](const QString &text) {
        const QByteArray bytes = text.toUtf8();
        hash.addData(QByteArray::number(bytes.size()) + ':');
        hash.addData(bytes);
    };
    add(r.sku);
    add(QString::number(r.score));
    add(r.title);
    add(r.text);
    add(r.language);
    add(r.name);
    add(r.email);
    add(r.source);
    add(r.isPublic ? QStringLiteral("1") : QStringLiteral("0"));
    return QString::fromLatin1(hash.result().toHex());
}

QString nowUtc()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

} // namespace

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
    const char *schema[] = {
        "CREATE TABLE IF NOT EXISTS reviews ("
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
        " digest TEXT NOT NULL UNIQUE)",
        "CREATE INDEX IF NOT EXISTS reviews_sku ON reviews (sku)",
        "CREATE TABLE IF NOT EXISTS support_messages ("
        " id INTEGER PRIMARY KEY,"
        " conversation TEXT NOT NULL,"
        " email TEXT NOT NULL,"
        " message TEXT NOT NULL,"
        " created TEXT NOT NULL)",
    };
    for (const char *statement : schema) {
        QSqlQuery query(db);
        if (!query.prepare(QString::fromLatin1(statement)) || !query.exec()) {
            if (whyNot)
                *whyNot = query.lastError().text();
            return false;
        }
    }
    return true;
}

bool ReviewStore::addReview(const Review &r)
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.prepare(QStringLiteral(
        "INSERT OR IGNORE INTO reviews (sku, score, title, review, language, name, email, source, public, created, digest)"
        " VALUES (:sku, :score, :title, :review, :language, :name, :email, :source, :public, :created, :digest)"));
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
    query.bindValue(QStringLiteral(":digest"), reviewDigest(r));
    return query.exec();
}

RatingSummary ReviewStore::summary(const QString &sku)
{
    RatingSummary result;
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.prepare(QStringLiteral("SELECT AVG(score), COUNT(*) FROM reviews WHERE sku = :sku"));
    query.bindValue(QStringLiteral(":sku"), sku);
    if (query.exec() && query.next()) {
        result.count = query.value(1).toLongLong();
        result.average = result.count > 0 ? query.value(0).toDouble() : 0.0;
    }
    return result;
}

bool ReviewStore::addChatMessage(const QString &conversation, const QString &email, const QString &message)
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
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
    if (query.exec() && query.next())
        return query.value(0).toLongLong();
    return 0;
}

} // namespace makerserver
