// The handlers of the verification results and errors: each outcome of the
// SMTP engine becomes the row's cells, picture and result code, or the typed
// address's result line, and moves the run's counters once per address.

#include "run/verification_run.h"

#include "model/queue_model.h"
#include "run/run_support.h"
#include "smtp/result_codes.h"
#include "smtp/verifier.h"
#include "texts/net_errors.h"

namespace Code = VerifyResultCode;

namespace {

struct CodeLook {
    EntryPicture picture;
    bool isError;
};

CodeLook lookOf(qint64 code)
{
    switch (code) {
    case Code::kValid:
    case Code::kLooksValid:
        return {EntryPicture::Icon_OK_Thick, false};
    case Code::kBad:
    case Code::kLooksBad:
        return {EntryPicture::Icon_KO_Thick, true};
    case Code::kTimeOut:
    case Code::kUnableToTest:
        return {EntryPicture::IconAlert, true};
    case Code::kRetryNotice:
        return {EntryPicture::Icon_Refresh, false};
    default:
        return {EntryPicture::IconAlert, false};
    }
}

QString retryLabel(const QString &count)
{
    return Multilingua::kRetry() + QStringLiteral(" [") + count + u']';
}

QString errorLabel(qint64 errorCode)
{
    return u'[' + GenericStrings::kError() + QStringLiteral(" #") + QString::number(errorCode) + u']';
}

QString errorDetail(qint64 errorCode)
{
    return errorLabel(errorCode) + u' ' + Library::OTError(errorCode);
}

} // namespace

// ---- Shared steps -----------------------------------------------------------------------------

// An armed watchdog starts its countdown again: results are still coming.
void VerificationRun::restartWatchdog()
{
    if (QTimer *watchdog = VerifierTimeout(); watchdog && runsupport::isArmedOnce(*watchdog))
        watchdog->start();
}

// The end-of-list test at the start of a result or error: true (and the run
// ended with the done status) when every row already has its result.
bool VerificationRun::endIfListComplete(qint64 row, bool rowBeyondEnds)
{
    const qint64 rows = queueList().count();
    if (Status_Verified_Count < rows && !(rowBeyondEnds && row >= rows))
        return false;
    Q_EMIT statusText(runsupport::doneStatus(Status_Verified_Count, rows), false);
    Verify_Finish();
    return true;
}

// A row that got its first result in this event is counted.
void VerificationRun::countNewlyFinal(qint64 row, const QString &before)
{
    if (!before.isEmpty() || queueList().cell(row, EntryCell::kResultCode).isEmpty())
        return;
    Status_Verified_Count += 1;
    Q_EMIT countsChanged();
    Q_EMIT progressShown(int(double(Status_Verified_Count) / double(queueList().count()) * 100.0));
    Q_EMIT documentChanged();
}

// A result still on its way when a list run ended (after the user's stop)
// lands on its row; the counters then follow the list again.
void VerificationRun::countLateResult(qint64 row)
{
    if (Status_Processing || row < 0 || page != 0)
        return;
    Q_EMIT countResultsAsked();
    Q_EMIT countsChanged();
}

// ---- Results ------------------------------------------------------------------------------------

void VerificationRun::VerifierInterface_VerifyResult(qint64 row, const QString &text, qint64 code, const QString &response)
{
    catchAndLog(QStringLiteral("[VerifierHandler] VerifyResult (event)"), CatchKinds::Common, [&] {
        // Only a result that comes after the run has ended is counted late:
        // the event that ends the run leaves the end's figures on show.
        const bool afterTheRun = !Status_Processing;
        const CodeLook look = lookOf(code);
        if (row == -1) {
            singleVerifyResult(text, code, response, look.isError);
        } else if (code == Code::kRetryNotice && !Status_Processing) {
            // After the end of the run a retry notice reopens no row.
        } else if (!endIfListComplete(row, true)) {
            listVerifyResult(row, text, code, response, look.picture);
        }
        if (afterTheRun)
            countLateResult(row);
        restartWatchdog();
    });
}

