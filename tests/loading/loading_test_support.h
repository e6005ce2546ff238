#pragma once

// A small stand-in for the document window: it listens to a loading bridge,
// records every signal in order and admits the found addresses the way the
// window does (syntax test, then the case-folded duplicate test).

#include "loading/address_base.h"
#include "loading/load_file.h"
#include "loading/load_file_interface.h"
#include "texts/address_syntax.h"

#include "support/test_env.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QStringConverter>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <vector>

namespace loadingtest {

// The Unicode encodings an address file may come in, with their byte-order
// marks; UTF-8 and UTF-16 also without one.
struct EncodingCase {
    const char *name;
    QStringConverter::Encoding encoding;
    QByteArray mark;
};

inline const EncodingCase kEncodings[] = {
    {"utf8", QStringConverter::Utf8, {}},
    {"utf8-bom", QStringConverter::Utf8, QByteArray("\xEF\xBB\xBF", 3)},
    {"utf16le", QStringConverter::Utf16LE, QByteArray("\xFF\xFE", 2)},
    {"utf16be", QStringConverter::Utf16BE, QByteArray("\xFE\xFF", 2)},
    {"utf16le-unmarked", QStringConverter::Utf16LE, {}},
    {"utf16be-unmarked", QStringConverter::Utf16BE, {}},
    {"utf32le", QStringConverter::Utf32LE, QByteArray("\xFF\xFE\x00\x00", 4)},
    {"utf32be", QStringConverter::Utf32BE, QByteArray("\x00\x00\xFE\xFF", 4)},
};

struct Event {
    QString name;
    QStringList args;
    bool operator==(const Event &) const = default;
};

inline Event progress(qint64 percent, qint64 line, qint64 last, qint64 fresh, qint64 invalid, qint64 duplicate)
{
    QStringList args;
    for (qint64 v : {percent, line, last, fresh, invalid, duplicate})
        args << QString::number(v);
    return {QStringLiteral("UpdateProgress"), args};
}

inline QString base64(const QString &line)
{
    return QString::fromLatin1(line.toUtf8().toBase64());
}

inline Event found(const QString &address, const QString &line, const QString &type = QStringLiteral("--"))
{
    return {QStringLiteral("NewAddressFound"), {address, base64(line), type}};
}

class FakeWindow : public QObject {
public:
    cLoadFileInterface bridge;
    AddressBase gAddressBase;
    std::vector<Event> events;
    QStringList rows; // the admitted addresses, as list rows
    bool finished = false;
    bool keysRight = true; // every address found came with its own key
    // Runs at each NewAddressFound before the admission (tests slow the
    // window down or cancel from it).
    std::function<void()> onFound;
    // The number of addresses of each NewAddressesFound, in order.
    std::vector<qsizetype> chunks;

    FakeWindow()
    {
        connect(&bridge, &cLoadFileInterface::StartLoading, this,
                [this](const QString &name) { events.push_back({QStringLiteral("StartLoading"), {name}}); });
        connect(&bridge, &cLoadFileInterface::NewAddressFound, this,
                [this](const QString &address, const QString &source, const QString &type) {
                    events.push_back({QStringLiteral("NewAddressFound"), {address, source, type}});
                    if (onFound)
                        onFound();
                    if (ZovaVizozirAda_v1_Lite::ValidMailAddress(address))
                        gAddressBase.admit(address, [&] { rows << address; });
                });
        connect(&bridge, &cLoadFileInterface::NewAddressesFound, this, [this](const FoundAddresses &found) {
            chunks.push_back(qsizetype(found.size()));
            // Each address comes with its duplicate key.
            for (const FoundAddress &address : found)
                keysRight = keysRight && address.key == AddressBase::keyOf(address.address);
        });
        connect(&bridge, &cLoadFileInterface::UpdateProgress, this,
                [this](qint64 percent, qint64 line, qint64 last, qint64 fresh, qint64 invalid, qint64 duplicate) {
                    events.push_back(progress(percent, line, last, fresh, invalid, duplicate));
                });
        connect(&bridge, &cLoadFileInterface::LoadingFinished, this, [this] {
            events.push_back({QStringLiteral("LoadingFinished"), {}});
            finished = true;
        });
    }

    // Runs the event loop until LoadingFinished has arrived or the time is up.
    bool waitFinished(int ms = 60000)
    {
        QDeadlineTimer deadline(testenv::safetyLimitMs(ms));
        while (!finished && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return finished;
    }

    std::vector<Event> named(const QString &name) const
    {
        std::vector<Event> out;
        for (const Event &e : events) {
            if (e.name == name)
                out.push_back(e);
        }
        return out;
    }

    QStringList foundAddresses() const
    {
        QStringList out;
        for (const Event &e : named(QStringLiteral("NewAddressFound")))
            out << e.args.at(0);
        return out;
    }
};

inline QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// The text in an encoding, after the given byte-order mark bytes.
inline QByteArray encoded(const QString &text, QStringConverter::Encoding encoding, const QByteArray &mark = {})
{
    QStringEncoder encoder(encoding);
    return mark + QByteArray(encoder.encode(text));
}

} // namespace loadingtest
