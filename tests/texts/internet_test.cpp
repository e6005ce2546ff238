/*
 * Table-driven tests for the reDevuvod address helpers. They cover the domain cut from an e-mail
 * address, the DNS-server and plain IPv4 checks, the host-name check with the ASCII form of
 * international names, and the name sent in HELO. Each row pairs an input with its expected
 * answer, and every failure prints the input through u8, so the row can be found. Blanks, line
 * breaks, shell-like text and non-ASCII digits sit next to valid forms, so the rows fix exactly
 * what each function accepts and what it refuses.
 */
#include "texts/internet.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Qt::StringLiterals;

// Converting to std::string lets gtest print a failing value as readable UTF-8 text.
std::string u8(const QString &s)
{
    return s.toStdString();
}

// One address with its expected results: whole for the true flag, lastTwo for false.
struct DomainRow {
    QString address;
    QString whole;
    QString lastTwo;
};

TEST(Internet_GetDomainNameFromEmailAddress, WholeDomainAndLastTwoLabels)
{
    // The domain runs from the first at sign up to the next at sign or the end. The short form is
    // the last two dot-separated labels joined by a dot, with an empty label counted as a label:
    // "localhost" gives ".localhost", no domain gives ".", and "a..b" gives ".b".
    const DomainRow rows[] = {
        {u"john@mail.example.com"_s, u"mail.example.com"_s, u"example.com"_s},
        {u"john@host.co.uk"_s, u"host.co.uk"_s, u"co.uk"_s},  // no knowledge of country domains
        {u"john@mx.mail.example.co.uk"_s, u"mx.mail.example.co.uk"_s, u"co.uk"_s},
        {u"john@example.com"_s, u"example.com"_s, u"example.com"_s},
        {u"john@localhost"_s, u"localhost"_s, u".localhost"_s},
        {u"john@example.com."_s, u"example.com."_s, u"com."_s},
        {u"a@b.c@d.e.f"_s, u"b.c"_s, u"b.c"_s},               // up to the second at sign
        {u"a@x.y.z@"_s, u"x.y.z"_s, u"y.z"_s},
        {u"no at sign"_s, u""_s, u"."_s},
        {u"john@"_s, u""_s, u"."_s},
        {u""_s, u""_s, u"."_s},
        {u"John@Mail.EXAMPLE.Com"_s, u"Mail.EXAMPLE.Com"_s, u"EXAMPLE.Com"_s},  // case kept
        {u" john@ mail.example.com "_s, u" mail.example.com "_s, u"example.com "_s},  // no trimming
        {u"john@.com"_s, u".com"_s, u".com"_s},
        {u"john@a..b"_s, u"a..b"_s, u".b"_s},
        {u"@b\u00FCcher.de"_s, u"b\u00FCcher.de"_s, u"b\u00FCcher.de"_s},
    };
    for (const DomainRow &row : rows) {
        EXPECT_EQ(u8(reDevuvod::Internet_GetDomainNameFromEmailAddress(row.address, true)), u8(row.whole))
            << u8(row.address);
        EXPECT_EQ(u8(reDevuvod::Internet_GetDomainNameFromEmailAddress(row.address, false)), u8(row.lastTwo))
            << u8(row.address);
    }
}

// One input and whether the function accepts it.
struct ValidityRow {
    QString text;
    bool valid;
};

TEST(Internet_isValidDNSServer, FourDecimalFieldsFrom0To255)
{
    // Accepted text has four dot-separated fields of one to three ASCII digits, each at most 255,
    // once outer whitespace is trimmed. Signs, hex, exponents, inner blanks and non-ASCII digits
    // are refused.
    const ValidityRow rows[] = {
        {u"1.2.3.4"_s, true},
        {u"0.0.0.0"_s, true},
        {u"255.255.255.255"_s, true},
        {u"001.2.3.4"_s, true},          // leading zeros, read as decimal
        {u"010.020.030.099"_s, true},
        {u" 1.2.3.4 "_s, true},          // trimmed
        {u"\t8.8.8.8\n"_s, true},
        {u""_s, false},
        {u"   "_s, false},
        {u"1.2.3"_s, false},
        {u"1.2.3.4.5"_s, false},
        {u"1.2.3.4."_s, false},
        {u".1.2.3"_s, false},
        {u"1..3.4"_s, false},
        {u"1.2.3.256"_s, false},
        {u"999.1.1.1"_s, false},
        {u"1.2.3.0004"_s, false},        // more than three digits
        {u"+1.2.3.4"_s, false},
        {u"1.2.3.-4"_s, false},
        {u"1. 2.3.4"_s, false},          // inner blank
        {u"0x1.2.3.4"_s, false},
        {u"1e2.1.1.1"_s, false},
        {u"a.b.c.d"_s, false},
        {u"\u0661.2.3.4"_s, false},      // Arabic-Indic digit one
        {u"\uFF11.2.3.4"_s, false},      // fullwidth digit one
        {u"1.2.3.4; rm -rf /"_s, false},
        {u"::1"_s, false},
    };
    for (const ValidityRow &row : rows)
        EXPECT_EQ(reDevuvod::Internet_isValidDNSServer(row.text), row.valid) << u8(row.text);
}

