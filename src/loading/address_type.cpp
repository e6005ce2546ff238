#include "loading/address_type.h"

QString topLevelDomainOf(const QString &address)
{
    return address.mid(address.lastIndexOf(u'.') + 1);
}

QString addressType(const QString &address, const TopLevelDomainLookup &lookup)
{
    if (lookup) {
        if (std::optional<QString> name = lookup(topLevelDomainOf(address)))
            return *std::move(name);
    }
    return QString::fromUtf16(kUnknownAddressType);
}