void VerificationRun::singleVerifyResult(const QString &text, qint64 code, const QString &response, bool isError)
{
    Status_SingleEntrySMTPResponse = response;
    const auto finalResult = [&](EntryPicture picture, const QString &line, bool error, qint64 VerificationRun::*counter) {
        Status_Verified_Count += 1;
        Q_EMIT singlePicture(picture);
        Q_EMIT singleResult(line, error);
        this->*counter = 1;
        Q_EMIT countsChanged();
        Verify_Finish();
    };
    switch (code) {
    case Code::kRetryNotice:
        Q_EMIT singlePicture(EntryPicture::Icon_Refresh);
        Q_EMIT singleResult(retryLabel(text), true);
        Q_EMIT countsChanged();
        return;
    case Code::kTimeOut:
        finalResult(EntryPicture::IconAlert, GenericStrings::kTimeOut(), true, &VerificationRun::Error_Count);
        return;
    case Code::kUnableToTest:
        finalResult(EntryPicture::IconAlert, Multilingua::kUnableToTest(), true, &VerificationRun::Error_Count);
        return;
    case Code::kBad:
    case Code::kLooksBad:
        finalResult(EntryPicture::Icon_KO_Thick, Multilingua::kAddresseIsBad(), isError, &VerificationRun::Bad_Count);
        return;
    case Code::kValid:
    case Code::kLooksValid:
        finalResult(EntryPicture::Icon_OK_Thick, Multilingua::kAddresseIsValid(), isError, &VerificationRun::Good_Count);
        return;
    default:
        Verify_Finish();
        return;
    }
}

void VerificationRun::listVerifyResult(qint64 row, const QString &text, qint64 code, const QString &response,
                                EntryPicture picture)
{
    // A user rule's verdict stands: no connection's report replaces it.
    if (holdsRuleVerdict(row))
        return;
    QueueListModel &list = queueList();
    Q_EMIT rowShown(row);
    list.setPicture(row, picture);
    Entry_Update(row, EntryCell::kDetail, text);
    list.setTag(row, EntryCell::kVerifierStatus, response);
    const QString before = list.cell(row, EntryCell::kResultCode);

    // The counter of the result; `always` counts a new address also when the
    // row had a result before. A row with its first result is shown by
    // countNewlyFinal's refresh right after, which replaces all that this
    // one would show: the counts are only settled here.
    const auto count = [&](qint64 VerificationRun::*counter, bool always) {
        const bool newlyFinal = before.isEmpty() && !list.cell(row, EntryCell::kResultCode).isEmpty();
        if (!always && !newlyFinal)
            return;
        if (!Entry_Verified(list.cell(row, EntryCell::kAddress)))
            this->*counter += 1;
        if (newlyFinal)
            Q_EMIT countsSettled();
        else
            Q_EMIT countsChanged();
    };
    switch (code) {
    case Code::kValid:
    case Code::kLooksValid:
        Entry_Update(row, EntryCell::kProgress, code == Code::kValid ? Multilingua::kGood() : Multilingua::kLooksGood());
        Entry_Update(row, EntryCell::kResultCode, code == Code::kValid ? QStringLiteral("2") : QStringLiteral("1"));
        count(&VerificationRun::Good_Count, false);
        break;
    case Code::kBad:
    case Code::kLooksBad:
        Entry_Update(row, EntryCell::kProgress, code == Code::kBad ? Multilingua::kBad() : Multilingua::kLooksBad());
        Entry_Update(row, EntryCell::kResultCode, code == Code::kBad ? QStringLiteral("-2") : QStringLiteral("-1"));
        count(&VerificationRun::Bad_Count, true);
        break;
    case Code::kTimeOut:
        Entry_Update(row, EntryCell::kProgress, GenericStrings::kTimeOut());
        Entry_Update(row, EntryCell::kResultCode, QStringLiteral("3"));
        Entry_Update(row, EntryCell::kDetail,
                     catalogue::replaceFirst(kErrors::kError_ConnectionClosedAfterRetries(), QStringLiteral("%1"),
                                             QString::number(runsupport::settings().Prefs_VerifierRetries)));
        count(&VerificationRun::Error_Count, false);
        break;
    case Code::kUnableToTest:
        Entry_Update(row, EntryCell::kProgress, Multilingua::kUnableToTest());
        Entry_Update(row, EntryCell::kResultCode, QStringLiteral("3"));
        Entry_Update(row, EntryCell::kDetail, text);
        count(&VerificationRun::Error_Count, false);
        break;
    case Code::kRetryNotice:
        Entry_Update(row, EntryCell::kProgress, retryLabel(text));
        Entry_Update(row, EntryCell::kRetries, text);
        Entry_Update(row, EntryCell::kDetail, retryLabel(text));
        break;
    default:
        break;
    }
    countNewlyFinal(row, before);
}

