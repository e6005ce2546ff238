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

// The whole text of a file's bytes: decoded in the encoding of its
// byte-order mark without the mark, or in the system's default encoding
// when it has none.
QString decodeByByteOrderMark(QByteArrayView bytes);

} // namespace reDevuvod
