// Encoding guess and line splitting of address files: any bytes in a file,
// read in blocks of any size, and any charset name.

#include "fuzz_support.h"

#include "loading/text_file_lines.h"
#include "texts/charsets.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace {

QStringList linesOf(const QString &path, qsizetype blockBytes, qint64 *counted)
{
    TextFileLines file(path, blockBytes);
    *counted = file.countLines();
    QStringList lines;
    file.forEachLine([&](const QString &line) {
        lines << line;
        return true;
    });
    return lines;
}

// The lines of the whole text: CR LF, CR and LF each end one.
QStringList referenceLines(const QString &text)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines << current;
            current.clear();
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else {
            current += c;
        }
    }
    lines << current;
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::application();
    if (size == 0)
        return 0;
    // The first byte: the block size of the second read and how the charset
    // name is taken; the rest: the file.
    const qsizetype smallBlock = 1 + data[0] % 16;
    const QByteArray content = fuzz::bytes(data + 1, size - 1);

    static const QString path = QDir::temp().filePath(QStringLiteral("corvane-fuzz-lines.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        return 0;
    file.close();

    qint64 countedWhole = -1;
    qint64 countedSmall = -1;
    // One block holds the whole file. (Not the loader's 1 MiB: under the
    // sanitizer each such block is a fresh mapping, and the fuzzer would run
    // some tens of inputs a second instead of thousands.)
    const QStringList whole = linesOf(path, content.size() + 1, &countedWhole);
    const QStringList small = linesOf(path, smallBlock, &countedSmall);
    FUZZ_CHECK(countedWhole == whole.size());
    FUZZ_CHECK(countedSmall == small.size());
    FUZZ_CHECK(whole == small);
    // The lines read in blocks are those of the whole text, decoded in the
    // encoding chosen for the whole file.
    FUZZ_CHECK(whole == referenceLines(reDevuvod::decodeTextFile(content)));

    // The UTF-8 test that chooses it agrees with Qt's decoder.
    reDevuvod::Utf8Check utf8;
    utf8.add(QByteArrayView(content).first(content.size() / 2));
    utf8.add(QByteArrayView(content).sliced(content.size() / 2));
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = decoder.decode(content); // the decoding is done when taken
    FUZZ_CHECK(utf8.valid() == !decoder.hasError());

    const auto guessed = reDevuvod::File_GessUnicodeEncoding(path);
    FUZZ_CHECK(guessed.has_value());

    // A vCard CHARSET parameter: any name gives an encoding that decodes.
    const QString name = QString::fromLatin1(content.left(40));
    reDevuvod::Internet_CharsetToEncoding(name).decode(content);
    return 0;
}