// ---- Errors ---------------------------------------------------------------------------------------

void VerificationRun::VerifierInterface_VerifyError(qint64 row, qint64 errorCode, qint64 retries)
{
    catchAndLog(QStringLiteral("[VerifierHandler] VerifyError (event)"), CatchKinds::Common, [&] {
        const bool afterTheRun = !Status_Processing;
        if (row == -1) {
            singleVerifyError(errorCode, retries);
        } else if (retries <= runsupport::settings().Prefs_VerifierRetries && !Status_Processing) {
            // After the end of the run an error that would retry reopens no row.
        } else if (!endIfListComplete(row, false)) {
            listVerifyError(row, errorCode, retries);
        }
        if (afterTheRun)
            countLateResult(row);
        restartWatchdog();
    });
}

// The typed address: the error is shown; while retries are left the next
// attempt starts at once (on the next mail exchanger) and the address is not
// counted; once they are used up the address ends unable to test. The
// engine reports one error twice: the second report changes nothing.
void VerificationRun::singleVerifyError(qint64 errorCode, qint64 retries)
{
    if (Status_Verified_Count > 0 || retries <= singleAttempt)
        return;
    Q_EMIT singleResult(errorDetail(errorCode), true);
    Q_EMIT singlePicture(EntryPicture::Icon_KO_Thick);
    if (retries > runsupport::settings().Prefs_VerifierRetries) {
        Status_Verified_Count += 1;
        Error_Count = 1;
        Verify_Finish();
    } else if (Status_Processing) {
        singleAttempt = retries;
        cVerifier &slot = runsupport::required(MailVerifier.size() > 1 ? MailVerifier[1].get() : nullptr);
        slot.Init(1, m_verifierBridge, -1, singleAddress, singleExchangers);
        slot.Retries = retries;
        slot.Connect();
    }
    Q_EMIT countsChanged();
}

void VerificationRun::listVerifyError(qint64 row, qint64 errorCode, qint64 retries)
{
    if (holdsRuleVerdict(row))
        return;
    QueueListModel &list = queueList();
    Q_EMIT rowShown(row);
    list.setPicture(row, EntryPicture::IconAlert);
    Entry_Update(row, EntryCell::kDetail, errorDetail(errorCode));
    const QString before = list.cell(row, EntryCell::kResultCode);
    if (retries <= runsupport::settings().Prefs_VerifierRetries) {
        Entry_Update(row, EntryCell::kProgress, retryLabel(QString::number(retries)));
        Entry_Update(row, EntryCell::kVerifierStatus, QString());
    } else {
        Entry_Update(row, EntryCell::kProgress, errorLabel(errorCode));
        Entry_Update(row, EntryCell::kResultCode, QStringLiteral("3"));
        if (before.isEmpty() && !Entry_Verified(list.cell(row, EntryCell::kAddress)))
            Error_Count += 1;
        // A first result is shown by countNewlyFinal's refresh.
        if (before.isEmpty())
            Q_EMIT countsSettled();
        else
            Q_EMIT countsChanged();
    }
    countNewlyFinal(row, before);
}
