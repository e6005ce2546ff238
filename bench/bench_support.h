#pragma once

// What the loading benchmarks share: the address file they load and the
// process's memory figures.

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>

namespace bench {

// A figure of /proc/self/status in kB ("VmRSS", "VmHWM"), or -1.
inline qint64 statusKb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+) kB").arg(QLatin1String(key)),
                                  QRegularExpression::MultilineOption);
    const auto match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// Lines: a fifth hold an invalid address, a tenth repeat an earlier address
// in other letter case, the rest are new addresses in a few line forms.
inline QString writeAddressFile(const QString &path, int lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    QByteArray out;
    for (int i = 0; i < lines; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray domain = QByteArray::number(i % 97);
        switch (i % 10) {
        case 4:
        case 9:
            out += "Someone " + n + " <bad" + n + "@nodot>\r\n";
            break;
        case 1:
            out += "USER" + QByteArray::number(i - 1) + "@EXAMPLE" + QByteArray::number((i - 1) % 97) + ".COM\r\n";
            break;
        case 3:
            out += n + ";\"Name " + n + "\";user" + n + "@example" + domain + ".fr;Paris\r\n";
            break;
        default:
            out += "user" + n + "@example" + domain + ".com\r\n";
            break;
        }
        if (out.size() > (1 << 20)) {
            file.write(out);
            out.clear();
        }
    }
    file.write(out);
    return path;
}

} // namespace bench
