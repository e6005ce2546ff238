// The vCard reader: any bytes of a contact file (and any text dropped or
// pasted), each card's names and e-mail lines, and the source record made
// of them, which is one line of Base64.

#include "fuzz_support.h"

#include "model/vcard_reader.h"
#include "texts/address_syntax.h"

namespace {

using vcard::CardFields;
using vcard::VCardData;

void readCards(const VCardData &data)
{
    for (qsizetype i = 0; i < data.cardCount(); ++i) {
        const CardFields card = data.card(i);
        for (const QString &line : card.emailLines) {
            const QString address = ZovaVizozirAda_v1_Lite::ExtractMailFromText(line);
            const QString record = VCardData::sourceRecord(card, address);
            for (const QChar c : record)
                FUZZ_CHECK(c.isLetterOrNumber() ? c.unicode() < 128 : (c == u'+' || c == u'/' || c == u'='));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::application();
    const QByteArray bytes = fuzz::bytes(data, size);
    readCards(VCardData::fromFileBytes(bytes));
    readCards(VCardData::fromText(QString::fromUtf8(bytes)));
    return 0;
}
