#pragma once

// A small stand-in for the document window's side of the MX lookups: it
// holds the entry mirror (21 cells per row, sorted by domain), answers the
// lookup bridge's queries from it, owns the scheduler and the slots, and
// applies the records as the window does (a lookup result goes into its row
// and the following rows of the same domain). Timer1_Action is the pacing
// timer's tick.

#include "lookup/lookup_handler.h"
#include "lookup/lookup_interface.h"
#include "lookup/lookup_slot.h"

#include "app/core/failures.h"
#include "texts/catalogue.h"
#include "texts/internet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace lookuptest {

class FakeLookupWindow {
public:
    enum Cell { kAddress = 2, kOutcome = 4, kDomain = 9, kDone = 10, kDetail = 11, kExchangers = 12, kCode = 15 };

    explicit FakeLookupWindow(const QStringList &addresses)
    {
        for (const QString &address : addresses) {
            QStringList row(21);
            row[kAddress] = address;
            row[kDomain] = reDevuvod::Internet_GetDomainNameFromEmailAddress(address, true);
            Queue << row;
        }
        std::stable_sort(Queue.begin(), Queue.end(), [](const QStringList &a, const QStringList &b) {
            return a[kDomain].compare(b[kDomain], Qt::CaseInsensitive) < 0;
        });
        bindHandlers();
    }

    // Verify_Start and Verify_File of a list run: new slots, Last 0.
    void startRun(int slots)
    {
        Lookup.clear();
        Lookup.resize(slots + 1);
        for (int k = 1; k <= slots; ++k) {
            Lookup[k] = std::make_unique<cLookUp>();
            if (prepareSlot)
                prepareSlot(*Lookup[k]);
        }
        LookUpHandler.Last = 0;
        LookupRunning = false;
    }

    // One tick of the pacing timer.
    void Timer1_Action()
    {
        if (LookupRunning || LookUpHandler.isRunning())
            return;
        const qint64 before = LookUpHandler.Last;
        const int initsBefore = lookupsStarted;
        // A slot that is free now stays free until a pass starts it.
        const bool mustMoveOn = before < Queue.size() && !allSlotsBusy();
        LookUpHandler.Event_Run();
        ++passes;
        if (LookUpHandler.Last != before || lookupsStarted != initsBefore)
            ++productivePasses;
        else if (mustMoveOn)
            ++idleWithFreeSlot;
    }

    bool allSlotsBusy() const
    {
        return std::all_of(Lookup.begin() + 1, Lookup.end(), [](const auto &slot) { return slot->isRunning(); });
    }

    bool allDone() const
    {
        return std::all_of(Queue.begin(), Queue.end(),
                           [](const QStringList &row) { return row[kDone] == Multilingua::kDone(); });
    }

    bool slotsIdle() const
    {
        return std::all_of(Lookup.begin(), Lookup.end(),
                           [](const auto &slot) { return !slot || !slot->isThreadRunning(); });
    }

    // Ticks every tickMs until every row is done and every slot idle.
    bool runUntilDone(int tickMs, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            Timer1_Action();
            QElapsedTimer tick;
            tick.start();
            while (tick.elapsed() < tickMs)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            if (allDone() && slotsIdle() && !LookupRunning)
                return true;
        }
        return false;
    }

    QList<QStringList> Queue;
    QHash<qint64, QString> rawReplies; // the raw reply kept with each row
    QSet<QString> ruledAddresses;     // addresses a user rule decides
    QStringList dnsServers;           // the rotation's enabled servers
    std::function<void(cLookUp &)> prepareSlot;

    cLookupInterface LookupInterface;
    cLookUpHandler LookUpHandler{&LookupInterface};
    std::vector<std::unique_ptr<cLookUp>> Lookup; // slots from 1

    bool LookupRunning = false;
    QStringList log;                  // "channel|text"
    int passes = 0;
    int productivePasses = 0;  // passes that moved `Last` or started a lookup
    int idleWithFreeSlot = 0;  // passes that did neither though a slot was free
    int lookupsStarted = 0;
    int finishes = 0;
    int lookupResults = 0;

private:
    bool inList(qint64 row) const { return row >= 0 && row < Queue.size(); }
    QString cell(qint64 row, int column) const { return inList(row) ? Queue[row][column] : QString(); }

    cLookUp &slot(qint64 k)
    {
        if (k < 0 || k >= qint64(Lookup.size()))
            throw OutOfBoundsException();
        if (!Lookup[k])
            throw NilObjectException();
        return *Lookup[k];
    }

    void bindHandlers()
    {
        auto &h = LookupInterface.handlers;
        h.EntryGetListCount = [this] { return qint64(Queue.size()); };
        h.EntryGetDomain = [this](qint64 row) { return cell(row, kDomain); };
        h.EntryGetEmail = [this](qint64 row) { return cell(row, kAddress); };
        h.EntryGetCellValueStr = [this](qint64 row, qint64 column) { return cell(row, int(column)); };
        h.EntryCheckWithRules = [this](qint64 row) { return ruledAddresses.contains(cell(row, kAddress)); };
        h.EntryCheckWithRulesUpdateUI = [this](qint64 row) {
            if (!inList(row))
                return;
            Queue[row][kDone] = Multilingua::kDone();
            Queue[row][kDetail] = QStringLiteral("rule");
            Queue[row][kCode] = QStringLiteral("2");
        };
        h.UpdateLog = [this](const QString &text, qint64 channel) { log << QString::number(channel) + u'|' + text; };
        h.Finish = [this] { ++finishes; };
        h.LookupHandlerRunning = [this](bool running) { LookupRunning = running; };
        h.LookupisRunning = [this](qint64 k) { return slot(k).isRunning(); };
        h.LookupIsNil = [this](qint64 k) { return k < 0 || k >= qint64(Lookup.size()) || !Lookup[k]; };
        h.LookupInit = [this](qint64 k, qint64 row) {
            ++lookupsStarted;
            slot(k).Init(k, &LookupInterface, row, cell(row, kDomain));
            slot(k).Run();
        };
        h.LookupGetNextDNSAddress = [this] {
            const QString server = dnsServers.value(DNSServerIndex % std::max<qsizetype>(dnsServers.size(), 1));
            ++DNSServerIndex;
            return server;
        };
        h.LookupResult = [this](qint64 row, const QString &hosts, qint64 code, const QString &raw, bool failed) {
            applyResult(row, hosts, code, raw);
        };
    }

    // The window's list path of a lookup result.
    void applyResult(qint64 row, const QString &hosts, qint64 code, const QString &raw)
    {
        LookupRunning = true;
        log << QStringLiteral("0|MX Result <") + cell(row, kAddress) + QStringLiteral("> -> [") + hosts
                   + QStringLiteral("]\r");
        const QString domain = cell(row, kDomain);
        for (qint64 r = row; inList(r) && Queue[r][kDomain].compare(domain, Qt::CaseInsensitive) == 0; ++r) {
            if (code == kLookupResultFound) {
                Queue[r][kOutcome] = QStringLiteral("Found");
                Queue[r][kExchangers] = hosts;
            } else if (code == kLookupResultFailed) {
                Queue[r][kOutcome] = QStringLiteral("No response");
                Queue[r][kCode] = QStringLiteral("3");
            }
            Queue[r][kDone] = Multilingua::kDone();
            Queue[r][kDetail] = hosts;
            rawReplies[r] = raw;
            ++lookupResults;
        }
        LookupRunning = false;
    }

    int DNSServerIndex = 0;
};

} // namespace lookuptest
