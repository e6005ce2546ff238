#include "texts/address_syntax.h"

#include <QStringView>

#include <algorithm>
#include <array>
#include <string_view>

namespace ZovaVizozirAda_v1_Lite {

namespace {

// ---- Characters forbidden in the three parts of an address ----------------

// Forbidden in the local part, and therefore also in the domain and the
// top-level domain. U+2420 is SYMBOL FOR SPACE, not the blank: a blank
// passes every character test.
constexpr std::u16string_view kLocalSet =
    u"|\"\u00B7()\u00BF\u00A1[]\u00A8,;:\u2420*<>\\`~";
// Forbidden in the domain on top of the local-part set. Neither "-" nor ".".
constexpr std::u16string_view kDomainSet = u"!#$%&+/=?^_{}~@'";
// Forbidden in the top-level domain on top of the local-part set.
constexpr std::u16string_view kTopLevelSet = u"!#$%&+-/=?^_{}~@.'";
static_assert(kLocalSet.size() == 20 && kDomainSet.size() == 16 && kTopLevelSet.size() == 18);

constexpr char16_t kSymbolForSpace = u'\u2420';

enum AddressPart : quint8 { LocalPart = 1, Domain = 2, TopLevelDomain = 4 };

// Which parts forbid each Latin-1 character.
constexpr std::array<quint8, 256> kForbiddenIn = [] {
    std::array<quint8, 256> table{};
    for (char16_t c : kLocalSet) {
        if (c < table.size())
            table[c] |= LocalPart | Domain | TopLevelDomain;
    }
    for (char16_t c : kDomainSet)
        table[c] |= Domain;
    for (char16_t c : kTopLevelSet)
        table[c] |= TopLevelDomain;
    return table;
}();

// None of the forbidden characters is a letter, so ignoring letter case
// changes nothing for these tests.
bool isForbidden(char32_t c, AddressPart part)
{
    if (c < kForbiddenIn.size())
        return kForbiddenIn[c] & part;
    return c == kSymbolForSpace;
}

// The control characters (C0, DEL, C1), and the replacement character,
// which stands for bytes that were no text.
bool isControlOrReplacement(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == QChar::ReplacementCharacter;
}

// Calls pred on each character (code point) of s in order, a surrogate pair
// being one character; true as soon as pred is true for one of them.
template <typename Pred>
bool anyCharacter(QStringView s, Pred pred)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t c = s[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(s[i], s[i + 1]);
            ++i;
        }
        if (pred(c))
            return true;
    }
    return false;
}

qsizetype characterCount(QStringView s)
{
    qsizetype count = 0;
    anyCharacter(s, [&count](char32_t) {
        ++count;
        return false;
    });
    return count;
}

bool holdsForbidden(QStringView s, AddressPart part)
{
    return anyCharacter(s, [part](char32_t c) { return isForbidden(c, part); });
}

// ---- Turning characters and fragments into blanks -------------------------

// A set of Latin-1 characters, optionally with all of U+0000-U+001F.
using CharTable = std::array<bool, 256>;

constexpr CharTable makeCharTable(std::u16string_view chars, bool withControls)
{
    CharTable table{};
    for (char16_t c : chars)
        table[c] = true;
    for (char16_t c = 0; withControls && c < 0x20; ++c)
        table[c] = true;
    return table;
}

// Replaces every character of the table with a blank. Each character becomes
// one blank whatever the order, so a whole run of single-character steps is
// done in one pass.
void blankCharacters(QString &s, const CharTable &table)
{
    const auto inTable = [&table](QChar c) { return c.unicode() < table.size() && table[c.unicode()]; };
    const auto first = std::find_if(s.cbegin(), s.cend(), inTable);
    if (first == s.cend())
        return;
    const qsizetype from = first - s.cbegin();
    for (auto it = s.begin() + from; it != s.end(); ++it) {
        if (inTable(*it))
            *it = u' ';
    }
}

// A text searched with letter case ignored (ASCII only), with one of its
// characters that has no letter case. Under case folding only that very
// character matches it, so the search need only try the places where it
// stands: anchors are rare in address lines, which spares nearly all of the
// (costly) case-insensitive comparisons.
struct Fragment {
    std::u16string_view text;
    char16_t anchor;

