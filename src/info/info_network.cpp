/*
 * Supplies the shared network manager, created on first use and parented to the application
 * object, along with small helpers for requests, addresses and reply statuses.
 */
#include "info/info_network.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>

namespace info {

QNetworkAccessManager &network()
{
    // The guarded pointer empties if the application object deletes the manager, so a later call
    // builds a new one.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

QNetworkRequest makeRequest(const QUrl &url, int timeoutSeconds)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Seconds become milliseconds: 10 gives a transfer time-out of 10000 ms.
    request.setTransferTimeout(timeoutSeconds * 1000);
    return request;
}

QUrl addressFromText(const QString &text)
{
    return QUrl(text, QUrl::TolerantMode);
}

int httpStatus(const QNetworkReply *reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? status.toInt() : 0;
}

} // namespace info
