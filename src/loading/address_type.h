#pragma once

// The type of an address: the name filed for its top-level domain in the
// window's table of top-level domains (a country name, in the interface
// language), or "--" when the domain has none.

#include <QString>

#include <functional>
#include <optional>

// Looks a top-level domain up (letter case ignored); none when the table has
// no entry for it.
using TopLevelDomainLookup = std::function<std::optional<QString>(const QString &topLevelDomain)>;

// The type shown for an address that has no entry in the table.
inline constexpr char16_t kUnknownAddressType[] = u"--";

// The text after the last "." of the address: the whole address when it holds
// no ".", the empty text when it ends with one.
QString topLevelDomainOf(const QString &address);

// The name the lookup gives for the address's top-level domain, or "--" when
// it gives none or there is no lookup. Failures of the lookup pass on.
QString addressType(const QString &address, const TopLevelDomainLookup &lookup);
