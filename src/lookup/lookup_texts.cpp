/*
 * Builds the bracketed outcome texts of the MX lookups from catalogue strings each time they are
 * called, and tests whether a lookup outcome is such a text or blank.
 */
#include "lookup/lookup_texts.h"

#include "texts/catalogue.h"

namespace lookuptexts {

QString errorText(const QString &detail)
{
    return u'[' + GenericStrings::kError() + QStringLiteral("] ") + detail;
}

QString exitCodeErrorText(int exitCode)
{
    return errorText(kErrors::kError_ImpossibleToVerifyAddress() + QStringLiteral(" (#")
                     + QString::number(exitCode) + u')');
}

QString badAddressText(const QString &domain)
{
    return u'[' + Multilingua::kBadAddress() + QStringLiteral("] ")
           + catalogue::fill(kErrors::kError_NoMXRecordFound(), domain.toUpper());
}

QString mxRecordEmptyText()
{
    return errorText(kErrors::kError_MXRecordEmpty());
}

bool isErrorText(const QString &text)
{
    // Every text built here starts with "[", so each one matches; a "(" on its own also counts as
    // an error.
    return text.contains(u'[') || text.contains(u'(');
}

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace lookuptexts
