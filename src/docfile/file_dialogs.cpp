/*
 * Chooses files for saving and opening. Each call goes to a replaceable function held in a
 * function-local static, and falls back to a Qt file dialog when none is set. The dialogs take
 * their filters from gFileTypes and start in the documents folder when it exists, and otherwise in
 * the home folder.
 */
#include "docfile/file_dialogs.h"

#include "docfile/file_types.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace docfile {

namespace {

SaveFileChooser &saveChooser()
{
    // Empty until set; an empty std::function tests false, which selects the real dialog.
    static SaveFileChooser chooser;
    return chooser;
}

OpenFileChooser &openChooser()
{
    static OpenFileChooser chooser;
    return chooser;
}

QString startFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

QString saveWithDialog(QWidget *parent, const QString &filterText, const QString &name)
{
    // Makes sure the types exist before the filter is built; repeated calls do nothing.
    gFileTypes::_Initialize();
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(gFileTypes::dialogFilter(filterText));
    const QList<const gFileTypes::FileType *> types = gFileTypes::typesOfFilter(filterText);
    if (!types.isEmpty() && !types.first()->extensionList().isEmpty())
        dialog.setDefaultSuffix(types.first()->extensionList().first().mid(1));
    QString proposed = name;
    // A bare name is proposed in the start folder, while an absolute path is kept.
    if (QFileInfo(proposed).isRelative())
        proposed = QDir(startFolder()).filePath(name);
    dialog.selectFile(proposed);
    // Cancel, or an accepted dialog with no selection, gives the empty text.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

QString openWithDialog(QWidget *parent, const QString &filterText)
{
    gFileTypes::_Initialize();
    // Every file is offered first: an address list may have any name.
    QString selected = gFileTypes::Any() ? gFileTypes::Any()->nameFilter() : QString();
    const QString filter = gFileTypes::dialogFilter(filterText);
    // The any-file filter is preselected only when the filter text names it; otherwise the
    // dialog's first filter applies.
    if (!filter.contains(selected))
        selected.clear();
    return QFileDialog::getOpenFileName(parent, QString(), QString(), filter, selected.isEmpty() ? nullptr : &selected);
}

} // namespace

QString chooseSaveFile(QWidget *parent, const QString &filterText, const QString &name)
{
    if (saveChooser())
        return saveChooser()(parent, filterText, name);
    return saveWithDialog(parent, filterText, name);
}

QString chooseOpenFile(QWidget *parent, const QString &filterText)
{
    if (openChooser())
        return openChooser()(parent, filterText);
    return openWithDialog(parent, filterText);
}

void setSaveFileChooser(SaveFileChooser chooser)
{
    saveChooser() = std::move(chooser);
}

void setOpenFileChooser(OpenFileChooser chooser)
{
    openChooser() = std::move(chooser);
}

} // namespace docfile
