/*
 * Schedules MX lookups for a document window, one pass per Event_Run. A pass moves the shared row
 * cursor Last past rows already marked done, then offers the first pending row to the lookup slots
 * through the bridge. Queries and slot starts go to the bridge at once. Announcements (rules
 * updates, log lines, the running flag, Finish) are appended to a WorkerQueue and reach the bridge
 * later through deliver. A pass first creates the queue's timer and ends with endPass whether it
 * succeeds or fails.
 */
#include "lookup/lookup_handler.h"

#include "app/core/failures.h"
#include "app/prefs/main_settings.h"
#include "lookup/lookup_interface.h"
#include "texts/catalogue.h"

namespace {

const QString kLocation = QStringLiteral("[cLookUpHandler] ");
// The domain before row 0: it matches no domain.
const QString kNoDomain = QStringLiteral("*****");
// The cell whose text, compared with the catalogue's done marker, decides whether a row still
// needs a lookup.
constexpr qint64 kDoneColumn = 10;
constexpr qint64 kLogChannel = 0;

const QString kRecordRulesUpdate = QStringLiteral("EntryCheckWithRulesUpdateUI");
const QString kRecordFinish = QStringLiteral("Finish");
const QString kRecordRunning = QStringLiteral("LookupHandlerRunning");
const QString kRecordLog = QStringLiteral("UpdateLog");

// Letter case is ignored both for the done marker and for domains, so "A.org" and "a.org" count as
// one domain.
bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

cLookUpHandler::cLookUpHandler(cLookupInterface *LookupInterface, QObject *parent)
    : QObject(parent), m_bridge(LookupInterface), m_queue(new WorkerQueue(kLocation, 100, this))
{
    // Queued records come back through deliver, which forwards them to the bridge on the thread
    // that runs the queue's delivery.
    m_queue->setDeliver([this](const WorkerRecord &record) { deliver(record); });
}

cLookupInterface &cLookUpHandler::bridge() const
{
    // Throws instead of dereferencing null; inside a pass the throw reaches Event_Run's catch and
    // is logged there.
    if (!m_bridge)
        throw NilObjectException(QStringLiteral("the lookup scheduler has no bridge"));
    return *m_bridge;
}

void cLookUpHandler::Event_Run()
{
    // A call made while a pass is under way, for instance from a handler reached during it,
    // returns without work, so two passes never move Last at once.
    if (m_inPass)
        return;
    m_inPass = true;
    try {
        pass();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        // Cleared before endPass, so a second failure thrown by endPass itself cannot leave every
        // later call returning early.
        m_inPass = false;
        // The pass ends as any pass does, so that the window's flag falls back
        // and the next tick goes on with the list.
        endPass();
        logOrRethrow(failure, kLocation + QStringLiteral("Run (event)"), CatchKinds::CommonPlus3);
        return;
    }
    m_inPass = false;
}

void cLookUpHandler::pass()
{
    InterfaceHandlerTimer_Create();
    LookupInterface_SendLookupHandlerRunning(true);
    const MainSettings &settings = requireSettings();
    const qint64 type = settings.Prefs_LookupType;
    // Slots, once the window sets it to 0 or more, overrides the setting: Slots = 3 with
    // Prefs_MaxConnections = 10 tries only slots 1 to 3.
    const qint64 count = Slots >= 0 ? Slots : settings.Prefs_MaxConnections;
    // Lookup types other than 0 and 1 get no slots, so handOut tries none and Last stays on the
    // first pending row.
    const qint64 slots = type == 0 || type == 1 ? count : 0;

    // Rows found done are passed over at once instead of one per pass.
    while (Last < bridge().SendEntryGetListCount()) {
        // At row 0 there is no earlier row, so kNoDomain is used and handOut's follow-on loop
        // stops after its first step.
        const QString previousDomain = Last > 0 ? bridge().SendEntryGetDomain(Last - 1) : kNoDomain;
        if (!sameText(bridge().SendEntryGetCellValueStr(Last, kDoneColumn), Multilingua::kDone())) {
            // Only the first pending row is handed out. The break keeps the rows that handOut
            // moved Last over from being examined again in this pass.
            handOut(slots, previousDomain);
            break;
        }
        ++Last;
    }
    endPass();
}

void cLookUpHandler::handOut(qint64 slots, const QString &previousDomain)
{
    // Slots are numbered from 1. For example, with slots 1 and 2 busy and slot 3 free, slot 3 is
    // offered row Last.
    for (qint64 k = 1; k <= slots; ++k) {
        if (bridge().SendLookupisRunning(k))
            continue;
        // Once the rules have used up the rest of the list, the remaining slots are passed over.
        if (Last >= bridge().SendEntryGetListCount())
            continue;
        // A row decided by a rule needs no lookup: its UI update is queued, and the next slot is
        // offered the next row.
        if (bridge().SendEntryCheckWithRules(Last)) {
            LookupInterface_SendEntryCheckWithRulesUpdateUI(Last);
            ++Last;
            continue;
        }
        LookupInterface_SendUpdateLog(
            QStringLiteral("> MX Lookup <") + bridge().SendEntryGetEmail(Last) + QStringLiteral(">\r"), kLogChannel);
        // The log line is queued either way, but the slot is started only when the window reports
        // a slot object for that number.
        if (!bridge().SendLookupIsNil(k) && Last < bridge().SendEntryGetListCount())
            bridge().SendLookupInit(k, Last);
        // Past the row, and past the rows that follow it with the domain of
        // the row before the pass's first row. These go with a lookup of
        // their domain, but the rules are asked first: a row they decide is
        // queued for its rules as any other.
        for (;;) {
            // Example: previousDomain a.org and rows 5 b.org (started), 6 a.org, 7 a.org, 8 c.org.
            // Rows 6 and 7 are checked against the rules, Last ends at 8, and the method returns,
            // so one call starts at most one lookup.
            ++Last;
            if (Last > bridge().SendEntryGetListCount() - 1)
                return;
            if (!sameText(bridge().SendEntryGetDomain(Last), previousDomain))
                return;
            if (!sameText(bridge().SendEntryGetCellValueStr(Last, kDoneColumn), Multilingua::kDone())
                && bridge().SendEntryCheckWithRules(Last))
                LookupInterface_SendEntryCheckWithRulesUpdateUI(Last);
        }
    }
}

void cLookUpHandler::endPass()
{
    // Finish is queued before the running flag turns false, so the window receives them in that
    // order; the flush then hands on what the pass queued.
    LookupInterface_SendFinish();
    LookupInterface_SendLookupHandlerRunning(false);
    InterfaceHandlerTimer_Flush();
}

// --- Queue ----------------------------------------------------------------------

void cLookUpHandler::LookupInterface_SendEntryCheckWithRulesUpdateUI(qint64 row)
{
    // The row travels as decimal text and is read back with record.integer(0) in deliver.
    m_queue->append(kRecordRulesUpdate, {QString::number(row)});
}

void cLookUpHandler::LookupInterface_SendFinish()
{
    m_queue->append(kRecordFinish, {QString()});
}

void cLookUpHandler::LookupInterface_SendLookupHandlerRunning(bool running)
{
    // Encoded as "1"/"0"; deliver turns it back into a bool by comparing with "1".
    m_queue->append(kRecordRunning, {running ? QStringLiteral("1") : QStringLiteral("0")});
}

void cLookUpHandler::LookupInterface_SendUpdateLog(const QString &text, qint64 channel)
{
    m_queue->append(kRecordLog, {text, QString::number(channel)});
}

void cLookUpHandler::InterfaceHandlerTimer_Create()
{
    m_queue->InterfaceHandlerTimer_Create();
}

void cLookUpHandler::InterfaceHandlerTimer_Flush()
{
    m_queue->InterfaceHandlerTimer_Flush();
}

void cLookUpHandler::InterfaceHandlerTimer_Close()
{
    m_queue->InterfaceHandlerTimer_Close();
}

void cLookUpHandler::deliver(const WorkerRecord &record)
{
    if (!m_bridge)
        throw NilObjectException(QStringLiteral("the lookup scheduler has no bridge"));
    // Records with any other name fall through all four branches and are dropped.
    if (record.name == kRecordRulesUpdate)
        m_bridge->SendEntryCheckWithRulesUpdateUI(record.integer(0));
    else if (record.name == kRecordFinish)
        m_bridge->SendFinish();
    else if (record.name == kRecordRunning)
        m_bridge->SendLookupHandlerRunning(record.text(0) == QStringLiteral("1"));
    else if (record.name == kRecordLog)
        m_bridge->SendUpdateLog(record.text(0), record.integer(1));
}