// Joins count labels of length copies of fill with dots. For example, labels(3, 63) is 3 * 63 + 2
// = 191 characters.
QString labels(int count, int length, QChar fill = u'a')
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << QString(length, fill);
    return parts.join(u'.');
}

TEST(Internet_isValidHostName, LetterDigitHyphenLabels)
{
    const QString label63 = QString(63, u'a');
    // 63 + 1 + 63 + 1 + 63 + 1 + 61 = 253 characters.
    const QString name253 = labels(3, 63) + u'.' + QString(61, u'b');
    ASSERT_EQ(name253.size(), 253);

    // A label is 1 to 63 ASCII letters, digits or hyphens, with no hyphen at either end. A name is
    // at most 253 characters, not counting one trailing dot, and has no empty label. A label
    // already written as xn-- is also refused when it encodes a hyphen at the start or encodes
    // nothing.
    const ValidityRow rows[] = {
        {u"example.com"_s, true},
        {u"mx1.mail.example.com"_s, true},
        {u"example.com."_s, true},            // one trailing dot
        {u"localhost"_s, true},
        {u"a"_s, true},
        {u"a-b--c.example"_s, true},
        {u"123.example"_s, true},
        {u"MAIL.Example.COM"_s, true},
        {label63 + u".com"_s, true},
        {label63 + u"a.com"_s, false},        // 64-character label
        {name253, true},
        {name253 + u'.', true},               // the trailing dot is not counted
        {name253 + u'b', false},              // 254 characters
        {u""_s, false},
        {u"."_s, false},
        {u".."_s, false},
        {u"example.com.."_s, false},
        {u".example.com"_s, false},
        {u"a..b"_s, false},
        {u"-foo.com"_s, false},
        {u"foo-.com"_s, false},
        {u"foo.-com"_s, false},
        {u"exa mple.com"_s, false},
        {u" example.com"_s, false},
        {u"example.com "_s, false},
        {u"; rm -rf /"_s, false},
        {u"example.com;rm"_s, false},
        {u"$(reboot).com"_s, false},
        {u"`id`.example.com"_s, false},
        {u"-oProxyCommand=x"_s, false},
        {u"exa_mple.com"_s, false},
        {u"john@example.com"_s, false},
        {u"example.com/path"_s, false},
        {u"exa\nmple.com"_s, false},
        {u"example.com\r\n"_s, false},
        {u"exa\tmple.com"_s, false},
        {u"exa\u007Fmple.com"_s, false},
        {u"example.com"_s + QChar(0), false},
        {u"xn--bcher-kva.de"_s, true},        // ACE written by hand
        {u"xn---b-yka.de"_s, false},          // ACE of a label starting with "-"
        {u"xn--.de"_s, false},
    };
    for (const ValidityRow &row : rows)
        EXPECT_EQ(reDevuvod::Internet_isValidHostName(row.text), row.valid) << u8(row.text);
}

TEST(Internet_isValidHostName, InternationalNamesGoThroughTheirAceForm)
{
    // A non-ASCII name is converted to its ASCII form, and that form must pass the same rules. In
    // the last row the label is short as Unicode text but longer than 63 once converted.
    const ValidityRow rows[] = {
        {u"b\u00FCcher.de"_s, true},
        {u"B\u00DCCHER.de."_s, true},
        {u"mail.b\u00FCcher.de"_s, true},
        {u"\u00E9t\u00E9.fr"_s, true},
        {u"b\u00FC cher.de"_s, false},        // blank
        {u"b\u00FC;rm.de"_s, false},
        {u"b\u00FC\nx.de"_s, false},
        {u"b\u00FC_x.de"_s, false},           // underscore survives the conversion
        {u"b\u00FCcher..de"_s, false},
        {u".b\u00FCcher.de"_s, false},
        {u"-b\u00FC.de"_s, false},            // hyphen at the start of the Unicode label
        {u"b\u00FC-.de"_s, false},            // and at its end
        {QString(60, u'a') + u"\u00FC.de"_s, false},  // ACE label longer than 63
    };
    for (const ValidityRow &row : rows)
        EXPECT_EQ(reDevuvod::Internet_isValidHostName(row.text), row.valid) << u8(row.text);
}

