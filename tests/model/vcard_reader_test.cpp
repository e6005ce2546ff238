// Reading vCard data: cards and their terminators, N, ORG and EMAIL lines
// with and without parameters, group prefixes, letter case, character sets
// (CHARSET through the encoding registry, UTF-16 with and without a
// byte-order mark, NUL bytes) and the source record of an entry.

#include "model/vcard_reader.h"

#include "texts/address_syntax.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

using vcard::CardFields;
using vcard::VCardData;

QStringList addressesOf(const CardFields &card)
{
    QStringList addresses;
    for (const QString &line : card.emailLines)
        addresses.append(ZovaVizozirAda_v1_Lite::ExtractMailFromText(line));
    return addresses;
}

const char kTwoCards[] = "BEGIN:VCARD\r\n"
                         "VERSION:3.0\r\n"
                         "N;CHARSET=UTF-8:Doe;John;;;\r\n"
                         "ORG:Acme Inc;Research\r\n"
                         "EMAIL;TYPE=INTERNET,WORK:john@acme.example\r\n"
                         "item1.EMAIL;type=INTERNET:jd@home.example\r\n"
                         "EMAIL:plain@nowhere.example\r\n"
                         "END:VCARD\r\n"
                         "begin:vcard\r\n"
                         "n:Smith;Ann/Marie;;;\r\n"
                         "email;type=internet:ann@smith.example\r\n"
                         "end:vcard\r\n";

TEST(VCardReader, CardsFieldsAndAddresses)
{
    const VCardData data = VCardData::fromText(QString::fromLatin1(kTwoCards));
    // Two terminators and a line end after the last: three cards.
    ASSERT_EQ(data.cardCount(), 3);
    const CardFields john = data.card(0);
    EXPECT_EQ(john.family, QStringLiteral("Doe"));
    EXPECT_EQ(john.given, QStringLiteral("John"));
    EXPECT_EQ(john.organisation, QStringLiteral("Acme Inc"));
    // The EMAIL property without parameters gives nothing; the group prefix counts.
    EXPECT_EQ(addressesOf(john), (QStringList{"john@acme.example", "jd@home.example"}));
    const CardFields ann = data.card(1);
    EXPECT_EQ(ann.family, QStringLiteral("Smith"));
    EXPECT_EQ(ann.given, QStringLiteral("Ann Marie")); // "/" becomes a blank
    EXPECT_TRUE(ann.organisation.isEmpty());
    EXPECT_EQ(addressesOf(ann), QStringList{"ann@smith.example"});
    EXPECT_TRUE(data.card(2).emailLines.isEmpty());
}

TEST(VCardReader, EdgeCasesOfTheCardText)
{
    // No terminator: one card. The very first line is not found as an N line.
    const VCardData noEnd = VCardData::fromText(QStringLiteral("N:First;Line\nEMAIL;X=1:a@b.example"));
    ASSERT_EQ(noEnd.cardCount(), 1);
    EXPECT_TRUE(noEnd.card(0).family.isEmpty());
    EXPECT_EQ(addressesOf(noEnd.card(0)), QStringList{"a@b.example"});
    EXPECT_EQ(VCardData::fromText(QString()).cardCount(), 1);
    EXPECT_TRUE(VCardData::fromText(QString()).card(0).emailLines.isEmpty());
    // An N line with parameters wins over one without, wherever it stands.
    const VCardData both = VCardData::fromText(QStringLiteral("BEGIN:VCARD\nN:Plain;One\nN;X=y:Param;Two\nEND:VCARD"));
    EXPECT_EQ(both.card(0).family, QStringLiteral("Param"));
    // A value that holds ":" is cut there on a line with parameters.
    const VCardData colon = VCardData::fromText(QStringLiteral("x\nORG;LANGUAGE=en:A:B;unit\n"));
    EXPECT_EQ(colon.card(0).organisation, QStringLiteral("A"));
}

