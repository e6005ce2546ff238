#pragma once

// Answers Qt's own file dialog as a user would: types the file's path into its
// name field and presses the accept button. QFileDialog::selectFile() leaves
// that field alone once it has the keyboard focus, which the dialog takes at
// a moment of the window system's choosing; so the path goes into the field
// itself.

#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QString>

namespace testenv {

inline void chooseInFileDialog(QFileDialog &dialog, const QString &path)
{
    if (auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        name->setText(path);
    else
        dialog.selectFile(path);
    static_cast<QDialog &>(dialog).accept();
}

} // namespace testenv
