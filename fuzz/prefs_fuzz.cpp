// The preferences reader: any bytes in the preferences file. What it reads
// is saved, and the saved file read and saved again gives the same bytes:
// no text of the file (a hand edit, a damaged file) can change the shape of
// a preferences line or survive as something else.

#include "fuzz_support.h"

#include "app/prefs/main_settings.h"

#include <QDir>
#include <QFile>

namespace {

// Settings whose Open Recent list is kept here, as the menu keeps it.
class FuzzSettings : public MainSettings {
public:
    explicit FuzzSettings(const QString &folder) { Folder_Prefs = folder; }
    void Interface_UpdateRecentItemMenu(const QString &file) override
    {
        m_recent.removeAll(file);
        m_recent.prepend(file);
    }
    QStringList recentDocumentTags() const override { return m_recent; }

private:
    QStringList m_recent;
};

QByteArray loadAndSave(const QString &folder)
{
    FuzzSettings settings(folder);
    settings.Prefs_Load();
    if (!settings.Prefs_FileReadOk() || !settings.Prefs_Save())
        return QByteArray();
    QFile file(settings.Prefs_FilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::application();
    static const QString folder = QDir::home().filePath(QStringLiteral(".config/Orvenal/Corvane"));
    QDir().mkpath(folder);
    const QString path = FuzzSettings(folder).Prefs_FilePath();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(fuzz::bytes(data, size));
    }
    const QByteArray saved = loadAndSave(folder);
    if (saved.isEmpty())
        return 0;
    const QByteArray savedAgain = loadAndSave(folder);
    FUZZ_CHECK(saved == savedAgain);
    return 0;
}