TEST(VCardReader, CharsetNamesGoThroughTheEncodingRegistry)
{
    QByteArray bytes = "BEGIN:VCARD\nN;CHARSET=ISO-8859-1:M\xFCller;J\xFCrgen\nORG;CHARSET=\"windows-1252\":"
                       "Caf\xE9 \x80\nN:Ignored;Name\nEMAIL;TYPE=x:jm@mueller.example\nEND:VCARD\n";
    const VCardData data = VCardData::fromFileBytes(bytes);
    EXPECT_TRUE(data.charsetApplies());
    const CardFields card = data.card(0);
    EXPECT_EQ(card.family, QStringLiteral("M\u00FCller"));
    EXPECT_EQ(card.given, QStringLiteral("J\u00FCrgen"));
    EXPECT_EQ(card.organisation, QStringLiteral("Caf\u00E9 \u20AC"));
    // Names that are no encoding (a path, a command) give the default, UTF-8.
    for (const char *name : {"../../etc/passwd", "$(reboot)", "UTF-8;ENCODING=QUOTED-PRINTABLE", ""}) {
        const QByteArray text = QByteArray("x\nN;CHARSET=") + name + ":Z\xC3\xBCrich;Eva\n";
        EXPECT_EQ(VCardData::fromFileBytes(text).card(0).family, QStringLiteral("Z\u00FCrich")) << name;
    }
    // Text that is already decoded ignores CHARSET.
    const VCardData decoded = VCardData::fromText(QStringLiteral("x\nN;CHARSET=ISO-8859-1:M\u00FCller;A\n"));
    EXPECT_EQ(decoded.card(0).family, QStringLiteral("M\u00FCller"));
}

TEST(VCardReader, Utf16WithAndWithoutByteOrderMarkAndNulBytes)
{
    const QString text = QStringLiteral("BEGIN:VCARD\r\nN:\u0414\u043C\u0438\u0442\u0440\u0438\u0435\u0432;"
                                        "\u00C9lodie\r\nORG:\u65E5\u672C\r\nEMAIL;TYPE=INTERNET:ed@example.ru\r\n"
                                        "END:VCARD\r\n");
    const auto encode = [&](QStringConverter::Encoding encoding, bool mark) {
        QStringEncoder encoder(encoding, mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        return QByteArray(encoder(text));
    };
    for (const auto encoding : {QStringConverter::Utf16LE, QStringConverter::Utf16BE, QStringConverter::Utf8}) {
        for (const bool mark : {true, false}) {
            const VCardData data = VCardData::fromFileBytes(encode(encoding, mark));
            const CardFields card = data.card(0);
            EXPECT_EQ(card.family, QStringLiteral("\u0414\u043C\u0438\u0442\u0440\u0438\u0435\u0432"))
                << int(encoding) << mark;
            EXPECT_EQ(card.given, QStringLiteral("\u00C9lodie")) << int(encoding) << mark;
            EXPECT_EQ(card.organisation, QStringLiteral("\u65E5\u672C")) << int(encoding) << mark;
            EXPECT_EQ(addressesOf(card), QStringList{"ed@example.ru"}) << int(encoding) << mark;
        }
    }
    // A NUL after every character of an ASCII text reads like the text.
    QByteArray spaced;
    for (const char c : QByteArray("x\rN:Nul;Spaced\rEMAIL;A=b:n@s.example\r"))
        spaced.append(c).append('\0');
    const CardFields card = VCardData::fromFileBytes(spaced).card(0);
    EXPECT_EQ(card.family, QStringLiteral("Nul"));
    EXPECT_EQ(addressesOf(card), QStringList{"n@s.example"});
}

TEST(VCardReader, SourceRecordIsFourTabSeparatedFieldsInBase64)
{
    CardFields card;
    card.given = QStringLiteral("J\u00FCrgen");
    card.family = QStringLiteral("M\u00FCller");
    const QString record = VCardData::sourceRecord(card, QStringLiteral("jm@x.example"));
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(record.toLatin1())),
              QStringLiteral("J\u00FCrgen\tM\u00FCller\t\tjm@x.example"));
    EXPECT_FALSE(record.contains(u'\n'));
    EXPECT_EQ(QByteArray::fromBase64(VCardData::sourceRecord(CardFields(), "a@b.c").toLatin1()), "\t\t\ta@b.c");
}

} // namespace