TEST(Internet_HostNameToAce, GivesTheNameForTheResolver)
{
    // A converted name comes out in lower case with its trailing dot kept, while an all-ASCII name
    // keeps its case. An invalid name gives the empty text.
    EXPECT_EQ(u8(reDevuvod::Internet_HostNameToAce(u"b\u00FCcher.de"_s)), "xn--bcher-kva.de");
    EXPECT_EQ(u8(reDevuvod::Internet_HostNameToAce(u"B\u00DCCHER.de."_s)), "xn--bcher-kva.de.");
    EXPECT_EQ(u8(reDevuvod::Internet_HostNameToAce(u"Mail.Example.com"_s)), "Mail.Example.com");
    EXPECT_EQ(u8(reDevuvod::Internet_HostNameToAce(u"-foo.com"_s)), "");
    EXPECT_EQ(u8(reDevuvod::Internet_HostNameToAce(u"b\u00FC cher.de"_s)), "");
}

TEST(Internet_isPlainIPv4Address, FourDecimalFieldsWithoutLeadingZeros)
{
    // Stricter than isValidDNSServer: there is no trimming, and a field is either 0 or starts with
    // 1 to 9.
    const ValidityRow rows[] = {
        {u"1.2.3.4"_s, true},
        {u"0.0.0.0"_s, true},
        {u"255.255.255.255"_s, true},
        {u"10.0.0.100"_s, true},
        {u"010.0.0.1"_s, false},         // octal for some readers
        {u"10.0.0.00"_s, false},
        {u" 1.2.3.4"_s, false},          // taken as it is, not trimmed
        {u"1.2.3"_s, false},
        {u"1.2.3.4.5"_s, false},
        {u"1..3.4"_s, false},
        {u"1.2.3.256"_s, false},
        {u"+1.2.3.4"_s, false},
        {u"0x1.2.3.4"_s, false},
        {u"\uFF11.2.3.4"_s, false},
        {u""_s, false},
    };
    for (const ValidityRow &row : rows)
        EXPECT_EQ(reDevuvod::Internet_isPlainIPv4Address(row.text), row.valid) << u8(row.text);
}

TEST(Internet_HeloName, HostNamesAndAddressLiteralsOnly)
{
    // Accepted are a host name without a trailing dot, sent in its ASCII form, or a bracketed
    // literal. The literal holds either a plain IPv4 address or "IPv6:" in either case followed by
    // an IPv6 address. Anything else, including a bare address, gives the empty text.
    const struct {
        QString name;
        QString sent;
    } rows[] = {
        {u"mail.example.org"_s, u"mail.example.org"_s},
        {u"localhost"_s, u"localhost"_s},
        {u"b\u00FCcher.de"_s, u"xn--bcher-kva.de"_s},   // sent in its ASCII form
        {u"[192.0.2.1]"_s, u"[192.0.2.1]"_s},
        {u"[IPv6:2001:db8::1]"_s, u"[IPv6:2001:db8::1]"_s},
        {u"[ipv6:::1]"_s, u"[ipv6:::1]"_s},
        {u""_s, u""_s},
        {u"mail.example.org."_s, u""_s},                  // trailing dot
        {u"192.0.2.1"_s, u""_s},                          // a bare address
        {u"mail example.org"_s, u""_s},
        {u"mail.example.org\r\nQUIT"_s, u""_s},
        {u"mail_1.example.org"_s, u""_s},
        {u"[192.0.2.01]"_s, u""_s},
        {u"[192.0.2.1"_s, u""_s},
        {u"[]"_s, u""_s},
        {u"[IPv6:]"_s, u""_s},
        {u"[IPv6:2001:db8::g]"_s, u""_s},
        {u"[IPv6:1.2.3.4]"_s, u""_s},
        {u"[mail.example.org]"_s, u""_s},
    };
    for (const auto &row : rows)
        EXPECT_EQ(u8(reDevuvod::Internet_HeloName(row.name)), u8(row.sent)) << u8(row.name);
}

} // namespace
