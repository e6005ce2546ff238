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
}

VerificationRun::~VerificationRun() = default;

bool VerificationRun::Entry_Verified(const QString &address)
{
    return !Address_Checked.insert(AddressBase::keyOf(address));
}