    // Position of the first occurrence at or after from, or -1. Case folding
    // keeps a character in its plane, so a match spans text.size() units.
    qsizetype indexIn(QStringView s, qsizetype from = 0) const
    {
        const QStringView pattern(text.data(), qsizetype(text.size()));
        const qsizetype anchorAt = pattern.indexOf(QChar(anchor));
        for (qsizetype p = s.indexOf(QChar(anchor), from + anchorAt); p >= 0;
             p = s.indexOf(QChar(anchor), p + 1)) {
            const qsizetype start = p - anchorAt;
            if (start + pattern.size() <= s.size()
                && s.mid(start, pattern.size()).compare(pattern, Qt::CaseInsensitive) == 0)
                return start;
        }
        return -1;
    }
};

template <std::size_t N>
constexpr bool anchorsAreSound(const std::array<Fragment, N> &fragments)
{
    for (const Fragment &f : fragments) {
        const bool letter = (f.anchor >= u'a' && f.anchor <= u'z') || (f.anchor >= u'A' && f.anchor <= u'Z');
        if (letter || f.anchor >= 0x80 || f.text.find(f.anchor) == std::u16string_view::npos)
            return false;
        for (char16_t c : f.text) {
            if (c >= 0x80)
                return false;
        }
    }
    return true;
}

// Replaces every occurrence of the fragment, letter case ignored, with one
// blank, from left to right; an inserted blank is not searched again.
void blankFragment(QString &s, const Fragment &fragment)
{
    qsizetype at = fragment.indexIn(s);
    if (at < 0)
        return;
    QString out;
    out.reserve(s.size());
    qsizetype from = 0;
    while (at >= 0) {
        out += QStringView(s).mid(from, at - from);
        out += u' ';
        from = at + qsizetype(fragment.text.size());
        at = fragment.indexIn(s, from);
    }
    out += QStringView(s).mid(from);
    s = std::move(out);
}

constexpr Fragment kFrom{u"From: ", u':'};
constexpr Fragment kTo{u"To: ", u':'};
constexpr Fragment kCc{u"Cc: ", u':'};
constexpr Fragment kMailTo{u"MailTo: ", u':'};
constexpr Fragment kEscapedEquals{u"=3D", u'='};
constexpr Fragment kEscapedBlank{u"%20", u'%'};
constexpr Fragment kQuoteAndBracket{u"'>", u'\''};

constexpr std::array<Fragment, 9> kBadCharsFragments = {
    kFrom, kTo, kCc, kMailTo, kEscapedEquals, kEscapedBlank,
    Fragment{u"&gt</td>", u'&'}, Fragment{u"&gt;", u'&'}, kQuoteAndBracket,
};
static_assert(anchorsAreSound(kBadCharsFragments));
// Before the fragments: the double quote and \u00CA (with its small letter
// \u00EA, since letter case is ignored).
constexpr CharTable kBadCharsBefore = makeCharTable(u"\"\u00CA\u00EA", false);
// After the fragments: ( ) < > , : ; \ ` | \u00AC = and the control characters.
constexpr CharTable kBadCharsAfter = makeCharTable(u"()<>,:;\\`|\u00AC=", true);

constexpr std::array<Fragment, 7> kGremlinFragments = {
    kFrom, kTo, kCc, kMailTo, kEscapedEquals, kEscapedBlank, kQuoteAndBracket,
};
static_assert(anchorsAreSound(kGremlinFragments));
constexpr CharTable kGremlinsBefore = makeCharTable(u"/", false);
// After the fragments: = * < > \ [ ] " \u00CA and the control characters.
constexpr CharTable kGremlinsAfter = makeCharTable(u"=*<>\\[]\"\u00CA\u00EA", true);

template <std::size_t N>
QString zap(const QString &text, const CharTable &before, const std::array<Fragment, N> &fragments,
            const CharTable &after)
{
    QString s = text;
    blankCharacters(s, before);
    for (const Fragment &fragment : fragments)
        blankFragment(s, fragment);
    blankCharacters(s, after);
    return s.trimmed();
}

// Mail-header markers; a line that holds one of them is no address line.
constexpr std::array<Fragment, 9> kHeaderMarkers = {
    Fragment{u"Delivered-To:", u':'}, Fragment{u"Message-id:", u':'}, Fragment{u"Received:", u':'},
    Fragment{u"In-reply-to:", u':'},  Fragment{u"X-Sender:", u':'},   Fragment{u"References:", u':'},
    Fragment{u"Errors-to:", u':'},    Fragment{u"with ESMTPA id <", u'<'},
    Fragment{u"with ESMTP id <", u'<'},
};
static_assert(anchorsAreSound(kHeaderMarkers));

// The characters at which a fragment of ZapBadChars can start to match: a
// line without any of them has no fragment to take out.
constexpr CharTable kBadCharsAnchors = [] {
    CharTable table{};
    for (const Fragment &f : kBadCharsFragments)
        table[f.anchor] = true;
    return table;
}();

