/*
 * Turns a page layout into one line of "key=value" fields and back. toText writes the page size
 * id, orientation, units and four margins. fromText splits the text into a key table with
 * fieldsOf, checks each number against its range and rebuilds the layout, giving nothing when any
 * field fails.
 */
#include "app/printer_settings.h"

#include <QHash>
#include <QMarginsF>
#include <QPageSize>
#include <QStringList>

namespace printersettings {
namespace {

QString number(double value)
{
    // Ten significant digits in the shortest form, so a margin such as 12.7 is written as "12.7"
    // and 20 as "20", with no trailing zeros.
    return QString::number(value, 'g', 10);
}

QHash<QString, QString> fieldsOf(const QString &text)
{
    QHash<QString, QString> fields;
    for (const QString &field : text.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype equals = field.indexOf(u'=');
        // A field with no "=" or starting with "=" has no key and is dropped; a key seen twice
        // keeps its last value, because insert replaces the earlier one.
        if (equals > 0)
            fields.insert(field.left(equals).trimmed(), field.mid(equals + 1).trimmed());
    }
    return fields;
}

std::optional<int> intField(const QHash<QString, QString> &fields, const QString &key, int min, int max)
{
    bool ok = false;
    // A missing key gives an empty string, which fails toInt, so it is rejected like any
    // unreadable or out-of-range number.
    const int value = fields.value(key).toInt(&ok);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return value;
}

} // namespace

QString toText(const QPageLayout &layout)
{
    const QMarginsF m = layout.margins();
    return QStringLiteral("pageSize=%1;orientation=%2;units=%3;margins=%4,%5,%6,%7")
        .arg(int(layout.pageSize().id()))
        .arg(int(layout.orientation()))
        .arg(int(layout.units()))
        .arg(number(m.left()), number(m.top()), number(m.right()), number(m.bottom()));
}

std::optional<QPageLayout> fromText(const QString &text)
{
    const QHash<QString, QString> fields = fieldsOf(text);
    const auto size = intField(fields, QStringLiteral("pageSize"), 0, int(QPageSize::LastPageSize));
    const auto orientation = intField(fields, QStringLiteral("orientation"), 0, 1);
    const auto units = intField(fields, QStringLiteral("units"), 0, int(QPageLayout::Cicero));
    const QStringList margins = fields.value(QStringLiteral("margins")).split(u',');
    // A custom size is refused because the text keeps only the size id, not its dimensions. An
    // empty margins field splits into one piece and so fails the count of four.
    if (!size || *size == int(QPageSize::Custom) || !orientation || !units || margins.size() != 4)
        return std::nullopt;
    double m[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        m[i] = margins.at(i).toDouble(&ok);
        if (!ok || m[i] < 0)
            return std::nullopt;
    }
    return QPageLayout(QPageSize(QPageSize::PageSizeId(*size)), QPageLayout::Orientation(*orientation),
                       QMarginsF(m[0], m[1], m[2], m[3]), QPageLayout::Unit(*units));
}

} // namespace printersettings
