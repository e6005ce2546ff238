#include "smtp/verifier_handler.h"

#include "app/core/exception_log.h"
#include "smtp/engine_support.h"
#include "texts/catalogue.h"

using smtp_engine::sameText;
using smtp_engine::settings;

namespace {

// The cells of a list entry that the scheduler reads.
constexpr qint64 kCellProgress = 5;
constexpr qint64 kCellLookupDone = 10;
constexpr qint64 kCellExchangers = 12;

} // namespace

cVerifierHandler::cVerifierHandler(cVerifierInterface *bridge, QObject *parent)
    : QObject(parent), VerifierInterface(bridge), m_queue(QStringLiteral("[cVerifierHandler] "), 100)
{
    m_queue.setDeliver([this](const WorkerRecord &record) { deliver(record); });
}

cVerifierInterface &cVerifierHandler::bridge() const
{
    if (!VerifierInterface)
        throw NilObjectException(QStringLiteral("no verifier bridge"));
    return *VerifierInterface;
}

void cVerifierHandler::Run()
{
    m_running = true;
    try {
        runBody();
        m_running = false;
    } catch (...) {
        m_running = false;
        m_queue.InterfaceHandlerTimer_Flush();
        try {
            logOrRethrow(std::current_exception(), QStringLiteral("[cVerifierHandler] Run (event)"),
                         CatchKinds::CommonPlus3);
        } catch (...) {
            logUnhandledException(std::current_exception());
        }
    }
}

void cVerifierHandler::runBody()
{
    m_queue.InterfaceHandlerTimer_Create();
    // The previous run's records (lock, retries, init, marks) are applied
    // before anything is read.
    m_queue.deliverPending();
    VerifierInterface_SendVerifierHandlerRunning(true);

    const qint64 count = bridge().SendEntryGetListCount();
    while (Last < count && isUnderWayOrFinished(Last))
        ++Last;
    if (Last < count && isReady(Last)) {
        sweepSlots();
        const QString domain = bridge().SendEntryGetDomain(Last);
        if (takeFreeSlot())
            markBatch(domain);
    }

    VerifierInterface_SendVerifierActivateTimeout(Last);
    VerifierInterface_SendUpdateEntryNum(Last);
    VerifierInterface_SendVerifierHandlerRunning(false);
    m_queue.InterfaceHandlerTimer_Flush();
}

// A row with a result, a progress text or a verifier status is under way or
// finished.
bool cVerifierHandler::isUnderWayOrFinished(qint64 row) const
{
    return !bridge().SendEntryGetCellValueStr(row, kCellProgress).isEmpty()
        || !bridge().SendEntryGetStatus(row).isEmpty();
}

// Its MX lookup is done and its mail exchangers are known.
bool cVerifierHandler::isReady(qint64 row) const
{
    return sameText(bridge().SendEntryGetCellValueStr(row, kCellLookupDone), Multilingua::kDone())
        && !bridge().SendEntryGetCellValueStr(row, kCellExchangers).isEmpty();
}

qint64 cVerifierHandler::slotCount() const
{
    return Slots >= 0 ? Slots : settings().Prefs_MaxConnections;
}

void cVerifierHandler::sweepSlots()
{
    for (qint64 slot = 1; slot <= slotCount(); ++slot) {
        if (bridge().SendVerifierIsNil(slot))
            continue;
        if (bridge().SendVerifierIsConnected(slot))
            VerifierInterface_SendVerifierPoll(slot);
        else if (bridge().SendVerifierIsDone(slot))
            VerifierInterface_SendVerifierClose(slot);
    }
}

bool cVerifierHandler::takeFreeSlot()
{
    for (qint64 slot = 1; slot <= slotCount(); ++slot) {
        if (Last < bridge().SendEntryGetListCount() && !bridge().SendVerifierIsNil(slot)
            && !bridge().SendVerifierIsLocked(slot)) {
            takeSlot(slot);
            return true;
        }
    }
    return false;
}

void cVerifierHandler::takeSlot(qint64 slot)
{
    VerifierInterface_SendVerifierLock(slot);
    VerifierInterface_SendEntryUpdateProgress(Last, kStatus::kStatus_Connecting());
    const qint64 attempt = bridge().SendEntryGetRetries(Last) + 1;
    VerifierInterface_SendVerifierSetRetries(slot, attempt);
    VerifierInterface_SendEntrySetRetries(Last, attempt);
    VerifierInterface_SendVerifierInit(slot, Last);
    VerifierInterface_SendEntrySelect(Last);
}

