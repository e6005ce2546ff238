#pragma once

// The lookup event bridge: the only way in which the MX-lookup workers of a
// document window (the lookup scheduler and the lookup slots) talk to that
// window. A worker calls a Send method; the Send method calls the window's
// handler of the event of the same name, on the calling thread, and returns
// its answer. With no handler attached, a query answers 0, false or the
// empty text and an announcement does nothing.
//
// The window attaches its handlers once, when it sets itself up, by filling
// `handlers`; they are then read on the main thread only (the scheduler's
// passes, the slots' Init and the deliveries of the workers' queues all run
// there). A failure thrown by a handler passes unchanged to the caller of the
// Send method.
//
// Events, in their order, and how they reach the window:
//   LookupResult (row, text, code, raw, failed)   queued by a lookup slot
//   LookupHandlerRunning (running)                queued by the scheduler
//   EntryGetListCount -> count                    asked at once
//   EntryGetDomain (row) -> domain (cell 9)       asked at once
//   EntryGetCellValueStr (row, column) -> cell    asked at once
//   EntryCheckWithRules (row) -> decided          asked at once
//   UpdateLog (text, channel)                     queued by the scheduler
//   EntryGetEmail (row) -> address (cell 2)       asked at once
//   Finish                                        queued by the scheduler
//   LookupInit (slot, row)                        called at once: prepare and start the slot
//   LookupisRunning (slot) -> running             asked at once
//   LookupGetNextDNSAddress -> server             asked at once by a slot's Init
//   EntryCheckWithRulesUpdateUI (row)             queued by the scheduler
//   LookupIsNil (slot) -> no slot object          asked at once

#include <QString>

#include <functional>

class cLookupInterface {
public:
    struct Handlers {
        std::function<void(qint64 row, const QString &text, qint64 code, const QString &raw, bool failed)>
            LookupResult;
        std::function<void(bool running)> LookupHandlerRunning;
        std::function<qint64()> EntryGetListCount;
        std::function<QString(qint64 row)> EntryGetDomain;
        std::function<QString(qint64 row, qint64 column)> EntryGetCellValueStr;
        std::function<bool(qint64 row)> EntryCheckWithRules;
        std::function<void(const QString &text, qint64 channel)> UpdateLog;
        std::function<QString(qint64 row)> EntryGetEmail;
        std::function<void()> Finish;
        std::function<void(qint64 slot, qint64 row)> LookupInit;
        std::function<bool(qint64 slot)> LookupisRunning;
        std::function<QString()> LookupGetNextDNSAddress;
        std::function<void(qint64 row)> EntryCheckWithRulesUpdateUI;
        std::function<bool(qint64 slot)> LookupIsNil;
    };

    cLookupInterface() = default;
    virtual ~cLookupInterface() = default;
    cLookupInterface(const cLookupInterface &) = delete;
    cLookupInterface &operator=(const cLookupInterface &) = delete;

    // The window's handlers; an empty function is an event without handler.
    Handlers handlers;

    virtual void SendLookupResult(qint64 row, const QString &text, qint64 code, const QString &raw, bool failed);
    virtual void SendLookupHandlerRunning(bool running);
    virtual qint64 SendEntryGetListCount();
    virtual QString SendEntryGetDomain(qint64 row);
    virtual QString SendEntryGetCellValueStr(qint64 row, qint64 column);
    virtual bool SendEntryCheckWithRules(qint64 row);
    virtual void SendUpdateLog(const QString &text, qint64 channel);
    virtual QString SendEntryGetEmail(qint64 row);
    virtual void SendFinish();
    virtual void SendLookupInit(qint64 slot, qint64 row);
    virtual bool SendLookupisRunning(qint64 slot);
    virtual QString SendLookupGetNextDNSAddress();
    virtual void SendEntryCheckWithRulesUpdateUI(qint64 row);
    virtual bool SendLookupIsNil(qint64 slot);

    // Whether a handler is attached to the event of that name ("LookupResult").
    bool IsEventImplemented(const QString &eventName) const;
};
