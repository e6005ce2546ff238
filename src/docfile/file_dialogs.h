#pragma once

// The file dialogs of the document file and the imports, behind functions
// that tests can replace: the save dialog of Save, Save As and the closing
// question, and the open dialog of Import. Main thread.

#include <QString>

#include <functional>

class QWidget;

namespace docfile {

// Shows a save dialog over parent with the filter text (file-type display
// names, see gFileTypes) and the proposed file name; the chosen path, or the
// empty text when the user cancels. A name without extension gets the first
// extension of the filter's first type.
using SaveFileChooser = std::function<QString(QWidget *parent, const QString &filterText, const QString &name)>;
// Shows an open dialog with the filter text; the chosen path or empty.
using OpenFileChooser = std::function<QString(QWidget *parent, const QString &filterText)>;

QString chooseSaveFile(QWidget *parent, const QString &filterText, const QString &name);
QString chooseOpenFile(QWidget *parent, const QString &filterText);

// Replace the dialogs (an empty function restores the real one).
void setSaveFileChooser(SaveFileChooser chooser);
void setOpenFileChooser(OpenFileChooser chooser);

} // namespace docfile
