/*
 * Builds the done status line from two grouped counts, and cuts a text down to its first code
 * point.
 */
#include "run/run_support.h"

#include "model/queue_model.h"

namespace runsupport {

QString doneStatus(qint64 verified, qint64 rows)
{
    // Each count goes through groupedNumber, and the two are joined by "/" to fill the first "%1"
    // of the verified text.
    const QString counts = QueueListModel::groupedNumber(verified) + u'/' + QueueListModel::groupedNumber(rows);
    return u'[' + Multilingua::kDone() + QStringLiteral("] ")
        + catalogue::replaceFirst(Multilingua::kEmailVerifedCustom(), QStringLiteral("%1"), counts);
}

QString firstCharacter(const QString &text)
{
    if (text.isEmpty())
        return QString();
    // Two UTF-16 units are kept only when a high surrogate is followed by a low one; a lone high
    // surrogate yields one unit.
    const qsizetype length = text.at(0).isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate() ? 2 : 1;
    return text.left(length);
}

} // namespace runsupport
