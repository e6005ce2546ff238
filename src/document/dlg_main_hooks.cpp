// Handlers of the document window whose work comes with later parts of the
// program: the run control (bridge events, timers), the display and commands
// (list events, toolbar, address field), the loading bridge, the file and
// the charts. Each is attached to its event already and does nothing yet;
// a query answers the empty value.

#include "document/dlg_main.h"

#include <QMimeData>
#include <QPixmap>

// ---- Verifier bridge ---------------------------------------------------------------------

QString Dlg_Main::VerifierInterface_EntryGetCellValueStr(qint64, qint64) { return QString(); }
void Dlg_Main::VerifierInterface_VerifierActivateTimeout(qint64) { }
void Dlg_Main::VerifierInterface_UpdateEntryNum(qint64) { }
void Dlg_Main::VerifierInterface_EntrySelect(qint64) { }
void Dlg_Main::VerifierInterface_VerifierHandlerRunning(bool) { }
void Dlg_Main::VerifierInterface_VerifyResult(qint64, const QString &, qint64, const QString &) { }
void Dlg_Main::VerifierInterface_VerifyError(qint64, qint64, qint64) { }
void Dlg_Main::VerifierInterface_UpdateLog(const QString &, qint64) { }
void Dlg_Main::VerifierInterface_EntryUpdateProgress(qint64, const QString &) { }
void Dlg_Main::VerifierInterface_EntrySetStatus(qint64, const QString &) { }
void Dlg_Main::VerifierInterface_EntrySetRetries(qint64, qint64) { }
bool Dlg_Main::VerifierInterface_EntryIsVerified(qint64) { return false; }
QString Dlg_Main::VerifierInterface_EntryGetStatus(qint64) { return QString(); }
qint64 Dlg_Main::VerifierInterface_EntryGetRetries(qint64) { return 0; }
qint64 Dlg_Main::VerifierInterface_EntryGetListCount() { return 0; }
QString Dlg_Main::VerifierInterface_EntryGetEmail(qint64) { return QString(); }
QString Dlg_Main::VerifierInterface_EntryGetDomain(qint64) { return QString(); }
bool Dlg_Main::VerifierInterface_VerifierIsNil(qint64) { return false; }
bool Dlg_Main::VerifierInterface_VerifierIsConnected(qint64) { return false; }
bool Dlg_Main::VerifierInterface_VerifierIsDone(qint64) { return false; }
bool Dlg_Main::VerifierInterface_VerifierIsLocked(qint64) { return false; }
void Dlg_Main::VerifierInterface_VerifierInit(qint64, qint64) { }
void Dlg_Main::VerifierInterface_VerifierPoll(qint64) { }
void Dlg_Main::VerifierInterface_VerifierLock(qint64) { }
void Dlg_Main::VerifierInterface_VerifierClose(qint64) { }
void Dlg_Main::VerifierInterface_VerifierSetRetries(qint64, qint64) { }
void Dlg_Main::VerifierInterface_EntryUpdateStatus(qint64) { }

// ---- Lookup bridge -----------------------------------------------------------------------

void Dlg_Main::LookupInterface_Finish() { }
QString Dlg_Main::LookupInterface_EntryGetEmail(qint64) { return QString(); }
void Dlg_Main::LookupInterface_UpdateLog(const QString &, qint64) { }
bool Dlg_Main::LookupInterface_EntryCheckWithRules(qint64) { return false; }
QString Dlg_Main::LookupInterface_EntryGetCellValueStr(qint64, qint64) { return QString(); }
QString Dlg_Main::LookupInterface_EntryGetDomain(qint64) { return QString(); }
void Dlg_Main::LookupInterface_LookupHandlerRunning(bool) { }
void Dlg_Main::LookupInterface_LookupResult(qint64, const QString &, qint64, const QString &, bool) { }
void Dlg_Main::LookupInterface_LookupInit(qint64, qint64) { }
bool Dlg_Main::LookupInterface_LookupisRunning(qint64) { return false; }
QString Dlg_Main::LookupInterface_LookupGetNextDNSAddress() { return QString(); }
qint64 Dlg_Main::LookupInterface_EntryGetListCount() { return 0; }
void Dlg_Main::LookupInterface_EntryCheckWithRulesUpdateUI(qint64) { }
bool Dlg_Main::LookupInterface_LookupIsNil(qint64) { return false; }

// ---- Address list ------------------------------------------------------------------------

bool Dlg_Main::LB_Queue_KeyDown(const QString &) { return false; }
bool Dlg_Main::LB_Queue_DragRow(QMimeData &, int) { return false; }
bool Dlg_Main::LB_Queue_RowComparison(int, int, int, int &) { return false; }
void Dlg_Main::LB_Queue_DoublePressed() { }
void Dlg_Main::LB_Queue_SelectionChanged() { }
void Dlg_Main::LB_Queue_FocusReceived() { }
void Dlg_Main::LB_Queue_RowExpanded(int) { }
bool Dlg_Main::LB_Queue_ColumnSorted(int) { return false; }
void Dlg_Main::LB_Queue_FocusLost() { }
bool Dlg_Main::LB_Queue_MenuHandler_Copy() { return false; }

// ---- Timers, toolbar, connection picture ---------------------------------------------------

void Dlg_Main::Timer1_Action() { }
void Dlg_Main::VerifierTimeout_Action() { }
void Dlg_Main::CV_ConnectionStatus_Opening() { }
void Dlg_Main::ToolbarMain_Opening() { }
void Dlg_Main::ToolbarMain_Pressed(QAction *) { }

// ---- Loading bridge ------------------------------------------------------------------------

void Dlg_Main::LoadFileInterface_LoadingFinished() { }
void Dlg_Main::LoadFileInterface_NewAddressFound(const QString &, const QString &, const QString &) { }
void Dlg_Main::LoadFileInterface_StartLoading(const QString &) { }
void Dlg_Main::LoadFileInterface_UpdateProgress(qint64, qint64, qint64, qint64, qint64, qint64) { }

// ---- Address field -------------------------------------------------------------------------

void Dlg_Main::ED_EmailAddress_DropObject(const QMimeData *, Qt::DropAction) { }
void Dlg_Main::ED_EmailAddress_Opening() { }
void Dlg_Main::ED_EmailAddress_TextChanged() { }
void Dlg_Main::ED_EmailAddress_FocusLost() { }
void Dlg_Main::ED_EmailAddress_FocusReceived() { }

// ---- Window events and methods -------------------------------------------------------------

void Dlg_Main::Event_DropObject(const QMimeData *, Qt::DropAction) { }
void Dlg_Main::File_Select() { }
void Dlg_Main::Verify_Start() { }
void Dlg_Main::Chart_Update() { }
QPixmap Dlg_Main::DoubleDonut_Progress(double, double, double, double, double, int, int, const QString &, bool)
{
    return QPixmap();
}
void Dlg_Main::Document_HasChanged(bool) { }
void Dlg_Main::Interface_UpdateResults(bool) { }
void Dlg_Main::Entry_ShowResultDetails() { }
