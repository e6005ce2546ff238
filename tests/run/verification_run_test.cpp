// The run without a window: its connection and lookup slots as the
// schedulers ask about them, and the addresses it has counted.

#include "run/verification_run.h"

#include "app/core/failures.h"
#include "lookup/lookup_slot.h"
#include "smtp/verifier.h"

#include <gtest/gtest.h>

#include <memory>

TEST(VerificationRunTest, SlotQueriesTreatMissingSlotsAsEmpty)
{
    VerificationRun run;
    run.MailVerifier.resize(3);
    run.MailVerifier[1] = std::make_unique<cVerifier>();
    EXPECT_FALSE(run.VerifierInterface_VerifierIsNil(1));
    EXPECT_FALSE(run.VerifierInterface_VerifierIsLocked(1));
    run.VerifierInterface_VerifierLock(1);
    EXPECT_TRUE(run.VerifierInterface_VerifierIsLocked(1));
    run.VerifierInterface_VerifierSetRetries(1, 4);
    EXPECT_EQ(run.MailVerifier[1]->Retries, 4);
    // An empty slot, and one past the array (connections raised during
    // a run), read as done, locked and not connected.
    for (qint64 slot : {2, 7}) {
        EXPECT_TRUE(run.VerifierInterface_VerifierIsNil(slot));
        EXPECT_TRUE(run.VerifierInterface_VerifierIsDone(slot));
        EXPECT_TRUE(run.VerifierInterface_VerifierIsLocked(slot));
        EXPECT_FALSE(run.VerifierInterface_VerifierIsConnected(slot));
        run.VerifierInterface_VerifierClose(slot);
    }
    run.VerifierInterface_VerifierClose(1);
    EXPECT_TRUE(run.MailVerifier[1]->isDone);
    EXPECT_FALSE(run.MailVerifier[1]->isLocked);
    // Lookup slots past the array read as busy and empty.
    EXPECT_TRUE(run.LookupInterface_LookupisRunning(7));
    EXPECT_TRUE(run.LookupInterface_LookupIsNil(7));
}

TEST(VerificationRunTest, EachAddressIsCountedOncePerRun)
{
    VerificationRun run;
    EXPECT_FALSE(run.Entry_Verified(QStringLiteral("ann@example.com")));
    EXPECT_TRUE(run.Entry_Verified(QStringLiteral("ann@example.com")));
    EXPECT_TRUE(run.Entry_Verified(QStringLiteral("ANN@example.com")));
    EXPECT_FALSE(run.Entry_Verified(QString()));
    EXPECT_TRUE(run.Entry_Verified(QString()));
    run.Address_Checked.clear(); // the start of the next run
    EXPECT_FALSE(run.Entry_Verified(QStringLiteral("ann@example.com")));
}
