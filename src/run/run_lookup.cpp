// The handlers of the lookup bridge's events: the scheduler's queries
// (answered from the mirror Queue), the start of a lookup on a slot, the
// DNS-server rotation, the end of a pass, and the lookup results written
// into the rows of a domain or into the typed address's test.

#include "run/verification_run.h"

#include "model/queue_model.h"
#include "lookup/lookup_interface.h"
#include "lookup/lookup_slot.h"
#include "platform/syslog.h"
#include "run/run_support.h"
#include "smtp/verifier.h"
#include "texts/internet.h"

#include <QTimer>

#include <optional>

namespace {

const QString kCr = QStringLiteral("\r");

} // namespace

// ---- Queries -------------------------------------------------------------------------------

qint64 VerificationRun::LookupInterface_EntryGetListCount()
{
    return Queue_ListCount;
}

QString VerificationRun::LookupInterface_EntryGetDomain(qint64 row)
{
    return Queue_Get(row, EntryCell::kDomain);
}

QString VerificationRun::LookupInterface_EntryGetCellValueStr(qint64 row, qint64 column)
{
    if (row < 0 || row >= Queue_ListCount)
        return QString();
    if (!EntryCell::isCell(column))
        throw OutOfBoundsException(QStringLiteral("no cell %1").arg(column));
    // A row whose domain's result is on its way into it needs no lookup.
    if (column == EntryCell::kLookupDone && lookupRows.waits(row))
        return Multilingua::kDone();
    return Queue_Get(row, column);
}

QString VerificationRun::LookupInterface_EntryGetEmail(qint64 row)
{
    return Queue_Get(row, EntryCell::kAddress);
}

bool VerificationRun::LookupInterface_EntryCheckWithRules(qint64 row)
{
    if (row < 0 || row >= Queue_ListCount)
        return false;
    return CheckWithRules(row, Queue_Get(row, EntryCell::kAddress), false);
}

// A row that a rule has decided meanwhile (the lookup result of its domain
// asked the rules first) is not decided twice.
void VerificationRun::LookupInterface_EntryCheckWithRulesUpdateUI(qint64 row)
{
    if (row < 0 || row >= Queue_ListCount || holdsRuleVerdict(row))
        return;
    CheckWithRules(row, Queue_Get(row, EntryCell::kAddress), true);
}

// ---- Announcements --------------------------------------------------------------------------

void VerificationRun::LookupInterface_UpdateLog(const QString &text, qint64 channel)
{
    ShowLog(text, channel);
}

void VerificationRun::LookupInterface_Finish()
{
    const qint64 rows = queueList().count();
    if (rows != Status_Verified_Count)
        return;
    Q_EMIT statusText(runsupport::doneStatus(Status_Verified_Count, rows), false);
    Verify_Finish();
}

// ---- Starting a lookup ------------------------------------------------------------------------

void VerificationRun::LookupInterface_LookupInit(qint64 slot, qint64 row)
{
    const auto report = [](const QString &text) { platform::systemLog(text); };
    try {
        // After the run has ended no lookup starts.
        if (!Status_Processing)
            return;
        if (slot < 0 || slot >= qint64(Lookup.size()))
            throw OutOfBoundsException(QStringLiteral("no lookup slot"));
        cLookUp *lookup = Lookup[size_t(slot)].get();
        if (!lookup)
            throw NilObjectException(QStringLiteral("The window has no such control."));
        if (row < 0 || row >= Queue.rowCount())
            throw OutOfBoundsException(QStringLiteral("no such row in the mirror"));
        lookup->Init(slot, m_lookupBridge, row, Queue.cell(row, EntryCell::kDomain));
        lookup->Run();
    } catch (const NilObjectException &) {
        report(QStringLiteral("NilObjectException in LookupInterface.LookupInit() event"));
    } catch (const OutOfBoundsException &) {
        report(QStringLiteral("OutOfBoundsException in LookupInterface.LookupInit() event, inNum = ")
               + QString::number(slot) + QStringLiteral(" array size =") + QString::number(qint64(Lookup.size()) - 1));
    } catch (const TypeMismatchException &) {
        report(QStringLiteral("TypeMismatchException in LookupInterface.LookupInit() event"));
    } catch (const IllegalCastException &) {
        report(QStringLiteral("IllegalCastException in LookupInterface.LookupInit() event"));
    } catch (const StackOverflowException &) {
        report(QStringLiteral("StackOverflowException in LookupInterface.LookupInit() event"));
    } catch (const ThreadAccessingUIException &) {
        report(QStringLiteral("ThreadAccessingUIException in LookupInterface.LookupInit() event"));
    } catch (const IOException &) {
        report(QStringLiteral("IOException in LookupInterface.LookupInit() event"));
    }
}

