// The worker record codec: records of any name and fields, from any thread's
// outside text, go through the worker queue and arrive field for field as
// they were appended (no text can shift a field); fields read as numbers.

#include "fuzz_support.h"

#include "smtp/worker_queue.h"

#include <QRegularExpression>

#include <vector>


extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::application();
    // Records are separated by NUL, fields by 0x1F; the first field is the name.
    std::vector<WorkerRecord> appended;
    QByteArray rest = fuzz::bytes(data, size);
    while (!rest.isEmpty()) {
        QByteArray record = fuzz::takePart(rest, '\0');
        QStringList fields;
        while (!record.isEmpty())
            fields << QString::fromUtf8(fuzz::takePart(record, '\x1f'));
        WorkerRecord r;
        r.name = fields.value(0);
        r.fields = fields.mid(1);
        appended.push_back(r);
    }

    WorkerQueue queue(QStringLiteral("[fuzz] "), 10);
    std::vector<WorkerRecord> delivered;
    queue.setDeliver([&](const WorkerRecord &r) { delivered.push_back(r); });
    for (const WorkerRecord &r : appended)
        queue.append(r.name, r.fields);
    FUZZ_CHECK(queue.pendingCount() == int(appended.size()));
    queue.deliverPending();
    FUZZ_CHECK(queue.pendingCount() == 0);
    FUZZ_CHECK(delivered.size() == appended.size());
    for (size_t i = 0; i < appended.size(); ++i) {
        FUZZ_CHECK(delivered[i].name == appended[i].name);
        FUZZ_CHECK(delivered[i].fields == appended[i].fields);
        for (int f = -1; f <= int(appended[i].fields.size()); ++f) {
            FUZZ_CHECK(delivered[i].text(f) == appended[i].fields.value(f));
            // A plain number of up to 18 digits reads as itself; a field that
            // does not begin with a sign or a digit reads as 0.
            const QString field = appended[i].fields.value(f);
            static const QRegularExpression plain(QStringLiteral("^[+-]?[0-9]{1,18}$"));
            if (plain.match(field).hasMatch())
                FUZZ_CHECK(delivered[i].integer(f) == field.toLongLong());
            if (field.isEmpty() || !(field[0] == u'-' || field[0] == u'+' || (field[0] >= u'0' && field[0] <= u'9')))
                FUZZ_CHECK(delivered[i].integer(f) == 0);
        }
    }
    return 0;
}
