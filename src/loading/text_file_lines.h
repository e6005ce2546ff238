#pragma once

// The lines of a text file of any size, read in blocks so that memory does
// not grow with the file.
//
// The encoding follows the file's byte-order mark, which is not part of the
// text (UTF-8, UTF-16 and UTF-32 in either byte order); a file without one is
// read in the system's default encoding. CR LF, CR and LF each end a line; a
// line end at the very end of the file is followed by one more, empty, line.
// A file with no text has no lines.
//
// Blocks are cut just after a line end found in the file's own code units
// (CR and LF never occur inside a multi-byte sequence), so every piece is
// decoded on its own and no line is split between two pieces.

#include "texts/text_encoding.h"

#include <QFile>
#include <QString>

#include <functional>

class TextFileLines {
public:
    static constexpr qsizetype kDefaultBlockBytes = qsizetype(1) << 20;

    // Opens the file and reads its byte-order mark. Throws IOException when
    // the file cannot be opened or read (a missing file, a folder).
    explicit TextFileLines(const QString &path, qsizetype blockBytes = kDefaultBlockBytes);

    reDevuvod::TextEncoding encoding() const { return m_encoding; }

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

    void rewind();
    QByteArray readBlock(qsizetype size);
    char32_t unitAt(const QByteArray &bytes, qsizetype at) const;
    qsizetype cutAfterLastLineEnd(const QByteArray &bytes) const;
    bool splitPiece(const QString &piece, bool lastPiece, const std::function<bool(const QString &)> &onLine);

    QFile m_file;
    const qsizetype m_blockBytes;
    qsizetype m_markLength = 0;
    reDevuvod::TextEncoding m_encoding;
    UnitFormat m_unit;
};
