#pragma once

#include "texts/text_encoding.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace reDevuvod {

// The text encoding for a charset name (the CHARSET parameter of a vCard
// field). Double quotes and surrounding white space are removed; a name that
// neither the platform nor our table of charset names knows, the empty name
// included, gives the system's default encoding.
TextEncoding Internet_CharsetToEncoding(const QString &charsetName);

// A Unicode byte-order mark at the start of some bytes.
struct ByteOrderMark {
    TextEncoding encoding;
    qsizetype length; // in bytes
};

// The byte-order mark the bytes start with, if any: EF BB BF (UTF-8),
// FF FE 00 00 (UTF-32LE), 00 00 FE FF (UTF-32BE), FF FE (UTF-16LE),
// FE FF (UTF-16BE). The four-byte marks are tested before the two-byte ones.
std::optional<ByteOrderMark> byteOrderMarkOf(QByteArrayView leadingBytes);

// The encoding of a text file by the byte-order mark of its first bytes, or
// the system's default encoding when it has none. No file (an empty path)
// gives none and opens nothing. Throws IOException when the file cannot be
// opened or read.
std::optional<TextEncoding> File_GessUnicodeEncoding(const QString &filePath);

// How many leading bytes unmarkedUtf16Of looks at.
inline constexpr qsizetype kUnmarkedUtf16SampleBytes = 64 * 1024;

// The encoding of UTF-16 text without a byte-order mark, told by its zero
// bytes (the high bytes of ASCII characters): among the first
// kUnmarkedUtf16SampleBytes bytes, many at one parity of position and hardly
// any at the other. Little-endian when they stand at the odd positions.
// None when the bytes do not look so.
std::optional<TextEncoding> unmarkedUtf16Of(QByteArrayView leadingBytes);

// Whether bytes given piece by piece are well-formed UTF-8 together, as
// Qt's decoder reads them without a replacement: no byte that cannot stand
// where it stands, no overlong form, no surrogate, nothing above U+10FFFF
// and no sequence cut off at the end. A sequence may be split between two
// pieces.
class Utf8Check {
public:
    void add(QByteArrayView bytes);
    bool valid() const { return !m_invalid && m_pending == 0; }

private:
    bool m_invalid = false;
    int m_pending = 0; // continuation bytes still due
    // The range of the next continuation byte.
    uchar m_low = 0x80;
    uchar m_high = 0xBF;
};

// The encoding of 8-bit text that is not UTF-8: Windows-1252, which is
// Latin-1 with typographic characters at 0x80-0x9F; its five unassigned
// bytes there give the control characters of the same code. One character
// a byte, so every byte of the text is kept.
TextEncoding eightBitEncoding();

// The whole text of a file's bytes: decoded in the encoding of its
// byte-order mark without the mark; without one, as UTF-16 when its zero
// bytes show it (unmarkedUtf16Of), else as UTF-8 when all of it is UTF-8,
// else in eightBitEncoding().
QString decodeTextFile(QByteArrayView bytes);

} // namespace reDevuvod
