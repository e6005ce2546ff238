/*
 * Turns a loader's reports into Qt signals: each Send method emits the matching signal with the
 * same arguments. SendNewAddressesFound emits the batch signal once. It then also emits the
 * single-address signal for each entry, but only when something listens to that signal.
 * IsEventImplemented tells whether any receiver is connected to a named report.
 */
#include "loading/load_file_interface.h"

#include <QMetaMethod>

cLoadFileInterface::cLoadFileInterface(QObject *parent)
    : QObject(parent)
{
}

void cLoadFileInterface::SendLoadingFinished()
{
    Q_EMIT LoadingFinished();
}

void cLoadFileInterface::SendNewAddressFound(const QString &address, const QString &sourceLine, const QString &type)
{
    Q_EMIT NewAddressFound(address, sourceLine, type);
}

void cLoadFileInterface::SendNewAddressesFound(const FoundAddresses &found)
{
    Q_EMIT NewAddressesFound(found);
    // Without a single-address receiver the loop is skipped, so a batch of 10,000 addresses costs
    // one emission instead of 10,001.
    if (!isSignalConnected(QMetaMethod::fromSignal(&cLoadFileInterface::NewAddressFound)))
        return;
    for (const FoundAddress &address : found)
        Q_EMIT NewAddressFound(address.address, address.sourceLine, address.type);
}

void cLoadFileInterface::SendStartLoading(const QString &fileName)
{
    Q_EMIT StartLoading(fileName);
}

void cLoadFileInterface::SendUpdateProgress(qint64 percent, qint64 line, qint64 lines, qint64 newCount,
                                            qint64 invalidCount, qint64 duplicateCount)
{
    Q_EMIT UpdateProgress(percent, line, lines, newCount, invalidCount, duplicateCount);
}

void cLoadFileInterface::SendReportsDelivered()
{
    Q_EMIT ReportsDelivered();
}

bool cLoadFileInterface::IsEventImplemented(const QString &eventName) const
{
    QMetaMethod signal;
    if (eventName == QLatin1String("NewAddressFound")) {
        // A batch receiver counts as handling NewAddressFound, since SendNewAddressesFound reaches
        // it for every address; only without one is the single-address signal checked.
        if (isSignalConnected(QMetaMethod::fromSignal(&cLoadFileInterface::NewAddressesFound)))
            return true;
        signal = QMetaMethod::fromSignal(&cLoadFileInterface::NewAddressFound);
    }
    else if (eventName == QLatin1String("StartLoading"))
        signal = QMetaMethod::fromSignal(&cLoadFileInterface::StartLoading);
    else if (eventName == QLatin1String("LoadingFinished"))
        signal = QMetaMethod::fromSignal(&cLoadFileInterface::LoadingFinished);
    else if (eventName == QLatin1String("UpdateProgress"))
        signal = QMetaMethod::fromSignal(&cLoadFileInterface::UpdateProgress);
    else
        return false;
    // Names outside the list above, ReportsDelivered among them, have already returned false.
    return isSignalConnected(signal);
}
