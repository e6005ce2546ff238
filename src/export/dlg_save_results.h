#pragma once

// The export options dialog: before a results export the user chooses the
// result classes to export, whether each entry is written as the line it was
// read from ("Original Data") or as chosen columns ("Custom..."), the field
// delimiter of the columns, and whether the exported entries are then
// removed from the list.
//
// The dialog keeps nothing itself: it opens with the choices held in three
// settings of the application (the filter Prefs_SaveResultFilter, the column
// flags Prefs_SaveResultCustom, the delimiter Prefs_ExportDelimiter) and OK
// writes them back and saves the preferences (only the filter is stored in
// the preferences file). Cancel, Escape and the window manager's close set
// the filter to 0, which the export reads as cancelled.
//
// One instance at a time: instance() returns the open dialog or builds a new
// one, whose opening work (the stored choices) runs before it returns. The
// dialog deletes itself when it closes, so the next export builds it afresh.
//
// The window: "Export", 570 x 327 content, not resizable, no close button;
// its 25 controls stand at fixed positions, are reached by typed accessors
// named like them, and take the keyboard focus in the order they are built.
// Main thread only.

#include "widgets/menu_handlers.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPainter;
class QPushButton;
class QRadioButton;
class QTableWidget;
class DesktopCanvas;

class Dlg_SaveResults : public QDialog, public MenuHandlerOwner {
    Q_OBJECT
public:
    static constexpr int kWidth = 570;
    static constexpr int kHeight = 327;

    // The open dialog, or a new one built with its opening work done.
    static Dlg_SaveResults *instance();
    // The dialog that is open, or nullptr.
    static Dlg_SaveResults *openInstance();

    // ---- The controls, in the order they are built -------------------------
    QCheckBox *CK_Good() const;
    QCheckBox *CK_LooksGood() const;
    QCheckBox *CK_Bad() const;
    QCheckBox *CK_LooksBad() const;
    QCheckBox *CK_Untested() const;
    QCheckBox *CK_Error() const;
    QPushButton *PB_Ok() const;
    QPushButton *PB_Cancel() const;
    DesktopCanvas *Canvas1() const;
    DesktopCanvas *Canvas2() const;
    DesktopCanvas *Canvas3() const;
    QCheckBox *CK_RemoveFromList() const;
    QRadioButton *RB_OriginalData() const;
    QRadioButton *RB_CustomData() const;
    QLabel *StaticText1() const;
    QFrame *Separator1() const;
    QLabel *StaticText2() const;
    QFrame *Separator2() const;
    QLabel *StaticText3() const;
    QFrame *Separator3() const;
    QLabel *StaticText4() const;
    QFrame *Separator4() const;
    QTableWidget *LB_CustomFields() const;
    QLabel *ST_FieldDelimiter() const;
    QComboBox *Popup_FieldDelimiter() const;

    // The object registered under the name, or nullptr.
    QWidget *controlNamed(const QString &name) const;
    // The names of the controls in the order they were built.
    QStringList controlNames() const { return m_order; }

    // ---- Handlers ----------------------------------------------------------
    void PB_Ok_Pressed();
    void PB_Cancel_Pressed();
    void Canvas1_Opening();
    void Canvas2_Opening();
    void Canvas3_Opening();
    void RB_OriginalData_ValueChanged();
    void RB_CustomData_ValueChanged();
    void LB_CustomFields_Opening();
    // Fills the cell's background (the selected row blue, every other row
    // light grey); true: the list draws no background of its own.
    bool LB_CustomFields_PaintCellBackground(QPainter &g, const QSize &cell, int row, int column);
    void ST_FieldDelimiter_Opening();
    void Event_MenuBarSelected() override;
    bool EditSelectAllMenu_Action();

    // The opening work: the stored choices into the controls.
    void Event_Opening();
    void LoadFieldDelimiters();
    void LoadCustomFields();

    // Escape, the window manager's close and Cancel: the filter becomes 0.
    void reject() override;

protected:
    explicit Dlg_SaveResults(QWidget *parent = nullptr);

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void AddMenuHandlers();
    void registerControl(const char *name, QWidget *control, const QRect &rect);
    template <class T>
    T *control(const char *name) const;
    [[noreturn]] static void throwIllegalCast(const char *name);

    QHash<QString, QPointer<QWidget>> m_controls;
    QStringList m_order;
};
