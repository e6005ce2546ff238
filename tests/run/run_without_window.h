#pragma once

// Helpers of the run's tests without a window: the list filled as entering
// addresses by hand does, a list run pretended, and what the run gives its
// console (VerificationRun::consoleLine) read back as the window's console
// would show it.

#include "model/queue_model.h"
#include "run/verification_run.h"
#include "texts/internet.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

namespace {

// Adds the addresses to the run's list as entering them by hand does, and
// mirrors them.
inline void addAddressesByHand(QueueListModel &list, VerificationRun &run, const QStringList &addresses)
{
    for (const QString &address : addresses) {
        list.appendEntry(QueueEntry::makeNew(QString(), address, QStringLiteral("--"),
                                             reDevuvod::Internet_GetDomainNameFromEmailAddress(address, true)));
    }
    run.Interface_UI_To_Params();
    run.List_MirrorToArray(-1, -1);
}

// The run as a list run has it: those rows mirrored, a run in progress.
inline void pretendListRun(QueueListModel &list, VerificationRun &run, const QStringList &addresses)
{
    addAddressesByHand(list, run, addresses);
    run.page = 0;
    run.Status_Processing = true;
}

// The console's text: the lines given to it (consoleLine), in order.
QString consoleTextOf(const QSignalSpy &console)
{
    QString text;
    for (const QList<QVariant> &arguments : console)
        text += arguments.at(0).toString();
    return text;
}

// The console's lines without their "[nn] m/d hh:mm:ss " prefix, each with
// its channel first: "00|> MX Lookup <a@b.test>".
QStringList consoleEntriesOf(const QSignalSpy &console)
{
    QStringList entries;
    static const QRegularExpression prefix(QStringLiteral("^\\[(-?\\d+)\\] \\d{1,2}/\\d{1,2} \\d\\d:\\d\\d:\\d\\d (.*)$"));
    for (const QString &line : consoleTextOf(console).split(u'\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = prefix.match(line);
        entries << (m.hasMatch() ? m.captured(1) + u'|' + m.captured(2) : QStringLiteral("?|") + line);
    }
    return entries;
}

} // namespace
