#include "run/verification_run.h"

#include "app/core/failures.h"
#include "app/prefs/text_table.h"
#include "model/queue_model.h"
#include "lookup/lookup_handler.h"
#include "lookup/lookup_slot.h"
#include "platform/process_activity.h"
#include "smtp/verifier.h"
#include "smtp/verifier_handler.h"
#include "texts/internet.h"

#include <algorithm>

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

// ---- The slots and the schedulers -----------------------------------------------------

void VerificationRun::makeSchedulers(cVerifierInterface *verifierBridge, cLookupInterface *lookupBridge)
{
    Status_Processing = false;
    VerifierHandler = std::make_unique<cVerifierHandler>(verifierBridge);
    LookUpHandler = std::make_unique<cLookUpHandler>(lookupBridge);
}

void VerificationRun::requestSlotsStop()
{
    for (const std::unique_ptr<cLookUp> &slot : Lookup) {
        if (slot)
            slot->requestStop();
    }
}

void VerificationRun::releaseSlots()
{
    // The destructors join the threads and drop what is still queued; a
    // verifier's socket is closed when the verifier goes.
    Lookup.clear();
    Lookup.resize(1);
    MailVerifier.clear();
    MailVerifier.resize(1);
    if (LookUpHandler)
        LookUpHandler->InterfaceHandlerTimer_Close();
    if (VerifierHandler)
        VerifierHandler->queue().InterfaceHandlerTimer_Close();
    LookUpHandler.reset();
    VerifierHandler.reset();
    gProcess_Activity.reset();
}

// ---- The mirror -------------------------------------------------------------------

void VerificationRun::List_MirrorToArray(qint64 row, qint64 column)
{
    catchAndLog(QStringLiteral("[Dlg_Main] List_MirrorToArray (method)"), CatchKinds::CommonPlus4, [&] {
        const QueueListModel &list = *m_list;
        if (row == -1 && column == -1) {
            // Every row is copied again (no row kept): the mirror's memory
            // is reused.
            Queue.copyAll(list.entries());
            return;
        }
        Queue.resize(list.count());
        if (column == -1) {
            Queue.copyRow(row, list.entry(row));
            return;
        }
        const QueueEntry &entry = list.entry(row);
        Queue.copyCell(row, column, entry);
    });
}

void VerificationRun::Entry_Update(qint64 row, qint64 column, const QString &text)
{
    QueueListModel &list = *m_list;
    // A row whose texts Queue shares is shared again after the write, which
    // is the same as copying the one cell and keeps the texts in one block.
    // Queue lets go of the block first, so that the list writes into it in
    // place: a run writes a dozen cells a row, and copying the block for
    // each write (and freeing the old one) churned the heap.
    const bool shared = row >= 0 && row < list.count() && EntryCell::isCell(column)
        && Queue.sharesRow(row, list.entry(row));
    if (shared) {
        Queue.releaseRow(row);
        try {
            list.setCell(row, column, text);
        } catch (...) {
            Queue.copyRow(row, list.entry(row));
            throw;
        }
        Queue.resize(list.count());
        Queue.copyRow(row, list.entry(row));
        return;
    }
    list.setCell(row, column, text);
    Queue.resize(list.count());
    Queue.copyCell(row, column, list.entry(row));
}

void VerificationRun::Interface_UI_To_Params()
{
    Queue_ListCount = m_list->count();
}

QString VerificationRun::Queue_Get(qint64 row, qint64 column) const
{
    if (row < 0 || row >= Queue_ListCount)
        return QString();
    return Queue.cell(row, column);
}

qint64 VerificationRun::Queue_GetNumber(qint64 row, qint64 column) const
{
    if (row < 0 || row >= Queue_ListCount)
        return 0;
    return Queue.number(row, column);
}

void VerificationRun::setDeliveryLimits(int budgetMs, int records)
{
    m_deliveryBudgetMs = std::max(budgetMs, 1);
    m_deliveryLimit = std::max(records, 0);
}

void VerificationRun::setResetLimits(int budgetMs, qint64 rows)
{
    reset.budgetMs = std::max(budgetMs, 1);
    reset.rowLimit = std::max<qint64>(rows, 0);
}