// The rows that the slot's connection goes on to test after the taken one
// are marked as connecting: the following rows of the same domain, up to the
// group size, stopping at a row that already has its result (the connection
// stops there too, and the result must stay as it is).
void cVerifierHandler::markBatch(const QString &domain)
{
    const QString connecting = kStatus::kStatus_Connecting();
    for (qint64 inBatch = 1; inBatch < settings().Prefs_Group; ++inBatch) {
        ++Last;
        if (Last > bridge().SendEntryGetListCount() - 1)
            return;
        if (!sameText(bridge().SendEntryGetDomain(Last), domain) || bridge().SendEntryIsVerified(Last))
            return;
        VerifierInterface_SendEntryUpdateProgress(Last, connecting);
    }
}

// ---- The queue ------------------------------------------------------------------

void cVerifierHandler::VerifierInterface_SendVerifierHandlerRunning(bool running)
{
    m_queue.append(QStringLiteral("VerifierHandlerRunning"), {running ? QStringLiteral("1") : QStringLiteral("0")});
}

void cVerifierHandler::VerifierInterface_SendVerifierPoll(qint64 slot)
{
    m_queue.append(QStringLiteral("VerifierPoll"), {QString::number(slot)});
}

void cVerifierHandler::VerifierInterface_SendVerifierClose(qint64 slot)
{
    m_queue.append(QStringLiteral("VerifierClose"), {QString::number(slot)});
}

void cVerifierHandler::VerifierInterface_SendVerifierLock(qint64 slot)
{
    m_queue.append(QStringLiteral("VerifierLock"), {QString::number(slot)});
}

void cVerifierHandler::VerifierInterface_SendEntryUpdateProgress(qint64 row, const QString &text)
{
    m_queue.append(QStringLiteral("EntryUpdateProgress"), {QString::number(row), text});
}

void cVerifierHandler::VerifierInterface_SendVerifierSetRetries(qint64 slot, qint64 retries)
{
    m_queue.append(QStringLiteral("VerifierSetRetries"), {QString::number(slot), QString::number(retries)});
}

void cVerifierHandler::VerifierInterface_SendEntrySetRetries(qint64 row, qint64 retries)
{
    m_queue.append(QStringLiteral("EntrySetRetries"), {QString::number(row), QString::number(retries)});
}

void cVerifierHandler::VerifierInterface_SendVerifierInit(qint64 slot, qint64 row)
{
    m_queue.append(QStringLiteral("VerifierInit"), {QString::number(slot), QString::number(row)});
}

void cVerifierHandler::VerifierInterface_SendEntrySelect(qint64 row)
{
    m_queue.append(QStringLiteral("EntrySelect"), {QString::number(row)});
}

void cVerifierHandler::VerifierInterface_SendVerifierActivateTimeout(qint64 row)
{
    m_queue.append(QStringLiteral("VerifierActivateTimeout"), {QString::number(row)});
}

void cVerifierHandler::VerifierInterface_SendUpdateEntryNum(qint64 row)
{
    m_queue.append(QStringLiteral("UpdateEntryNum"), {QString::number(row)});
}

void cVerifierHandler::deliver(const WorkerRecord &r)
{
    cVerifierInterface &to = bridge();
    if (r.name == QLatin1String("VerifierHandlerRunning"))
        to.SendVerifierHandlerRunning(r.integer(0) == 1);
    else if (r.name == QLatin1String("VerifierPoll"))
        to.SendVerifierPoll(r.integer(0));
    else if (r.name == QLatin1String("VerifierClose"))
        to.SendVerifierClose(r.integer(0));
    else if (r.name == QLatin1String("VerifierLock"))
        to.SendVerifierLock(r.integer(0));
    else if (r.name == QLatin1String("EntryUpdateProgress"))
        to.SendEntryUpdateProgress(r.integer(0), r.text(1));
    else if (r.name == QLatin1String("VerifierSetRetries"))
        to.SendVerifierSetRetries(r.integer(0), r.integer(1));
    else if (r.name == QLatin1String("EntrySetRetries"))
        to.SendEntrySetRetries(r.integer(0), r.integer(1));
    else if (r.name == QLatin1String("VerifierInit"))
        to.SendVerifierInit(r.integer(0), r.integer(1));
    else if (r.name == QLatin1String("EntrySelect"))
        to.SendEntrySelect(r.integer(0));
    else if (r.name == QLatin1String("VerifierActivateTimeout"))
        to.SendVerifierActivateTimeout(r.integer(0));
    else if (r.name == QLatin1String("UpdateEntryNum"))
        to.SendUpdateEntryNum(r.integer(0));
}
