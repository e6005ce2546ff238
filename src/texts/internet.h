#pragma once

// Domain of an address, DNS-server syntax and host-name syntax. Pure
// functions without shared state: callable from several threads at once.

#include <QString>

namespace reDevuvod {

// The text between the first "@" of the address and the second one (or the
// end); the empty text when there is no "@". With wholeDomain true it comes
// back unchanged (no trimming, no change of case, no check). With wholeDomain
// false only its last two "."-separated fields are returned, joined by ".":
// one field f gives "." + f, the empty text gives ".", a trailing dot gives
// the last label followed by ".".
QString Internet_GetDomainNameFromEmailAddress(const QString &address, bool wholeDomain);

// True when the text, trimmed of white space, is a dotted IPv4 address of
// exactly four fields, each made of 1 to 3 ASCII digits (leading zeros
// allowed, read as decimal) with a value from 0 to 255. Signs, inner blanks,
// exponents, hexadecimal prefixes and non-ASCII digits are refused.
bool Internet_isValidDNSServer(const QString &candidate);

// The ASCII (ACE) form of a host name that may go to the resolver or to
// `dig`, or the empty text when the name is not a strict host name. A name
// holding non-ASCII characters is converted with IDNA (QUrl::toAce) first.
// Rules on the ACE form: labels of letters, digits and "-", 1 to 63
// characters, not starting or ending with "-"; no empty label; at most 253
// characters, not counting one optional trailing dot; a label starting with
// "xn--" must decode to a Unicode label that does not start or end with "-".
QString Internet_HostNameToAce(const QString &name);

// True when Internet_HostNameToAce accepts the name.
bool Internet_isValidHostName(const QString &name);

// True when the text, exactly as it is (no blanks around it), is a dotted
// IPv4 address in its plain form: four decimal fields of 1 to 3 ASCII
// digits, each 0 to 255, none with a leading zero ("010" could be read as
// octal by other programs).
bool Internet_isPlainIPv4Address(const QString &text);

// The form in which a name may be sent after HELO, or the empty text when it
// may not: a host name (converted to its ASCII form as for the resolver,
// without a trailing dot, its last label not all digits), or an address literal "[" plain IPv4 "]" or
// "[IPv6:" IPv6 address "]". Nothing else, blanks and control characters
// included, is taken.
QString Internet_HeloName(const QString &name);

} // namespace reDevuvod
