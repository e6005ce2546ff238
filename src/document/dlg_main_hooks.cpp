// Handlers of the document window whose work comes with later parts of the
// program: the charts. Each is attached to its event already and does
// nothing yet; a query answers the empty value.

#include "document/dlg_main.h"

#include <QPixmap>

// ---- Window events and methods -------------------------------------------------------------

void Dlg_Main::Chart_Update() { }
QPixmap Dlg_Main::DoubleDonut_Progress(double, double, double, double, double, int, int, const QString &, bool)
{
    return QPixmap();
}
