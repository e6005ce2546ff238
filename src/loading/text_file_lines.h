#pragma once

// The lines of a text file of any size, read in blocks so that memory does
// not grow with the file.
//
// The encoding follows the file's byte-order mark, which is not part of the
// text (UTF-8, UTF-16 and UTF-32 in either byte order). A file without one is
// UTF-16 when its first bytes show it by their zero bytes; otherwise it is
// UTF-8 when the whole file is, else Windows-1252, one character a byte, so
// that each line reads as the user wrote it (reDevuvod::decodeTextFile reads
// a whole text the same way). That choice is made for the whole file, never
// per block or line: a file whose first non-ASCII bytes are UTF-8 and later
// ones are not is Windows-1252 throughout. It takes one pass over the file:
// countLines makes it along with its count, or else the first forEachLine or
// encoding() does. CR LF, CR and LF each end a line; a
// line end at the very end of the file is followed by one more, empty, line.
// A file with no text has no lines.
//
// Blocks are cut just after a line end found in the file's own code units
// (CR and LF never occur inside a multi-byte sequence), so every piece is
// decoded on its own and no line is split between two pieces.

#include "texts/charsets.h"
#include "texts/text_encoding.h"

#include <QFile>
#include <QString>

#include <functional>

class TextFileLines {
public:
    static constexpr qsizetype kDefaultBlockBytes = qsizetype(1) << 20;

    // Opens the file and reads its byte-order mark, or without one whether
    // it is UTF-16. Throws IOException when the file cannot be opened or read
    // (a missing file, a folder).
    explicit TextFileLines(const QString &path, qsizetype blockBytes = kDefaultBlockBytes);

    // The file's encoding. Throws IOException when the file cannot be read.
    reDevuvod::TextEncoding encoding();

    // The number of lines, counted without decoding the text. stop, when
    // given, is asked after each block; when it says yes counting ends and -1
    // is returned. Throws IOException when the file cannot be read.
    qint64 countLines(const std::function<bool()> &stop = {});

    // Calls onLine with every line in order, without its line end, until
    // onLine returns false. Throws IOException when the file cannot be read.
    void forEachLine(const std::function<bool(const QString &line)> &onLine);

private:
    // The width and byte order of the encoding's code units.
    struct UnitFormat {
        int width = 1;
        bool bigEndian = false;
    };

    // Chooses between UTF-8 and Windows-1252 for a file without a mark that
    // is not UTF-16, by whether all of it is UTF-8: from the bytes already
    // checked when given, else by reading the file.
    void settleEncoding(const reDevuvod::Utf8Check *checked = nullptr);
    void rewind();
    QByteArray readBlock(qsizetype size);
    char32_t unitAt(const QByteArray &bytes, qsizetype at) const;
    qsizetype cutAfterLastLineEnd(const QByteArray &bytes) const;
    bool splitPiece(const QString &piece, bool lastPiece, const std::function<bool(const QString &)> &onLine);

    QFile m_file;
    const qsizetype m_blockBytes;
    qsizetype m_markLength = 0;
    reDevuvod::TextEncoding m_encoding;
    bool m_encodingSettled = true;
    UnitFormat m_unit;
};