// The blanks of a line after ZapBadChars: its own blanks and the characters
// that ZapBadChars turns into blanks one for one.
constexpr CharTable kBlankAfterBadChars = [] {
    CharTable table{};
    for (std::size_t c = 0; c < table.size(); ++c)
        table[c] = c == u' ' || kBadCharsBefore[c] || kBadCharsAfter[c];
    return table;
}();

bool isBlankAfterBadChars(QChar c)
{
    return c.unicode() < kBlankAfterBadChars.size() && kBlankAfterBadChars[c.unicode()];
}

bool holdsBadCharsAnchor(QStringView s)
{
    return std::any_of(s.begin(), s.end(),
                       [](QChar c) { return c.unicode() < kBadCharsAnchors.size() && kBadCharsAnchors[c.unicode()]; });
}

// The first blank-delimited word around an "@" that holds a "."; else the
// last word tried. isBlank tells the blanks of the text searched.
template <typename IsBlank>
QStringView findAddressWord(QStringView view, IsBlank isBlank)
{
    const auto blankFrom = [&](qsizetype from) {
        for (qsizetype i = from; i < view.size(); ++i) {
            if (isBlank(view[i]))
                return i;
        }
        return view.size();
    };
    const auto afterLastBlank = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = to; i > from; --i) {
            if (isBlank(view[i - 1]))
                return i;
        }
        return from;
    };
    QStringView word;
    // A blank or an "@" is never half of a surrogate pair, so searching
    // UTF-16 units finds the same word boundaries as walking characters.
    // Every at sign of one blank-delimited word gives that same word, so the
    // search goes on after the word's end: each character is looked at a
    // bounded number of times, however many at signs a line holds.
    qsizetype wordEnd = 0;
    for (qsizetype at = view.indexOf(u'@'); at >= 0; at = view.indexOf(u'@', wordEnd)) {
        const qsizetype end = blankFrom(at);
        // No blank lies between the end of the word before and this at sign
        // but those the search back finds first.
        const qsizetype start = afterLastBlank(wordEnd, at);
        const QStringView candidate = view.sliced(start, end - start).trimmed();
        if (candidate.contains(u'.'))
            return candidate;
        wordEnd = end;
        if (wordEnd >= view.size())
            return candidate;
        word = candidate;
    }
    return word;
}

} // namespace

bool ValidMailAddress(const QString &address)
{
    const QStringView s(address);
    const qsizetype at = s.indexOf(u'@');
    if (at < 0 || !s.contains(u'.') || s.contains(u"@.") || s.endsWith(u'.') || at == 0
        || s.endsWith(u'@'))
        return false;

    const QStringView local = s.left(at);
    const QStringView domain = s.mid(at + 1);
    if (!domain.contains(u'.') || domain.contains(u'@'))
        return false;
    if (holdsForbidden(local, LocalPart) || holdsForbidden(domain, Domain))
        return false;

    const QStringView topLevel = s.mid(s.lastIndexOf(u'.') + 1);
    if (characterCount(topLevel) < 2 || holdsForbidden(topLevel, TopLevelDomain))
        return false;

    // Addresses end up on SMTP command lines: no control character anywhere,
    // nor a replacement character, which no one can have written.
    return !anyCharacter(s, isControlOrReplacement);
}

QString ExtractMailFromText(const QString &line)
{
    // Most lines hold none of the fragments ZapBadChars takes out: it would
    // then only turn single characters into blanks and trim the ends, which
    // the search can do as it goes, on the line itself. The word found holds
    // no such character (each is a blank), so it reads the same in the line.
    // The blanks and other white space at the line's ends belong to no word:
    // each candidate is trimmed.
    if (!holdsBadCharsAnchor(line))
        return findAddressWord(QStringView(line), isBlankAfterBadChars).toString();
    const QString s = ZapBadChars(line);
    return findAddressWord(QStringView(s), [](QChar c) { return c == u' '; }).toString();
}

bool ValidLine(const QString &line)
{
    return line.contains(u'@')
           && std::none_of(kHeaderMarkers.begin(), kHeaderMarkers.end(),
                           [&line](const Fragment &marker) { return marker.indexIn(line) >= 0; });
}

QString ZapBadChars(const QString &text)
{
    return zap(text, kBadCharsBefore, kBadCharsFragments, kBadCharsAfter);
}

QString ZapGremlins(const QString &text)
{
    return zap(text, kGremlinsBefore, kGremlinFragments, kGremlinsAfter);
}

} // namespace ZovaVizozirAda_v1_Lite
