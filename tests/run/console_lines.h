#pragma once

// What a run without a window gives its console (VerificationRun::consoleLine),
// read back as the window's console would show it.

#include <QRegularExpression>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

namespace {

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
