// The document file reader: any bytes read as a .cvq document. What it
// admits is written back by the document writer and read again: the second
// reading gives the same header, entries (every cell and tag) and log lines, so
// nothing a file holds can change the shape of a record when it is saved.

#include "fuzz_support.h"

#include "model/document_format.h"

#include <QBuffer>

namespace {

bool sameEntries(const std::vector<QueueEntry> &a, const std::vector<QueueEntry> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        for (int cell = 0; cell < EntryCell::kCount; ++cell) {
            if (a[i].cell(cell) != b[i].cell(cell) || a[i].tag(cell) != b[i].tag(cell))
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::application();
    const QByteArray bytes = fuzz::bytes(data, size);
    const docfile::DocumentContent first = docfile::readDocument(QByteArrayView(bytes));
    // The same bytes decoded first read the same.
    const docfile::DocumentContent asText = docfile::readDocument(QStringView(QString::fromUtf8(bytes)));
    FUZZ_CHECK(sameEntries(first.entries, asText.entries));
    FUZZ_CHECK(first.log == asText.log);
    // Read from a device in small pieces (so that lines and CR LF pairs
    // fall across pieces), the same.
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    const std::optional<docfile::DocumentContent> pieces = docfile::readDocument(device, {}, 1 + qsizetype(size % 13));
    FUZZ_CHECK(pieces.has_value());
    FUZZ_CHECK(sameEntries(first.entries, pieces->entries));
    FUZZ_CHECK(first.log == pieces->log && first.version == pieces->version && first.left == pieces->left
               && first.top == pieces->top && first.refusedEntries == pieces->refusedEntries);
    // A file cut short is told the same way by every reading.
    FUZZ_CHECK(first.lastRecordCut == asText.lastRecordCut && first.lastRecordCut == pieces->lastRecordCut);
    FUZZ_CHECK(first.entryRecords == pieces->entryRecords && first.entryCount == pieces->entryCount);
    FUZZ_CHECK(docfile::missingEntries(first) >= 0);
    if (!first.version)
        return 0;

    docfile::DocumentHeader header;
    header.width = first.width.value_or(0);
    header.height = first.height.value_or(0);
    header.left = first.left;
    header.top = first.top;
    header.listMode = first.listMode.value_or(true);
    header.entryCount = qint64(first.entries.size());
    // The writer hands its bytes over in chunks (small ones here, so that
    // records fall across them); the bytes written do not depend on them.
    const auto write = [&](qsizetype chunkBytes) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        docfile::DocumentWriter writer(out, chunkBytes);
        writer.writeHeader(header);
        for (const QueueEntry &entry : first.entries)
            writer.writeEntry(entry);
        for (const QString &line : docfile::logLines(first.log))
            writer.writeLogLine(line);
        FUZZ_CHECK(writer.flush());
        return out.data();
    };
    const QByteArray written = write(1 + qsizetype(size % 97));
    FUZZ_CHECK(written == write(32 * 1024));

    const docfile::DocumentContent second = docfile::readDocument(QByteArrayView(written));
    FUZZ_CHECK(second.version.has_value());
    FUZZ_CHECK(second.refusedEntries == 0);
    // What the writer writes is whole: nothing missing, nothing cut.
    FUZZ_CHECK(!docfile::isCutShort(second));
    FUZZ_CHECK(sameEntries(first.entries, second.entries));
    // The log comes back as the same lines (a line end inside a crafted
    // log value ends a line, as it does in the console).
    FUZZ_CHECK(docfile::logLines(first.log) == docfile::logLines(second.log));
    FUZZ_CHECK(second.left == header.left && second.top == header.top);
    return 0;
}
