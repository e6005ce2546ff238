/*
 * Runs one MX lookup per slot on a thread of its own. Init records the lookup on the main thread.
 * Run copies it into a Job and starts a QThread that calls Event_Run. The outcome returns as a
 * WorkerQueue record, which deliver turns into the bridge's SendLookupResult. The atomics
 * m_isRunning, m_inBody and m_stop are what the thread shares with the main thread; the dig method
 * also reads m_stop through the Job's pointer. Run joins any earlier thread before starting a new
 * one, and the destructor stops and joins.
 */
#include "lookup/lookup_slot.h"

#include "app/core/exception_log.h"
#include "app/core/failures.h"
#include "app/prefs/main_settings.h"
#include "lookup/dig_reply.h"
#include "lookup/lookup_interface.h"
#include "lookup/lookup_texts.h"
#include "platform/thread_sync.h"
#include "texts/internet.h"

#include <QThread>

#include <algorithm>

namespace {

const QString kLocation = QStringLiteral("[cLookup] ");
// The one record name deliver accepts; the same constant is used to append and to match.
const QString kRecordName = QStringLiteral("LookUpResult");

// The lookup methods of the setting Prefs_LookupType.
constexpr qint64 kLookupTypeDig = 0;
constexpr qint64 kLookupTypeKit = 1;

// One parsed line of SortExchangers: its numeric preference and its host.
struct Exchanger {
    qint64 preference;
    QString host;
};

} // namespace

cLookUp::cLookUp(QObject *parent)
    : QObject(parent), m_kit(platform::systemDnsKit()), m_queue(new WorkerQueue(kLocation, 100, this))
{
    m_queue->setDeliver([this](const WorkerRecord &record) { deliver(record); });
}

cLookUp::~cLookUp()
{
    // Stop first so that a running dig is cut short, then join, so the thread, which calls back
    // into this object, has ended before it is destroyed.
    requestStop();
    joinThread();
}

void cLookUp::setDnsKit(std::shared_ptr<platform::DnsKit> kit)
{
    // A null kit falls back to the system's, so the kit method always has a kit.
    m_kit = kit ? std::move(kit) : platform::systemDnsKit();
}

void cLookUp::setDigProgram(const QString &program)
{
    m_digProgram = program;
}

void cLookUp::setShellTimeout(int timeoutMs)
{
    m_shellTimeoutMs = timeoutMs;
}

// --- Driving ------------------------------------------------------------------

void cLookUp::Init(qint64 slot, cLookupInterface *LookupInterface, qint64 row, const QString &domain)
{
    catchAndLog(kLocation + QStringLiteral("Init (method)"), CatchKinds::Common, [&] {
        InterfaceHandlerTimer_Create();
        m_consoleId = slot;
        m_bridge = LookupInterface;
        m_currentIndex = row;
        m_targetDomain = domain;
        // Set before the settings are read, so the scheduler sees the slot as busy even when no
        // settings exist; the thread's Event_Run then throws on the missing settings.
        m_isRunning = true;
        // Cleared so that a lookup without a rotation server uses the system's resolver, not the
        // previous lookup's server.
        m_server.clear();
        const MainSettings *settings = AppSettings();
        m_settingsFound = settings != nullptr;
        if (!settings)
            return;
        m_lookupType = settings->Prefs_LookupType;
        // One server of the rotation per lookup, for both of its tries.
        if (m_lookupType == kLookupTypeDig && settings->Prefs_LookupServer == 1 && m_bridge)
            m_server = DNSServer_GetNext().trimmed();
    });
}

void cLookUp::Run()
{
    // m_inBody stays true from Run until the thread body ends. While it is true, a second Run
    // throws instead of starting a second thread.
    if (m_inBody.load())
        throw ThreadAlreadyRunningException(QStringLiteral("the lookup slot is still looking up"));
    // The earlier thread has left its body but may not have returned yet; joining it frees the
    // object before m_thread is replaced.
    joinThread();
    Job job;
    job.row = m_currentIndex;
    job.domain = m_targetDomain;
    job.settingsFound = m_settingsFound;
    job.lookupType = m_lookupType;
    // Without a bridge the lookup still runs, but its result is not queued.
    job.report = m_bridge != nullptr;
    job.dig.server = m_server;
    job.dig.program = m_digProgram;
    job.dig.timeoutMs = m_shellTimeoutMs;
    job.dig.stop = &m_stop;
    job.kit = m_kit;
    m_stop = false;
    m_inBody = true;
    // The Job is captured by value, so the thread reads none of the fields that Init sets.
    m_thread = QThread::create([this, job] {
        threadBody(job);
        threadsync::handOver(this); // to whoever waits for the thread
    });
    m_thread->start();
}

void cLookUp::requestStop()
{
    m_stop = true;
}

bool cLookUp::wait(int timeoutMs)
{
    if (!m_thread)
        return true;
    // A negative time-out waits without limit; wait(200) returns false if the thread is still busy
    // 200 ms later.
    const bool ended =
        m_thread->wait(timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs));
    // takeOver runs only once the thread has ended, pairing with the handOver at the end of the
    // thread's lambda.
    if (ended)
        threadsync::takeOver(this);
    return ended;
}

void cLookUp::joinThread()
{
    if (!m_thread)
        return;
    m_thread->wait();
    threadsync::takeOver(this);
    delete m_thread;
    m_thread = nullptr;
}

void cLookUp::threadBody(const Job &job)
{
    try {
        Event_Run(job);
    } catch (...) {
        // No failure leaves the thread: one that the body does not catch is
        // logged as the application logs an uncaught failure.
        logUnhandledException(std::current_exception());
    }
    // Also cleared after a failure the body did not catch, so Run can start the slot again.
    m_inBody = false;
}

