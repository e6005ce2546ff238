/*
 * Validates and reshapes network texts: the domain of an email address, dotted IPv4 text, strict
 * host names and HELO names. Small helpers test single characters, one IPv4 field and one
 * host-name label. The public functions split text at "." and feed each piece to those helpers.
 * Internet_HostNameToAce is the common host-name check: Internet_isValidHostName and
 * Internet_HeloName both end in it. No state is kept between calls.
 */
#include "texts/internet.h"

#include <QByteArray>
#include <QStringView>
#include <QUrl>

#include <algorithm>

#include <arpa/inet.h>

namespace reDevuvod {

namespace {

// Counted in UTF-16 units, which equal characters on names that pass the label check, since every
// label character must then be ASCII.
constexpr qsizetype kMaxLabelLength = 63;
constexpr qsizetype kMaxHostNameLength = 253;

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isAsciiLetterOrDigit(QChar c)
{
    return isAsciiDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAscii(QStringView s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// One field of a DNS-server address: 1 to 3 ASCII digits, value 0 to 255.
bool isDecimalOctet(QStringView field)
{
    // The length test comes before the sum, so the value is at most 999: "256" is refused, while
    // "007" is accepted as 7.
    if (field.isEmpty() || field.size() > 3 || !std::all_of(field.begin(), field.end(), isAsciiDigit))
        return false;
    int value = 0;
    for (QChar c : field)
        value = value * 10 + (c.unicode() - u'0');
    return value <= 255;
}

bool hasHyphenAtAnEnd(QStringView label)
{
    return label.startsWith(u'-') || label.endsWith(u'-');
}

// An "xn--" label must be a real IDNA label: it decodes to another text
// (QUrl gives the label back unchanged when it cannot decode it) whose ends
// are no hyphens.
bool isDecodableAceLabel(QStringView label)
{
    // toLatin1 loses nothing here, because isLdhLabel has already required every character to be
    // an ASCII letter, digit or "-".
    const QString decoded = QUrl::fromAce(label.toLatin1(), QUrl::IgnoreIDNWhitelist);
    return !decoded.isEmpty() && decoded.compare(label, Qt::CaseInsensitive) != 0
           && !hasHyphenAtAnEnd(decoded);
}

bool isLdhLabel(QStringView label)
{
    if (label.isEmpty() || label.size() > kMaxLabelLength || hasHyphenAtAnEnd(label))
        return false;
    if (!std::all_of(label.begin(), label.end(), [](QChar c) { return isAsciiLetterOrDigit(c) || c == u'-'; }))
        return false;
    return !label.startsWith(u"xn--", Qt::CaseInsensitive) || isDecodableAceLabel(label);
}

bool isLdhHostName(QStringView name)
{
    // Only one trailing dot is dropped: "a.b.." becomes "a.b." and then fails on its empty last
    // label.
    if (name.endsWith(u'.'))
        name.chop(1);
    if (name.isEmpty() || name.size() > kMaxHostNameLength)
        return false;
    // tokenize keeps empty parts, so "a..b" or a leading "." produces an empty label, which
    // isLdhLabel refuses.
    for (QStringView label : name.tokenize(u'.')) {
        if (!isLdhLabel(label))
            return false;
    }
    return true;
}

} // namespace

QString Internet_GetDomainNameFromEmailAddress(const QString &address, bool wholeDomain)
{
    const QStringView s(address);
    const qsizetype at = s.indexOf(u'@');
    QStringView domain;
    if (at >= 0) {
        domain = s.mid(at + 1);
        // For "a@b@c" the domain is "b".
        const qsizetype nextAt = domain.indexOf(u'@');
        if (nextAt >= 0)
            domain = domain.left(nextAt);
    }
    if (wholeDomain)
        return domain.toString();

    // Example: the domain "mail.example.com" gives lastLabel "com", beforeLast "mail.example" and
    // previousLabel "example", so the result is "example.com".
    const qsizetype lastDot = domain.lastIndexOf(u'.');
    const QStringView lastLabel = domain.mid(lastDot + 1);
    const QStringView beforeLast = lastDot < 0 ? QStringView() : domain.left(lastDot);
    const QStringView previousLabel = beforeLast.mid(beforeLast.lastIndexOf(u'.') + 1);
    QString result;
    result.reserve(previousLabel.size() + 1 + lastLabel.size());
    result += previousLabel;
    result += u'.';
    result += lastLabel;
    return result;
}

bool Internet_isValidDNSServer(const QString &candidate)
{
    const QString trimmed = candidate.trimmed();
    int fields = 0;
    for (QStringView field : QStringView(trimmed).tokenize(u'.')) {
        // Counting stops at a fifth field, and an empty field from ".." fails the octet test.
        if (++fields > 4 || !isDecimalOctet(field))
            return false;
    }
    return fields == 4;
}

QString Internet_HostNameToAce(const QString &name)
{
    QString ace = name;
    // An ASCII name skips IDNA and keeps its case. toAce gives an empty result when the conversion
    // fails.
    if (!isAscii(name)) {
        const QByteArray converted = QUrl::toAce(name);
        if (converted.isEmpty())
            return {};
        ace = QString::fromLatin1(converted);
    }
    // The IDNA output still has to pass the same LDH rules as an ASCII name.
    return isLdhHostName(ace) ? ace : QString();
}

bool Internet_isValidHostName(const QString &name)
{
    return !Internet_HostNameToAce(name).isEmpty();
}

bool Internet_isPlainIPv4Address(const QString &text)
{
    int fields = 0;
    for (QStringView field : QStringView(text).tokenize(u'.')) {
        // "0" passes, but "010" and "00" are refused.
        if (++fields > 4 || !isDecimalOctet(field) || (field.size() > 1 && field.startsWith(u'0')))
            return false;
    }
    return fields == 4;
}

QString Internet_HeloName(const QString &name)
{
    // The "size > 2" test leaves "[]" to the host-name path, where it fails.
    if (name.startsWith(u'[') && name.endsWith(u']') && name.size() > 2) {
        const QString inner = name.mid(1, name.size() - 2);
        if (Internet_isPlainIPv4Address(inner))
            return name;
        const QLatin1StringView ipv6Tag("IPv6:");
        if (inner.startsWith(ipv6Tag, Qt::CaseInsensitive) && isAscii(inner)) {
            // Only the text after the tag goes to inet_pton. An accepted literal comes back
            // exactly as given.
            const QByteArray address = inner.mid(ipv6Tag.size()).toLatin1();
            in6_addr parsed{};
            if (!address.isEmpty() && inet_pton(AF_INET6, address.constData(), &parsed) == 1)
                return name;
        }
        // Any other bracketed text is refused here rather than tried as a host name.
        return {};
    }
    // No trailing dot, and no all-digit last label: a bare address such as
    // "192.0.2.1" is sent as a literal or not at all.
    if (name.endsWith(u'.'))
        return {};
    const QStringView lastLabel = QStringView(name).mid(name.lastIndexOf(u'.') + 1);
    if (!lastLabel.isEmpty() && std::all_of(lastLabel.begin(), lastLabel.end(), isAsciiDigit))
        return {};
    return Internet_HostNameToAce(name);
}

} // namespace reDevuvod
