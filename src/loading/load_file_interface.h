#pragma once

// The loading event bridge of a document window: an address file loader's
// reports reach the window through it. The loader's delivery timer calls the
// Send methods on the main thread; each emits the signal of the same name
// without "Send", with the same arguments, and the window's handlers
// (connected directly) run before the method returns. A signal nobody
// listens to does nothing.
//
// Each window owns one bridge and hands it to every loader it starts.

#include "loading/address_type.h"

#include <QObject>
#include <QString>

#include <vector>

// One address a loader found, with what the window needs to admit it.
struct FoundAddress {
    QString address;    // the address as the line gives it
    QString sourceLine; // Base64 of the line's UTF-8 bytes
    QString type;       // its type (a country name or "--")
    QString key;        // the address's duplicate key (AddressBase::keyOf)
};
// Addresses found one after the other, in the order of their lines.
using FoundAddresses = std::vector<FoundAddress>;

class cLoadFileInterface : public QObject {
    Q_OBJECT
public:
    explicit cLoadFileInterface(QObject *parent = nullptr);

    // The query of the loaders: the type name filed for a top-level domain
    // (see addressType). Set by the window before it starts a loader; each
    // loader takes a copy when it is initialised and calls it on its own
    // thread, so it must only read data that no thread changes meanwhile.
    TopLevelDomainLookup TypeOfTopLevelDomain;

    void SendLoadingFinished();
    void SendNewAddressFound(const QString &address, const QString &sourceLine, const QString &type);
    // Addresses found one after the other: NewAddressesFound with all of
    // them, then NewAddressFound for each in order (for listeners of single
    // addresses).
    void SendNewAddressesFound(const FoundAddresses &found);
    void SendStartLoading(const QString &fileName);
    void SendUpdateProgress(qint64 percent, qint64 line, qint64 lines, qint64 newCount, qint64 invalidCount,
                            qint64 duplicateCount);

    // Not a report of the loader: raised after each delivery tick that
    // delivered reports, so that the window can do once per tick what many
    // reports of that tick asked for (nothing is painted within a tick).
    void SendReportsDelivered();

    // Whether a handler is connected to the named signal ("StartLoading" ...).
    // "NewAddressFound" is implemented by a handler of either of its forms.
    bool IsEventImplemented(const QString &eventName) const;

Q_SIGNALS:
    // One syntactically valid address found: the address, the line it came
    // from (Base64 of its UTF-8 bytes) and its type (a country name or "--").
    void NewAddressFound(const QString &address, const QString &sourceLine, const QString &type);
    // Several addresses found, in the order of their lines: what a loader
    // reports, many at a time (the window admits them in one go).
    void NewAddressesFound(const FoundAddresses &found);
    // Loading of the named file (its name without folder) begins.
    void StartLoading(const QString &fileName);
    // The file is done, also after a cancel or a failure.
    void LoadingFinished();
    // Progress: percent of the file reached (0 to 100), the index of the line
    // just handled, the index of the file's last line, and the running counts
    // of new, invalid and duplicate addresses.
    void UpdateProgress(qint64 percent, qint64 line, qint64 lines, qint64 newCount, qint64 invalidCount,
                        qint64 duplicateCount);
    // A delivery tick has ended (see SendReportsDelivered).
    void ReportsDelivered();
};