void VerificationRun::startShareNextTurn(Share share, const std::function<void()> &work)
{
    QTimer *&timer = m_shareTimers.at(size_t(share));
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setInterval(1);
        QObject::connect(timer, &QTimer::timeout, this, work);
    }
    timer->start();
}

void VerificationRun::stopShare(Share share)
{
    if (QTimer *timer = m_shareTimers.at(size_t(share)))
        timer->stop();
}

bool VerificationRun::shareWaiting(Share share) const
{
    const QTimer *timer = m_shareTimers.at(size_t(share));
    return timer && timer->isActive();
}

bool VerificationRun::Entry_Verified(const QString &address)
{
    return !Address_Checked.insert(AddressBase::keyOf(address));
}

// ---- The slots as the schedulers see them --------------------------------------------------

cVerifier *VerificationRun::verifierSlot(qint64 slot) const
{
    if (slot < 0 || slot >= qint64(MailVerifier.size()))
        return nullptr;
    return MailVerifier[size_t(slot)].get();
}

bool VerificationRun::VerifierInterface_VerifierIsNil(qint64 slot) const
{
    return verifierSlot(slot) == nullptr;
}

bool VerificationRun::VerifierInterface_VerifierIsConnected(qint64 slot) const
{
    const cVerifier *verifier = verifierSlot(slot);
    return verifier && verifier->IsConnected();
}

bool VerificationRun::VerifierInterface_VerifierIsDone(qint64 slot) const
{
    const cVerifier *verifier = verifierSlot(slot);
    return !verifier || verifier->isDone;
}

bool VerificationRun::VerifierInterface_VerifierIsLocked(qint64 slot) const
{
    const cVerifier *verifier = verifierSlot(slot);
    return !verifier || verifier->isLocked;
}

void VerificationRun::VerifierInterface_VerifierPoll(qint64 slot)
{
    // Qt's socket takes in what arrives as it arrives: nothing to poll.
    Q_UNUSED(slot);
}

void VerificationRun::VerifierInterface_VerifierLock(qint64 slot)
{
    if (cVerifier *verifier = verifierSlot(slot))
        verifier->isLocked = true;
}

void VerificationRun::VerifierInterface_VerifierSetRetries(qint64 slot, qint64 count)
{
    if (cVerifier *verifier = verifierSlot(slot))
        verifier->Retries = count;
}

void VerificationRun::VerifierInterface_VerifierClose(qint64 slot)
{
    cVerifier *verifier = verifierSlot(slot);
    if (!verifier)
        return;
    verifier->Finish();
    if (verifier->IsConnected())
        verifier->Disconnect();
    verifier->InterfaceHandlerTimer_Flush();
}

bool VerificationRun::LookupInterface_LookupIsNil(qint64 slot) const
{
    return slot < 0 || slot >= qint64(Lookup.size()) || !Lookup[size_t(slot)];
}

bool VerificationRun::LookupInterface_LookupisRunning(qint64 slot) const
{
    if (slot < 0 || slot >= qint64(Lookup.size()))
        return true;
    const cLookUp *lookup = Lookup[size_t(slot)].get();
    if (!lookup)
        throw NilObjectException(QStringLiteral("The window has no such control."));
    return lookup->isRunning();
}

// ---- The DNS servers in turn ---------------------------------------------------------------

// The enabled servers of the table in turn, from DNSServerIndex on; a search
// that finds none from there sends the rotation back to the first row. An
// answer that is not a dotted IPv4 address gives the default server.
QString VerificationRun::LookupInterface_LookupGetNextDNSAddress(const TextTable &servers,
                                                                 const QString &defaultServer)
{
    const qint64 last = servers.rowBound();
    QString answer;
    bool found = false;
    for (qint64 i = std::max<qint64>(DNSServerIndex, 1); i <= last; ++i) {
        if (servers.colBound() >= 2 && servers.cell(i, 2) == QLatin1String("1")) {
            answer = servers.cell(i, 1).trimmed();
            DNSServerIndex = i + 1;
            found = true;
            break;
        }
    }
    if (!found || DNSServerIndex > last)
        DNSServerIndex = 1;
    if (!reDevuvod::Internet_isValidDNSServer(answer))
        answer = defaultServer;
    return answer;
}