// --- The lookup -------------------------------------------------------------

void cLookUp::Event_Run(const Job &job)
{
    try {
        m_isRunning = true;
        if (!job.settingsFound)
            throw NilObjectException(QStringLiteral("no application settings"));
        QString result;
        QString raw;
        raw = runMethod(result, job.domain, job, raw);
        // A second try is made only when no stop was requested and the first outcome is an error
        // text or blank; prefixing "@" lets the address helper cut the domain down, e.g.
        // mail.a.org to a.org.
        if (!m_stop && (lookuptexts::isErrorText(result) || lookuptexts::isBlank(result))) {
            const QString shorter =
                reDevuvod::Internet_GetDomainNameFromEmailAddress(u'@' + job.domain, false);
            // raw is passed in and returned, so a lookup type with no method keeps the first try's
            // output.
            raw = runMethod(result, shorter, job, raw);
        }
        if (job.report && !m_stop) {
            if (lookuptexts::isErrorText(result))
                LookupInterface_SendLookupResult(job.row, result, kLookupResultFailed, raw, true);
            else if (lookuptexts::isBlank(result))
                LookupInterface_SendLookupResult(job.row, lookuptexts::mxRecordEmptyText(), kLookupResultFailed,
                                                 raw, true);
            else
                LookupInterface_SendLookupResult(job.row, result, kLookupResultFound, raw, false);
        }
        InterfaceHandlerTimer_Flush();
        // Free for the next lookup: whoever sees the slot free may start it.
        m_inBody = false;
        m_isRunning = false;
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        // Kinds outside CommonPlus3 are rethrown to threadBody, which logs them as uncaught.
        if (!matchingKind(failure, CatchKinds::CommonPlus3))
            std::rethrow_exception(failure);
        // The slot stays marked running and reports nothing for the entry.
        InterfaceHandlerTimer_Flush();
        logOrRethrow(failure, kLocation + QStringLiteral("Run (event)"), CatchKinds::CommonPlus3);
    }
}

QString cLookUp::runMethod(QString &result, const QString &domain, const Job &job, const QString &raw)
{
    if (job.lookupType == kLookupTypeKit) {
        if (!job.kit)
            throw NilObjectException(QStringLiteral("no DNS kit"));
        return Lookup_MBS_macOS(result, domain, *job.kit, m_kitReply);
    }
    if (job.lookupType == kLookupTypeDig)
        return Lookup_NS(result, domain, job.dig);
    return raw; // no method: both texts keep what they hold
}

// --- Services -----------------------------------------------------------------

QString cLookUp::SortExchangers(const QString &lines)
{
    // Example: "10:b.org\r5:a.org\r10:A.org" gives "a.org,A.org,b.org": preference 5 comes first,
    // then the two 10s by host, ignoring case.
    std::vector<Exchanger> exchangers;
    if (!lines.isEmpty()) {
        for (const QString &line : lines.split(u'\r')) {
            const qsizetype colon = line.indexOf(u':');
            if (colon < 0)
                continue; // a line without ":" has no host
            const qsizetype nextColon = line.indexOf(u':', colon + 1);
            // The host runs up to a second colon, so any field after it is dropped.
            const QString host = line.mid(colon + 1, nextColon < 0 ? -1 : nextColon - colon - 1);
            if (!host.isEmpty())
                exchangers.push_back({DigReply::numberValue(QStringView(line).left(colon)), host});
        }
    }
    // stable_sort keeps lines that are equal in every key in their input order.
    std::stable_sort(exchangers.begin(), exchangers.end(), [](const Exchanger &a, const Exchanger &b) {
        if (a.preference != b.preference)
            return a.preference < b.preference;
        if (const int c = a.host.compare(b.host, Qt::CaseInsensitive); c != 0)
            return c < 0;
        // Hosts equal except for case are then ordered by UTF-16 code units, which puts uppercase
        // before lowercase.
        return a.host < b.host;
    });
    QStringList hosts;
    for (const Exchanger &e : exchangers)
        hosts << e.host;
    return hosts.join(u',');
}

bool cLookUp::DNSServer_isValid(const QString &address)
{
    return reDevuvod::Internet_isValidDNSServer(address);
}

QString cLookUp::DNSServer_GetNext()
{
    if (!m_bridge)
        throw NilObjectException(QStringLiteral("the lookup slot has no bridge"));
    // Asked on the calling thread; Init calls it on the main thread, so the bridge's handler runs
    // there.
    return m_bridge->SendLookupGetNextDNSAddress();
}

// --- Queue ----------------------------------------------------------------------

void cLookUp::LookupInterface_SendLookupResult(qint64 row, const QString &text, qint64 code, const QString &raw,
                                               bool failed)
{
    // Field positions 0 to 4 match the indices that deliver reads back.
    m_queue->append(kRecordName, {QString::number(row), text, QString::number(code), raw,
                                  failed ? QStringLiteral("1") : QStringLiteral("0")});
}

void cLookUp::InterfaceHandlerTimer_Create()
{
    m_queue->InterfaceHandlerTimer_Create();
}

void cLookUp::InterfaceHandlerTimer_Flush()
{
    m_queue->InterfaceHandlerTimer_Flush();
}

void cLookUp::InterfaceHandlerTimer_Close()
{
    m_queue->InterfaceHandlerTimer_Close();
}

void cLookUp::deliver(const WorkerRecord &record)
{
    // Records of another name, or arriving while no bridge is set, are dropped.
    if (record.name != kRecordName || !m_bridge)
        return;
    m_bridge->SendLookupResult(record.integer(0), record.text(1), record.integer(2), record.text(3),
                               record.text(4) == QStringLiteral("1"));
}