// The servers in turn from the preferences' table.
QString VerificationRun::LookupInterface_LookupGetNextDNSAddress()
{
    const MainSettings &prefs = runsupport::settings();
    return LookupInterface_LookupGetNextDNSAddress(prefs.DNSServers, prefs.Prefs_DNSServer_Default);
}

// ---- Lookup results ---------------------------------------------------------------------------

namespace {

// What a failed lookup gives a row, by the setting Prefs_LookupFailureRule.
struct FailureOutcome {
    QString server;
    QString result;
    QString code;
    EntryPicture picture;
    qint64 VerificationRun::*counter;
};

std::optional<FailureOutcome> failureOutcome(qint64 rule)
{
    switch (rule) {
    case -2:
        return FailureOutcome{Multilingua::kNotFound(), Multilingua::kBad(), QStringLiteral("-2"),
                              EntryPicture::Icon_KO_Thick, &VerificationRun::Bad_Count};
    case 2:
        return FailureOutcome{Multilingua::kNoResponse(),
                              Multilingua::kGood() + u'(' + GenericStrings::kDefault() + u')', QStringLiteral("2"),
                              EntryPicture::Icon_OK_Thick, &VerificationRun::Good_Count};
    case 3:
        return FailureOutcome{Multilingua::kNoResponse(), Multilingua::kUnableToTest(), QStringLiteral("3"),
                              EntryPicture::IconAlert, &VerificationRun::Error_Count};
    default:
        return std::nullopt;
    }
}

} // namespace

void VerificationRun::LookupInterface_LookupResult(qint64 row, const QString &hosts, qint64 code,
                                                   const QString &raw, bool failed)
{
    catchAndLog(QStringLiteral("[LookUpHandler] LookUpResult (event)"), CatchKinds::Common, [&] {
        LookupRunning = true;
        if (row == -1)
            singleLookupResult(hosts, code, raw, failed);
        else
            listLookupResult(row, hosts, code, raw);
        LookupRunning = false;
    });
}

void VerificationRun::listLookupResult(qint64 row, const QString &hosts, qint64 code, const QString &raw)
{
    QueueListModel &list = queueList();
    ShowLog(QStringLiteral("MX Result <") + list.cell(row, EntryCell::kAddress) + QStringLiteral("> -> [") + hosts
                + u']' + kCr,
            0);
    // The rows of the domain: the row and those that follow it with its
    // domain.
    const QString domain = list.cell(row, EntryCell::kDomain);
    qint64 end = row + 1;
    while (end < list.count() && runsupport::sameText(list.cell(end, EntryCell::kDomain), domain))
        ++end;
    const LookupRowWrites::Result result{row, hosts, code, QString::fromLatin1(raw.toUtf8().toBase64())};
    lookupRows.add(row, end, result);
    // Outside a run every row is written at once.
    if (!Status_Processing) {
        writeAllLookupRows();
        return;
    }
    writeLookupRowsShare();
}

// The user's rules come first, for every row of the domain: a row that
// holds a rule's verdict keeps it, and a row that a rule decides now gets no
// lookup result (and so no SMTP test). A row that fails leaves the result's
// other rows as they are.
bool VerificationRun::writeWaitingLookupRow(qint64 r, const LookupRowWrites::Result &result)
{
    return runsupport::completesOrLogs(QStringLiteral("[LookUpHandler] LookUpResult (event)"), CatchKinds::Common, [&] {
        if (!holdsRuleVerdict(r) && !CheckWithRules(r, queueList().cell(r, EntryCell::kAddress), true))
            writeLookupResult(r, result.hosts, result.code, result.rawTag);
    });
}

void VerificationRun::writeLookupRowsShare()
{
    // A small domain is written whole; a large one a budget's worth at a
    // time, the rest at the next turn of the event loop.
    constexpr int kLeastRows = 64;
    const DisplayBatch batch(*this);
    const bool left = lookupRows.writeSome(
        deliveryLimit() > 0 ? 1 : kLeastRows, deliveryBudgetMs(), deliveryLimit(),
        [this](qint64 r, const LookupRowWrites::Result &result) { return writeWaitingLookupRow(r, result); });
    if (!left)
        return;
    startShareNextTurn(VerificationRun::Share::LookupRows, [this] { writeLookupRowsShare(); });
}

