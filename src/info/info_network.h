#pragma once

// The HTTP client of the about, update and review windows: one
// QNetworkAccessManager on the main thread. Certificate checks are always on
// (nothing here ignores an SSL error) and redirects are never followed by the
// client itself: a 3xx reply comes back as it is.
//
// A reply that carries an HTTP status is the server's answer, whatever the
// status; only a reply without one (no connection, time-out, TLS failure)
// is a failed request.

#include <QByteArray>
#include <QNetworkReply>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

namespace info {

QNetworkAccessManager &network();

// A request for the address with the time-out (whole seconds; it bounds the
// time without data) and the client's redirect policy.
QNetworkRequest makeRequest(const QUrl &url, int timeoutSeconds);

// The address as the servers' replies give it: taken as it is, without
// trimming; characters a URL cannot hold are percent-encoded.
QUrl addressFromText(const QString &text);

// The reply's HTTP status, or 0 when it has none (the request failed).
int httpStatus(const QNetworkReply *reply);

} // namespace info
