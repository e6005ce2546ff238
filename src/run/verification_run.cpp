#include "run/verification_run.h"

#include "lookup/lookup_handler.h"
#include "lookup/lookup_slot.h"
#include "platform/process_activity.h"
#include "smtp/verifier.h"
#include "smtp/verifier_handler.h"

VerificationRun::VerificationRun(QObject *parent) : QObject(parent)
{
    MailVerifier.resize(1);
    Lookup.resize(1);
    for (QTimer **timer : {&m_timer1, &m_verifierTimeout}) {
        *timer = new QTimer(this);
        (*timer)->setInterval(0);
        (*timer)->stop();
    }
}

VerificationRun::~VerificationRun() = default;

bool VerificationRun::Entry_Verified(const QString &address)
{
    return !Address_Checked.insert(AddressBase::keyOf(address));
}