void VerificationRun::writeLookupRowsThrough(qint64 row)
{
    if (lookupRows.isEmpty())
        return;
    lookupRows.writeThrough(
        row, [this](qint64 r, const LookupRowWrites::Result &result) { return writeWaitingLookupRow(r, result); });
}

void VerificationRun::writeAllLookupRows()
{
    if (lookupRows.isEmpty())
        return;
    lookupRows.writeAll(
        [this](qint64 r, const LookupRowWrites::Result &result) { return writeWaitingLookupRow(r, result); });
    stopShare(VerificationRun::Share::LookupRows);
}

// One row's share of a domain's lookup result. A row whose test has ended
// keeps its cells: a second lookup of the domain (started while the first
// one's answer was on its way) may answer after the rows' verdicts.
void VerificationRun::writeLookupResult(qint64 r, const QString &hosts, qint64 code, const QString &rawTag)
{
    QueueListModel &list = queueList();
    const QString before = list.cell(r, EntryCell::kResultCode);
    if (!before.isEmpty())
        return;
    if (code == kLookupResultFailed) {
        if (const std::optional<FailureOutcome> outcome = failureOutcome(runsupport::settings().Prefs_LookupFailureRule)) {
            Entry_Update(r, EntryCell::kLookupOutcome, outcome->server);
            Entry_Update(r, EntryCell::kProgress, outcome->result);
            Entry_Update(r, EntryCell::kResultCode, outcome->code);
            list.setPicture(r, outcome->picture);
            if (before.isEmpty() && !list.cell(r, EntryCell::kResultCode).isEmpty()
                && !Entry_Verified(list.cell(r, EntryCell::kAddress))) {
                Status_Verified_Count += 1;
                showProgress();
                Q_EMIT documentChanged();
                this->*(outcome->counter) += 1;
                Q_EMIT countsChanged();
            }
        }
    } else if (code == kLookupResultFound) {
        Entry_Update(r, EntryCell::kLookupOutcome, Multilingua::kFound());
        Entry_Update(r, EntryCell::kExchangers, hosts);
    }
    Entry_Update(r, EntryCell::kLookupDone, Multilingua::kDone());
    Entry_Update(r, EntryCell::kDetail, hosts);
    list.setTag(r, EntryCell::kDetail, rawTag);
    Status_Lookup_Count += 1;
}

void VerificationRun::showProgress()
{
    Q_EMIT progressShown(int(double(Status_Verified_Count) / double(queueList().count()) * 100.0));
}

void VerificationRun::singleLookupResult(const QString &hosts, qint64 code, const QString &raw, bool failed)
{
    ShowLog(QStringLiteral("MX <") + singleAddress + QStringLiteral("> -> [") + hosts + u']' + kCr, -1);
    Status_SingleEntryLookupResult = raw;
    // After a stop nothing more happens for the typed address.
    if (!Status_Processing)
        return;
    if (code == kLookupResultFailed) {
        switch (runsupport::settings().Prefs_LookupFailureRule) {
        case -2:
            Q_EMIT singlePicture(EntryPicture::Icon_KO_Thick);
            Q_EMIT singleResult(Multilingua::kAddresseIsBad(), true);
            Bad_Count = 1;
            break;
        case 2:
            if (failed) {
                Q_EMIT singleResult(Multilingua::kGood() + u'(' + GenericStrings::kDefault() + u')', false);
                Q_EMIT singlePicture(EntryPicture::Icon_OK_Thick);
                Good_Count = 1;
            }
            break;
        case 3:
            Q_EMIT singleResult(Multilingua::kUnableToTest(), true);
            Q_EMIT singlePicture(EntryPicture::IconAlert);
            Error_Count = 1;
            break;
        default:
            break;
        }
        Q_EMIT countsChanged();
        Verify_Finish();
    } else if (code == kLookupResultFound) {
        singleExchangers = hosts;
        singleAttempt = 1;
        cVerifier *slot = MailVerifier.size() > 1 ? MailVerifier[1].get() : nullptr;
        if (!slot)
            throw NilObjectException(QStringLiteral("The window has no such control."));
        slot->Init(1, m_verifierBridge, -1, singleAddress, hosts);
        slot->Retries = 1;
        slot->Connect();
    }
}
