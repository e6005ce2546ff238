#pragma once

// What the million-entry test and its benchmark share: the process's
// resident size, a view on the list, the entries they add and the cell
// writes of a run over every row.

#include "document/document_state.h"

#include <QFile>
#include <QHeaderView>
#include <QTableView>

#include <memory>
#include <vector>

#include <malloc.h>

namespace queuemillion {

constexpr qint64 kRows = 1'000'000;

// The resident size of the process in bytes, from /proc/self/status, after
// the heap has handed back what earlier steps freed.
inline qint64 residentBytes()
{
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// A view on the list, as the window has one.
inline std::unique_ptr<QTableView> viewOn(QueueListModel &model)
{
    auto view = std::make_unique<QTableView>();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(20);
    view->verticalHeader()->hide();
    view->setModel(&model);
    view->resize(600, 400);
    view->show();
    return view;
}

inline const QString &sharedAddress()
{
    static const QString address = QStringLiteral("user@example.com");
    return address;
}

// kRows entries that all share the same texts: what they cost is the
// entries' own cost beyond their strings.
inline void addSharedEntries(DocumentState &state)
{
    const QString source = QStringLiteral("dXNlckBleGFtcGxlLmNvbQ==");
    const QString type = QStringLiteral("Commercial");
    const QString domain = QStringLiteral("example.com");
    std::vector<QueueEntry> entries;
    entries.reserve(size_t(kRows));
    for (qint64 row = 0; row < kRows; ++row)
        entries.push_back(QueueEntry::makeNew(source, sharedAddress(), type, domain));
    state.queueList().appendEntries(std::move(entries));
}

// kRows entries with texts of their own, as a loaded address file gives.
inline std::vector<QueueEntry> entriesOfTheirOwn()
{
    const QString type = QStringLiteral("Commercial");
    std::vector<QueueEntry> entries;
    entries.reserve(size_t(kRows));
    for (qint64 row = 0; row < kRows; ++row) {
        const QString address = QStringLiteral("user%1@domain%2.example.com").arg(row).arg(row % 5000);
        entries.push_back(QueueEntry::makeNew(QString::fromLatin1(address.toUtf8().toBase64()), address, type,
                                              address.section(u'@', 1)));
    }
    return entries;
}

// The cells a run writes into every row, as the handlers write them.
inline void runOver(DocumentState &state)
{
    const QString found = QStringLiteral("Found");
    const QString done = QStringLiteral("Done");
    const QString hosts = QStringLiteral("mx1.example.com,mx2.example.com");
    const QString valid = QStringLiteral("Valid");
    const QString code = QStringLiteral("2");
    const QString dns = QStringLiteral("OyBESUcgcmVwbHkgZm9yIGV4YW1wbGUuY29t");
    const QString reply = QStringLiteral("250 2.1.5 Recipient OK");
    for (qint64 row = 0; row < kRows; ++row) {
        state.Entry_Update(row, EntryCell::kLookupOutcome, found);
        state.Entry_Update(row, EntryCell::kLookupDone, done);
        state.Entry_Update(row, EntryCell::kDetail, hosts);
        state.Entry_Update(row, EntryCell::kExchangers, hosts);
        state.queueList().setTag(row, EntryCell::kDetail, dns);
        state.Entry_Update(row, EntryCell::kVerifierStatus, QStringLiteral("[Locked]"));
        state.Entry_Update(row, EntryCell::kProgress, valid);
        state.Entry_Update(row, EntryCell::kResultCode, code);
        state.Entry_Update(row, EntryCell::kVerifierStatus, QString());
        state.queueList().setTag(row, EntryCell::kVerifierStatus, reply);
        state.queueList().setPicture(row, EntryPicture::Icon_OK_Thick);
    }
}

// The same cells written with strings of their own for every row, as the
// catalogue gives its words and servers their replies (which name the
// address), and as a document read back from its file holds them.
inline void runOverWithTextsOfTheirOwn(DocumentState &state)
{
    const auto own = [](const char *text) { return QString::fromLatin1(text); };
    QueueListModel &list = state.queueList();
    for (qint64 row = 0; row < kRows; ++row) {
        const QString domain = list.cell(row, EntryCell::kDomain);
        const QString hosts = QStringLiteral("mx1.%1,mx2.%1").arg(domain);
        state.Entry_Update(row, EntryCell::kLookupOutcome, own("Found"));
        state.Entry_Update(row, EntryCell::kLookupDone, own("Done"));
        state.Entry_Update(row, EntryCell::kDetail, hosts);
        state.Entry_Update(row, EntryCell::kExchangers, QString(hosts.constData(), hosts.size()));
        list.setTag(row, EntryCell::kDetail, QString::fromLatin1(("; <<>> DiG <<>> MX " + domain).toUtf8().toBase64()));
        state.Entry_Update(row, EntryCell::kProgress, own(row % 3 ? "Valid" : "Bad"));
        state.Entry_Update(row, EntryCell::kResultCode, own(row % 3 ? "2" : "-2"));
        list.setTag(row, EntryCell::kVerifierStatus,
                    QStringLiteral("550 5.1.1 <%1>: Recipient address rejected: User unknown")
                        .arg(list.cell(row, EntryCell::kAddress)));
        list.setPicture(row, EntryPicture::Icon_OK_Thick);
    }
}

} // namespace queuemillion
