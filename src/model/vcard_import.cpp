/*
 * Runs a vCard import on a LoaderThread. Event_Run reads the input, and readCards turns each
 * card's e-mail lines into AddressFound records on a WorkerQueue. The queue's timer hands the
 * records to deliver, which emits them as signals. Init must come before Run, and ImportFinished
 * is always the last record queued, after a stop or a caught failure too.
 */
#include "model/vcard_import.h"

#include "app/core/exception_log.h"
#include "app/core/failures.h"
#include "model/vcard_reader.h"
#include "smtp/worker_queue.h"
#include "texts/address_syntax.h"

#include <QFile>

#include <utility>

namespace {

const QString kAddressFound = QStringLiteral("AddressFound");
const QString kImportFinished = QStringLiteral("ImportFinished");

// Where a failed read is reported: the window's reading of the file.
const QString kFileLocation = QStringLiteral("[Dlg_Main] File_ImportVCF (method)");
const QString kDataLocation = QStringLiteral("[Dlg_Main] List_ImportVCFData (method)");

} // namespace

// The queue is a child of the importer, so it is deleted with it. Its timer calls deliver and,
// after each tick, emits ReportsDelivered. Its budget is kDeliveryBudgetMs until setDeliveryLimits
// changes it.
cImportVCF::cImportVCF(QObject *parent)
    : QObject(parent), m_queue(new WorkerQueue(QStringLiteral("[cImportVCF] "), 1, this))
{
    m_queue->setDeliver([this](const WorkerRecord &record) { deliver(record); });
    m_queue->setTickBudget(kDeliveryBudgetMs);
    m_queue->setTickEnd([this] { Q_EMIT ReportsDelivered(); });
}

// The thread's lambda captures this, so stopping and waiting first keeps it from running on a
// destroyed importer.
cImportVCF::~cImportVCF()
{
    stop();
    wait();
}

void cImportVCF::Init(Input input, TopLevelDomainLookup typeLookup)
{
    m_input = std::move(input);
    m_typeLookup = std::move(typeLookup);
}

void cImportVCF::setDeliveryLimits(int budgetMs, int records)
{
    m_queue->setTickBudget(budgetMs);
    m_queue->setTickLimit(records);
}

void cImportVCF::Run()
{
    m_thread.start([this] { Event_Run(); }, QStringLiteral("The vCard import has been started"));
}

void cImportVCF::stop()
{
    m_thread.stop();
}

bool cImportVCF::wait(QDeadlineTimer deadline)
{
    return m_thread.wait(deadline);
}

void cImportVCF::Event_Run()
{
    m_queue->InterfaceHandlerTimer_Create();
    try {
        switch (m_input.kind) {
        case Input::File: {
            QFile file(m_input.path);
            if (!file.open(QIODevice::ReadOnly))
                throw IOException(QStringLiteral("Cannot open %1: %2").arg(m_input.path, file.errorString()));
            const QByteArray bytes = file.readAll();
            if (file.error() != QFileDevice::NoError)
                throw IOException(QStringLiteral("Cannot read %1: %2").arg(m_input.path, file.errorString()));
            file.close();
            readCards(vcard::VCardData::fromFileBytes(bytes));
            break;
        }
        case Input::Bytes:
            // std::exchange moves the bytes out and leaves m_input empty; the moved data lives
            // only until readCards returns.
            readCards(vcard::VCardData::fromFileBytes(std::exchange(m_input.bytes, QByteArray())));
            break;
        case Input::Text:
            readCards(vcard::VCardData::fromText(std::exchange(m_input.text, QString())));
            break;
        }
    } catch (...) {
        // Nothing leaves the thread: the failure is logged where the
        // window's import would have met it.
        const std::exception_ptr failure = std::current_exception();
        Log_Exception(m_input.kind == Input::File ? kFileLocation : kDataLocation, failureDescription(failure));
        m_readFailed = true;
    }
    // Queued before the flush, so the flush's delivery always carries it.
    m_thread.setDone();
    // Example: a file that cannot be opened queues "1", which deliver turns into
    // ImportFinished(true); a stopped import sends "0".
    m_queue->append(kImportFinished, {m_readFailed ? QStringLiteral("1") : QStringLiteral("0")});
    m_queue->InterfaceHandlerTimer_Flush();
}

void cImportVCF::readCards(const vcard::VCardData &data)
{
    const qsizetype cards = data.cardCount();
    // Computed once and sent with every address. It counts the piece after the last END:VCARD too,
    // so a file of two complete cards reports 3.
    const QString cardCount = QString::number(cards);
    const QString valid = QStringLiteral("1");
    const QString invalid = QStringLiteral("0");
    for (qsizetype index = 0; index < cards; ++index) {
        if (m_thread.stopRequested())
            return;
        const vcard::CardFields card = data.card(index);
        // Index 0 is reported as "1". A card without e-mail lines still takes its number but
        // queues nothing.
        const QString number = QString::number(index + 1);
        for (const QString &line : card.emailLines) {
            const QString address = ZovaVizozirAda_v1_Lite::ExtractMailFromText(line);
            const bool isValid = ZovaVizozirAda_v1_Lite::ValidMailAddress(address);
            m_queue->append(kAddressFound, {address, isValid ? valid : invalid,
                                            vcard::VCardData::sourceRecord(card, address), typeOf(address), number,
                                            cardCount});
        }
        m_thread.waitForWindow(*m_queue, kMostQueued);
    }
}

QString cImportVCF::typeOf(const QString &address)
{
    const QString key = topLevelDomainOf(address).toCaseFolded();
    auto known = m_typeByDomain.constFind(key);
    if (known == m_typeByDomain.cend())
        known = m_typeByDomain.insert(key, addressType(address, m_typeLookup));
    return *known;
}

void cImportVCF::deliver(const WorkerRecord &record)
{
    // The field positions mirror the append in readCards: address, validity, source record, type,
    // card number, card count.
    if (record.name == kAddressFound)
        Q_EMIT AddressFound(record.text(0), record.boolean(1), record.text(2), record.text(3), record.integer(4),
                            record.integer(5));
    else if (record.name == kImportFinished)
        Q_EMIT ImportFinished(record.boolean(0));
}
