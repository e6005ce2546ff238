#include "texts/address_syntax.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <time.h>

namespace {

using namespace ZovaVizozirAda_v1_Lite;
using namespace Qt::StringLiterals;

// UTF-8 for readable failure messages (control characters come out escaped).
std::string u8(const QString &s)
{
    return s.toStdString();
}

QString withChar(const char *before, char32_t c, const char *after)
{
    return QString::fromUtf8(before) + QString::fromUcs4(&c, 1) + QString::fromUtf8(after);
}

const char32_t kGrinning = 0x1F600; // one character, two UTF-16 units

struct AddressRow {
    QString address;
    bool valid;
};

TEST(ValidMailAddress, PositionAndStructureRules)
{
    const AddressRow rows[] = {
        {u"john@example.com"_s, true},
        {u"john.doe@mail.example.co.uk"_s, true},
        {u""_s, false},
        {u"john.example.com"_s, false},          // no at sign
        {u"john@examplecom"_s, false},           // no dot at all
        {u"john.doe@example"_s, false},          // dot only in the local part
        {u"john@.example.com"_s, false},         // at sign followed by a dot
        {u"john.@example.com"_s, true},          // dot followed by the at sign
        {u".john@example.com"_s, true},          // local part begins with a dot
        {u"john@example..com"_s, true},          // two dots in a row in the domain
        {u"john@-example-.com"_s, true},         // label begins and ends with a hyphen
        {u"john@example.com."_s, false},         // ends with a dot (end of a sentence)
        {u"@example.com"_s, false},              // starts with the at sign
        {u"john.doe@"_s, false},                 // ends with the at sign
        {u"john@@example.com"_s, false},         // two at signs side by side
        {u"jo@hn@example.com"_s, false},         // two at signs apart
        {u"john@example.com@other.org"_s, false},
        {u"john@example.c"_s, false},            // one-character top-level domain
        {u"john@example.42"_s, true},            // digits in the top-level domain
        {u"john@example.c-m"_s, false},          // hyphen in the top-level domain
        {u"<john@example.com>"_s, false},        // angle brackets
        {u"MailTo:john@example.com"_s, false},   // colon-terminated prefix
        {u"\"john doe\"@example.com"_s, false},  // quoted local part
    };
    for (const AddressRow &row : rows)
        EXPECT_EQ(ValidMailAddress(row.address), row.valid) << u8(row.address);
}

TEST(ValidMailAddress, BlanksAreOrdinaryCharacters)
{
    const AddressRow rows[] = {
        {u"jo hn@example.com"_s, true},
        {u"john@exam ple.com"_s, true},
        {u" john@example.com"_s, true},
        {u"john@example.com "_s, true},  // the blank belongs to the top-level domain
        {u"john@example.c "_s, true},    // "c " has two characters
        {u"john@example. "_s, false},    // " " alone is one character
        {u"john @example.com"_s, true},
        {u"jo\u00A0hn@example.com"_s, true},  // no-break space is no forbidden character
        {u"jo\u2420hn@example.com"_s, false}, // SYMBOL FOR SPACE is forbidden
    };
    for (const AddressRow &row : rows)
        EXPECT_EQ(ValidMailAddress(row.address), row.valid) << u8(row.address);
}

TEST(ValidMailAddress, PartSpecificCharacters)
{
    const AddressRow rows[] = {
        // accepted in the local part, refused in the domain
        {u"jo_hn@example.com"_s, true},
        {u"john@exa_mple.com"_s, false},
        {u"o'brien@example.com"_s, true},
        {u"john@o'brien.com"_s, false},
        {u"john+tag@example.com"_s, true},
        {u"john@exa+mple.com"_s, false},
        {u"a=b@example.com"_s, true},
        {u"john@a=b.com"_s, false},
        // accented letters everywhere
        {u"jos\u00E9@ex\u00E4mple.c\u00F6m"_s, true},
        {u"J\u00D6RG@M\u00DCLLER.D\u00C9"_s, true},
    };
    for (const AddressRow &row : rows)
        EXPECT_EQ(ValidMailAddress(row.address), row.valid) << u8(row.address);
}

TEST(ValidMailAddress, EveryForbiddenCharacterIsRefusedInItsPart)
{
    const std::u32string localSet = U"|\"\u00B7()\u00BF\u00A1[]\u00A8,;:\u2420*<>\\`~";
    // Forbidden in the domain but not in the local part ("~" is in both sets).
    const std::u32string domainOnly = U"!#$%&+/=?^_{}'";
    ASSERT_EQ(localSet.size(), 20u);
    for (char32_t c : localSet) {
        EXPECT_FALSE(ValidMailAddress(withChar("jo", c, "hn@example.com"))) << "local " << uint32_t(c);
        EXPECT_FALSE(ValidMailAddress(withChar("john@exa", c, "mple.com"))) << "domain " << uint32_t(c);
        EXPECT_FALSE(ValidMailAddress(withChar("john@example.c", c, "om"))) << "tld " << uint32_t(c);
    }
    for (char32_t c : domainOnly) {
        EXPECT_TRUE(ValidMailAddress(withChar("jo", c, "hn@example.com"))) << "local " << uint32_t(c);
        EXPECT_FALSE(ValidMailAddress(withChar("john@exa", c, "mple.com"))) << "domain " << uint32_t(c);
        EXPECT_FALSE(ValidMailAddress(withChar("john@example.c", c, "om"))) << "tld " << uint32_t(c);
    }
    // "-" passes in the local part and the domain, not in the top-level domain.
    EXPECT_TRUE(ValidMailAddress(u"jo-hn@exa-mple.com"_s));
    EXPECT_FALSE(ValidMailAddress(u"john@example.co-m"_s));
}

// The control characters (C0, DEL and C1) and the replacement character,
// which stands for bytes that were no text.
TEST(ValidMailAddress, ControlAndReplacementCharactersAreRefusedAnywhere)
{
    std::u32string controls = U"\u007F\uFFFD";
    for (char32_t c = 0; c < 0x20; ++c)
        controls += c;
    for (char32_t c = 0x80; c < 0xA0; ++c)
        controls += c;
    for (char32_t c : controls) {
        EXPECT_FALSE(ValidMailAddress(withChar("jo", c, "hn@example.com"))) << uint32_t(c);
        EXPECT_FALSE(ValidMailAddress(withChar("john@exa", c, "mple.com"))) << uint32_t(c);
        EXPECT_FALSE(ValidMailAddress(withChar("john@example.co", c, "m"))) << uint32_t(c);
        EXPECT_FALSE(ValidMailAddress(withChar("john@example.com", c, ""))) << uint32_t(c);
    }
    // The blank next to them still passes.
    EXPECT_TRUE(ValidMailAddress(withChar("jo", 0x20, "hn@example.com")));
    // A command smuggled behind a line break.
    EXPECT_FALSE(ValidMailAddress(u"john@example.com\r\nRSET"_s));
    EXPECT_FALSE(ValidMailAddress(u"\tjohn@example.com"_s));
}

TEST(ValidMailAddress, CharactersOutsideTheBmpCountOnce)
{
    const AddressRow rows[] = {
        {withChar("john@example.", kGrinning, ""), false},    // one-character TLD
        {withChar("john@example.", kGrinning, "x"), true},    // two characters
        {withChar("john@example.x", kGrinning, ""), true},
        {withChar("", kGrinning, "@example.com"), true},
        {withChar("john@", kGrinning, ".example.com"), true},
        {withChar("jo", kGrinning, "hn@exa_mple.com"), false}, // still refused for the underscore
    };
    for (const AddressRow &row : rows)
        EXPECT_EQ(ValidMailAddress(row.address), row.valid) << u8(row.address);
}

struct TextRow {
    QString input;
    QString expected;
};

TEST(ExtractMailFromText, FindsTheAddressWord)
{
    const TextRow rows[] = {
        {u""_s, u""_s},
        {u"no address on this line"_s, u""_s},
        {u"john@example.com"_s, u"john@example.com"_s},
        {u"john@example.com is my address"_s, u"john@example.com"_s},  // from the first character
        {u"Contact: <john@example.com>"_s, u"john@example.com"_s},
        {u"MailTo: john@example.com"_s, u"john@example.com"_s},
        {u"mailto:john@example.com"_s, u"john@example.com"_s},
        {u"From: \"John Doe\" <JOHN@EXAMPLE.COM>"_s, u"JOHN@EXAMPLE.COM"_s},
        {u"<a href=\"mailto:john@example.com\">John</a>"_s, u"john@example.com"_s},
        {u"Doe, John; john@example.com; (work)"_s, u"john@example.com"_s},
        {u"Write to john@example.com."_s, u"john@example.com."_s},          // sentence full stop kept
        {u"user@localhost or john@example.com"_s, u"john@example.com"_s},   // dotless word skipped
        {u"a@b then c@d"_s, u"c@d"_s},                                       // last dotless word
        {u"a@b@c"_s, u"a@b@c"_s},
        {u"\"John Doe\"@example.com"_s, u"@example.com"_s},                 // quote becomes a blank
        {u"john @example.com"_s, u"@example.com"_s},
        {u"name\tjohn@example.com\tphone"_s, u"john@example.com"_s},
        {u"name\r\njohn@example.com\n"_s, u"john@example.com"_s},
        {u"jean=3Ddupont@example.com"_s, u"dupont@example.com"_s},
        {u"%20john@example.com%20"_s, u"john@example.com"_s},
        {u"j\u00EAan@example.com"_s, u"an@example.com"_s},                  // split at the small letter
        {u"J\u00CAAN@EXAMPLE.COM"_s, u"AN@EXAMPLE.COM"_s},                  // and at the capital
        {withChar("", kGrinning, " john@example.com"), u"john@example.com"_s},
        {withChar("x", kGrinning, "y@example.com z"), withChar("x", kGrinning, "y@example.com")},
        {u"a@b@c d@e@f.test g"_s, u"d@e@f.test"_s},                         // words of several at signs
        {u"@@ x@@y @"_s, u"@"_s},
        {u"a@b@c  @x@  z"_s, u"@x@"_s},                           // trimmed as before
    };
    for (const TextRow &row : rows)
        EXPECT_EQ(u8(ExtractMailFromText(row.input)), u8(row.expected)) << u8(row.input);
}

// The address word as found in the whole line after ZapBadChars, one
// blank-delimited word at a time: what ExtractMailFromText gives, whether
// it searches the line itself or a zapped copy.
QString addressWordOfZappedLine(const QString &line)
{
    const QString s = ZapBadChars(line);
    const QStringList words = s.split(u' ');
    QString last;
    for (const QString &word : words) {
        if (!word.contains(u'@'))
            continue;
        const QString candidate = word.trimmed();
        if (candidate.contains(u'.'))
            return candidate;
        last = candidate;
    }
    return last;
}

// Lines drawn from the characters and fragments that matter to the search
// (blanks, other white space, the characters and fragments ZapBadChars
// takes out, at signs, dots, a character of two UTF-16 units), with and
// without the fragments' anchors: the address word is always that of the
// zapped line.
TEST(ExtractMailFromText, AnyLineGivesTheWordOfItsZappedForm)
{
    const QStringList pieces = {
        u"a"_s, u"Bob"_s, u"x9"_s, u"@"_s, u"@"_s, u"."_s, u"."_s, u" "_s, u" "_s, u"  "_s, u"\t"_s,
        u"\u00A0"_s, u"\u3000"_s, u"\u0085"_s, u"\""_s, u"\u00CA"_s, u"\u00EA"_s, u"<"_s, u">"_s, u","_s,
        u";"_s, u"("_s, u")"_s, u"\\"_s, u"`"_s, u"|"_s, u"\u00AC"_s, u"\u0001"_s, u"\r"_s, u"%"_s,
        u"&"_s, u"'"_s, u":"_s, u"="_s, u"From: "_s, u"TO: "_s, u"%20"_s, u"=3d"_s, u"&GT;"_s, u"'>"_s,
        u"example.com"_s, withChar("", kGrinning, ""), u"\u00E9"_s, u"[x]"_s, u"/"_s,
    };
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    int withoutAnchors = 0;
    for (int n = 0; n < 60000; ++n) {
        QString line;
        const int count = 1 + int(next() % 14);
        // Half of the lines leave out the fragments' anchors (: = % & ').
        const bool plain = n % 2 == 0;
        for (int k = 0; k < count; ++k) {
            const QString &piece = pieces.at(qsizetype(next() % std::uint32_t(pieces.size())));
            if (plain && (piece.contains(u':') || piece.contains(u'=') || piece.contains(u'%')
                          || piece.contains(u'&') || piece.contains(u'\'')))
                continue;
            line += piece;
        }
        withoutAnchors += plain;
        ASSERT_EQ(u8(ExtractMailFromText(line)), u8(addressWordOfZappedLine(line))) << u8(line);
    }
    EXPECT_EQ(withoutAnchors, 30000);
}

// The processor time this thread has used, in milliseconds.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// Lines of 200,000 characters full of at signs take time in proportion to
// their length (a search around every at sign used to take half a minute).
// Processor time, not wall time: a busy machine does not change it much.
TEST(ExtractMailFromText, LongLinesOfAtSignsAreScannedOnce)
{
    const qsizetype n = 200000;
    const QString atSigns(n, u'@');
    QString words;
    while (words.size() < n)
        words += u"a@b "_s;
    const struct {
        QString line;
        QString expected;
    } rows[] = {
        {atSigns, atSigns},
        {atSigns + u" john@example.com"_s, u"john@example.com"_s},
        {words + u"john@example.com"_s, u"john@example.com"_s},
        {words.trimmed(), u"a@b"_s},
        {QString(n / 2, u'@') + u'.' + QString(n / 2, u'@'), QString(n / 2, u'@') + u'.' + QString(n / 2, u'@')},
    };
    for (const auto &row : rows) {
        const double before = threadCpuMs();
        const QString found = ExtractMailFromText(row.line);
        const bool valid = ValidLine(row.line) && ValidMailAddress(found);
        const double used = threadCpuMs() - before;
        EXPECT_EQ(found.size(), row.expected.size());
        EXPECT_TRUE(found == row.expected);
        EXPECT_EQ(valid, row.expected == u"john@example.com"_s);
        EXPECT_LT(used, 1000.0) << "a line of " << row.line.size() << " characters";
    }
}

TEST(ExtractMailFromText, PipelineWithValidMailAddress)
{
    const AddressRow rows[] = {
        {u"<john@example.com>"_s, true},
        {u"MailTo: john@example.com"_s, true},
        {u"\"John Doe\"@example.com"_s, false},
        {u"john @example.com"_s, false},
        {u"Write to john@example.com."_s, false},
    };
    for (const AddressRow &row : rows)
        EXPECT_EQ(ValidMailAddress(ExtractMailFromText(row.address)), row.valid) << u8(row.address);
}

TEST(ValidLine, RefusesHeaderLinesAndLinesWithoutAtSign)
{
    EXPECT_FALSE(ValidLine(u""_s));
    EXPECT_FALSE(ValidLine(u"no address here"_s));
    EXPECT_TRUE(ValidLine(u"john@example.com"_s));
    EXPECT_TRUE(ValidLine(u"Subject: write to john@example.com"_s));
    EXPECT_TRUE(ValidLine(u"<john@example.com>"_s));
    EXPECT_TRUE(ValidLine(u"Received john@example.com"_s));  // no colon: no marker

    const char *markers[] = {"Delivered-To:", "Message-id:", "Received:", "In-reply-to:", "X-Sender:",
                             "References:", "Errors-to:", "with ESMTPA id <", "with ESMTP id <"};
    for (const char *marker : markers) {
        const QString m = QString::fromLatin1(marker);
        EXPECT_FALSE(ValidLine(u"x "_s + m + u" john@example.com"_s)) << marker;
        EXPECT_FALSE(ValidLine(m.toLower() + u"john@example.com"_s)) << marker;
        EXPECT_FALSE(ValidLine(u"john@example.com "_s + m.toUpper())) << marker;
        EXPECT_FALSE(ValidLine(m.toLower() + u" example.com"_s)) << marker;  // and no at sign
    }
    EXPECT_FALSE(ValidLine(u"received: by john@example.com"_s));
    // Unicode case folding: LONG S (U+017F) folds to "s".
    EXPECT_FALSE(ValidLine(u"ME\u017F\u017FAGE-ID: <john@example.com>"_s));
}

TEST(ZapBadChars, TurnsSeparatorsAndMarkupIntoBlanks)
{
    const TextRow rows[] = {
        {u""_s, u""_s},
        {u"  a \t"_s, u"a"_s},
        {u"From: a"_s, u"a"_s},
        {u"FROM: a"_s, u"a"_s},
        {u"x from: a"_s, u"x  a"_s},
        {u"MailTo: a"_s, u"Mail a"_s},    // "To: " goes first
        {u"To:\"a"_s, u"a"_s},            // the quote becomes the blank of "To: "
        {u"Cc: a"_s, u"a"_s},
        {u"a=3Db=3dc"_s, u"a b c"_s},
        {u"a=3=3DD"_s, u"a 3 D"_s},       // an inserted blank is not searched again
        {u"a%20b"_s, u"a b"_s},
        {u"a&gt</td>b"_s, u"a b"_s},
        {u"a&GT;b"_s, u"a b"_s},
        {u"a&gtb"_s, u"a&gtb"_s},
        {u"a'>b"_s, u"a b"_s},
        {u"a'b"_s, u"a'b"_s},
        {u"a[b]*c/d~e!f"_s, u"a[b]*c/d~e!f"_s},  // not listed: kept
        {u"Cr\u00EApe CR\u00CAPE"_s, u"Cr pe CR PE"_s},
    };
    for (const TextRow &row : rows)
        EXPECT_EQ(u8(ZapBadChars(row.input)), u8(row.expected)) << u8(row.input);

    const std::u32string blanked = U"\"()<>,:;\\`|\u00AC=";
    for (char32_t c : blanked)
        EXPECT_EQ(u8(ZapBadChars(withChar("a", c, "b"))), "a b") << uint32_t(c);
    for (char32_t c = 0; c < 0x20; ++c)
        EXPECT_EQ(u8(ZapBadChars(withChar("a", c, "b"))), "a b") << uint32_t(c);
    EXPECT_EQ(u8(ZapBadChars(withChar("a", 0x7F, "b"))), u8(withChar("a", 0x7F, "b")));
}

TEST(ZapGremlins, TurnsMarkupAndControlsIntoBlanks)
{
    const TextRow rows[] = {
        {u""_s, u""_s},
        {u"  Jean  Dupont\r\n"_s, u"Jean  Dupont"_s},
        {u"a/b"_s, u"a b"_s},
        {u"To:/a"_s, u"a"_s},            // "/" goes first and completes "To: "
        {u"To:\"a"_s, u"To: a"_s},       // the quote goes after the prefixes
        {u"MailTo: a"_s, u"Mail a"_s},
        {u"from: a"_s, u"a"_s},
        {u"a=3Db"_s, u"a b"_s},
        {u"a%20b"_s, u"a b"_s},
        {u"a'>b"_s, u"a b"_s},
        {u"a(b),c:d;e|f\u00ACg`h&gt;i"_s, u"a(b),c:d;e|f\u00ACg`h&gt;i"_s},  // not listed: kept
        {u"Cr\u00EApe CR\u00CAPE"_s, u"Cr pe CR PE"_s},
    };
    for (const TextRow &row : rows)
        EXPECT_EQ(u8(ZapGremlins(row.input)), u8(row.expected)) << u8(row.input);

    const std::u32string blanked = U"/=*<>\\[]\"";
    for (char32_t c : blanked)
        EXPECT_EQ(u8(ZapGremlins(withChar("a", c, "b"))), "a b") << uint32_t(c);
    for (char32_t c = 0; c < 0x20; ++c)
        EXPECT_EQ(u8(ZapGremlins(withChar("a", c, "b"))), "a b") << uint32_t(c);
}

} // namespace
