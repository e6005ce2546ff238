/*
 * Forwards each Send call to the matching std::function in handlers through raise. When no handler
 * is attached, raise returns the result type's default value: 0, false or an empty QString. A
 * handler's exception passes unchanged to the caller. IsEventImplemented answers by event name,
 * ignoring letter case, whether a handler is attached.
 */
#include "lookup/lookup_interface.h"

#include <type_traits>
#include <utility>

namespace {

// Calls the handler when one is attached; otherwise gives the type's empty value.
template <class R, class F, class... Args>
R raise(const F &handler, Args &&...args)
{
    // An empty std::function converts to false. A query then answers R(): for example,
    // EntryGetListCount gives 0, which ends the scheduler's walk at once. A void event does
    // nothing.
    if (!handler)
        return R();
    // For void events the handler is only called; a value-returning handler's answer is passed
    // back to the Send method.
    if constexpr (std::is_void_v<R>)
        handler(std::forward<Args>(args)...);
    else
        return handler(std::forward<Args>(args)...);
}

} // namespace

void cLookupInterface::SendLookupResult(qint64 row, const QString &text, qint64 code, const QString &raw,
                                        bool failed)
{
    raise<void>(handlers.LookupResult, row, text, code, raw, failed);
}

void cLookupInterface::SendLookupHandlerRunning(bool running)
{
    raise<void>(handlers.LookupHandlerRunning, running);
}

qint64 cLookupInterface::SendEntryGetListCount()
{
    return raise<qint64>(handlers.EntryGetListCount);
}

QString cLookupInterface::SendEntryGetDomain(qint64 row)
{
    return raise<QString>(handlers.EntryGetDomain, row);
}

QString cLookupInterface::SendEntryGetCellValueStr(qint64 row, qint64 column)
{
    return raise<QString>(handlers.EntryGetCellValueStr, row, column);
}

bool cLookupInterface::SendEntryCheckWithRules(qint64 row)
{
    return raise<bool>(handlers.EntryCheckWithRules, row);
}

void cLookupInterface::SendUpdateLog(const QString &text, qint64 channel)
{
    raise<void>(handlers.UpdateLog, text, channel);
}

QString cLookupInterface::SendEntryGetEmail(qint64 row)
{
    return raise<QString>(handlers.EntryGetEmail, row);
}

void cLookupInterface::SendFinish()
{
    raise<void>(handlers.Finish);
}

void cLookupInterface::SendLookupInit(qint64 slot, qint64 row)
{
    raise<void>(handlers.LookupInit, slot, row);
}

bool cLookupInterface::SendLookupisRunning(qint64 slot)
{
    return raise<bool>(handlers.LookupisRunning, slot);
}

QString cLookupInterface::SendLookupGetNextDNSAddress()
{
    return raise<QString>(handlers.LookupGetNextDNSAddress);
}

void cLookupInterface::SendEntryCheckWithRulesUpdateUI(qint64 row)
{
    raise<void>(handlers.EntryCheckWithRulesUpdateUI, row);
}

bool cLookupInterface::SendLookupIsNil(qint64 slot)
{
    return raise<bool>(handlers.LookupIsNil, slot);
}

bool cLookupInterface::IsEventImplemented(const QString &eventName) const
{
    // Each flag is read at the time of the call, so a handler attached later changes the next
    // answer.
    const std::pair<const char *, bool> events[] = {
        {"LookupResult", bool(handlers.LookupResult)},
        {"LookupHandlerRunning", bool(handlers.LookupHandlerRunning)},
        {"EntryGetListCount", bool(handlers.EntryGetListCount)},
        {"EntryGetDomain", bool(handlers.EntryGetDomain)},
        {"EntryGetCellValueStr", bool(handlers.EntryGetCellValueStr)},
        {"EntryCheckWithRules", bool(handlers.EntryCheckWithRules)},
        {"UpdateLog", bool(handlers.UpdateLog)},
        {"EntryGetEmail", bool(handlers.EntryGetEmail)},
        {"Finish", bool(handlers.Finish)},
        {"LookupInit", bool(handlers.LookupInit)},
        {"LookupisRunning", bool(handlers.LookupisRunning)},
        {"LookupGetNextDNSAddress", bool(handlers.LookupGetNextDNSAddress)},
        {"EntryCheckWithRulesUpdateUI", bool(handlers.EntryCheckWithRulesUpdateUI)},
        {"LookupIsNil", bool(handlers.LookupIsNil)},
    };
    // Names are matched without regard to case, so "lookupinit" finds LookupInit.
    for (const auto &[name, attached] : events) {
        if (eventName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return attached;
    }
    // An unknown name answers false, the same as a known event without a handler.
    return false;
}
