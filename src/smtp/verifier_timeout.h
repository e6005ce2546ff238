#pragma once

// cVerifierTimeOut: the reply time-out of one connection slot. A single-shot
// timer on the main thread that fires when the mail server has given no sign
// of life for Prefs_VerifierTimeOut ms. On expiry it counts one more attempt
// for the row under test and either connects the slot again, to the next
// mail exchanger, or, once the retries are used up, reports the time-out for
// the rest of the batch and frees the slot.

#include <QPointer>
#include <QTimer>

class cVerifier;

class cVerifierTimeOut : public QTimer {
    Q_OBJECT
public:
    explicit cVerifierTimeOut(QObject *parent = nullptr);

    QPointer<cVerifier> TargetVerifier; // the slot watched
    qint64 Retries = 0;                 // the attempt number worked out at the last expiry

    // Watches the slot and arms the timer.
    void Init(cVerifier *target);
    // Arms the timer again: one shot, Prefs_VerifierTimeOut ms from now.
    void Reset();
    void Stop();

    // The expiry (also callable by tests).
    void Event_Action();
};
