#pragma once

// The preferences window: the one place where the user changes how
// verifications run. A modal dialog with a toolbar that switches three
// panes (General, Advanced, Rules); OK writes every setting back to the
// application object and saves the preferences file, Cancel (and Escape)
// closes it without writing anything, Factory Settings puts the factory
// values into the controls.
//
// Obtaining and showing: implicitInstance() gives the open preferences
// window, or builds a new one; showModal() shows it application-modal,
// without a parent window, and returns when it has closed. Every opening
// builds a new window (it is deleted when closed), so nothing of an opening
// survives but what OK wrote.
//
// Building: the window's own properties, its frame (Layout), its controls in
// three groups (CreateControls0 to CreateControls2) each with its handlers,
// the controls' opening handlers (the two lists get their add rows), then
// Event_Opening, which fits some controls to their texts and fills every
// control from the settings (Prefs_Populate), and last the menu handlers.
//
// Controls are kept by name and reached through the accessor of that name;
// each handler is named after its control and event. A failure in a handler
// is logged as one nobody caught and the window goes on; no handler catches
// a failure of its own.
//
// The two editable lists (LB_Rules, LB_Servers_DNS) keep one add row as their
// last row (row tag "1", add button); every row above it is a data row (row
// tag "0", remove button). Column 0 shows the button; a released press in
// its zone (0 < x < 20) adds or removes a row.

#include "app/prefs/main_settings.h"
#include "widgets/menu_handlers.h"

#include <QCheckBox>
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

class EmailField;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QRadioButton;
class QSlider;
class QStackedWidget;
class QVBoxLayout;
class Toolbar_Prefs;
class cEditableList;

// A check box that sums up others: code may set it to the mixed state; a
// click of the user makes a mixed or unchecked box checked and a checked box
// unchecked, never mixed.
class cSummaryCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit cSummaryCheckBox(const QString &text, QWidget *parent = nullptr);

protected:
    void nextCheckState() override;
};

class Dlg_Prefs : public QDialog, public MenuHandlerOwner {
    Q_OBJECT
public:
    // The size of the window below its toolbar.
    static constexpr int kDesignWidth = 464;
    static constexpr int kDesignHeight = 505;

    // The open preferences window, or a new one when none is open.
    static Dlg_Prefs *implicitInstance();
    // Shows the window modally with no parent window and returns once it has
    // closed. Does nothing further.
    static void showModal();

    // Builds the window (see above). A failure passes to the caller.
    Dlg_Prefs();
    ~Dlg_Prefs() override;

    // ---- Own properties -------------------------------------------------------------
    // True from creation until the opening event has run to its end.
    bool isOpening = true;
    // Pointer state of the editable lists.
    bool Status_MouseDown = false;
    qint64 Status_MouseDown_Row = 0;
    qint64 LastMouseOverRow_Rules = -1;
    qint64 LastMouseOverRow_DNSServers = -1;

    // ---- Construction ---------------------------------------------------------------
    void Layout();
    void CreateControls();

    // ---- The named controls ---------------------------------------------------------
    QObject *controlNamed(const QString &name) const;
    QStringList controlNames() const;
    // The area the design coordinates refer to (below the toolbar).
    QWidget *contentArea() const { return m_content; }
    // The pane widget of page 0, 1 or 2.
    QWidget *pane(int page) const;

    QStackedWidget *TabPanel1() const;
    QLabel *GroupBox5() const;
    QSlider *Slider_Bandwidth() const;
    QLabel *StaticText4() const;
    QLabel *StaticText5() const;
    QLabel *StaticText6() const;
    QLabel *StaticText8() const;
    QLabel *StaticText9() const;
    QFrame *Separator1() const;
    QFrame *Separator2() const;
    QFrame *Separator3() const;
    QFrame *Separator4() const;
    QFrame *Separator5() const;
    QLabel *GroupBox6() const;
    QLabel *StaticText11() const;
    QComboBox *Popup_Connections() const;
    QLabel *StaticText15() const;
    QComboBox *Popup_TimeOut() const;
    QLabel *StaticText1() const;
    QComboBox *Popup_Retries() const;
    QRadioButton *Radio_Dig() const;
    QRadioButton *Radio_Internal() const;
    QCheckBox *CK_HighestMXOnly() const;
    QComboBox *Popup_LookupFailureRule() const;
    QLabel *ST_SenderEmail() const;
    QCheckBox *CK_RCPT() const;
    EmailField *ED_SenderEmail() const;
    QCheckBox *CK_VRFY() const;
    QComboBox *Popup_Group() const;
    QCheckBox *CK_RSET() const;
    QCheckBox *CK_CustomHelo() const;
    QLineEdit *ED_CustomHelo() const;
    QFrame *Separator6() const;
    QFrame *Separator7() const;
    cSummaryCheckBox *CK_ActivateAllRules() const;
    cEditableList *LB_Rules() const;
    QLabel *ST_OnLookupFailureMarkAddressAs() const;
    QLabel *StaticText17() const;
    QLabel *GroupBox2() const;
    QRadioButton *Radio_DefaultDNSServer() const;
    QRadioButton *Radio_CustomDNSServer() const;
    QCheckBox *CK_SaveConnectionLog() const;
    QLabel *StaticText21() const;
    QFrame *Separator8() const;
    QLabel *StaticText22() const;
    QFrame *Separator9() const;
    QFrame *Separator10() const;
    QFrame *Separator11() const;
    QFrame *Separator12() const;
    QLabel *StaticText23() const;
    QFrame *Separator14() const;
    cEditableList *LB_Servers_DNS() const;
    QFrame *Separator15() const;
    QFrame *Separator16() const;
    QLabel *GroupBox51() const;
    QFrame *Separator13() const;
    QCheckBox *CK_CheckUpdatesAtLaunch() const;
    QPushButton *PB_Defaults() const;
    QPushButton *PB_Cancel() const;
    QPushButton *PB_Ok() const;
    Toolbar_Prefs *ToolbarPrefs() const;
    // Notes of the panes: an active rule without a text decides nothing; the
    // DNS servers serve the Dig lookup only.
    QLabel *ST_EmptyRuleNote() const;
    QLabel *ST_DigOnlyNote() const;
    // The window's Select All item (it has no menu bar of its own).
    QAction *EditSelectAllMenu() const { return m_selectAll; }

    // ---- Control event handlers -----------------------------------------------------
    void Slider_Bandwidth_ValueChanged(QSlider &slider);
    void CK_RCPT_ValueChanged(QCheckBox &box);
    void ED_SenderEmail_TextChanged(EmailField &field);
    void ED_SenderEmail_Opening(EmailField &field);
    void CK_VRFY_ValueChanged(QCheckBox &box);
    void Popup_Group_Opening(QComboBox &popup);
    void CK_CustomHelo_ValueChanged(QCheckBox &box);
    void ED_CustomHelo_Opening(QLineEdit &field);
    void ED_CustomHelo_TextChanged(QLineEdit &field);
    void CK_ActivateAllRules_ValueChanged(QCheckBox &box);
    void LB_Rules_Opening(cEditableList &list);
    bool LB_Rules_PaintCellText(cEditableList &list, QPainter &g, int row, int column, int x, int y);
    bool LB_Rules_PaintCellBackground(cEditableList &list, QPainter &g, int row, int column);
    bool LB_Rules_CellPressed(cEditableList &list, int row, int column, int x, int y);
    bool LB_Rules_MouseDown(cEditableList &list, int x, int y);
    void LB_Rules_MouseDrag(cEditableList &list, int x, int y);
    void LB_Rules_MouseExit(cEditableList &list);
    void LB_Rules_MouseMove(cEditableList &list, int x, int y);
    void LB_Rules_MouseUp(cEditableList &list, int x, int y);
    void LB_Rules_CellAction(cEditableList &list, int row, int column);
    void Radio_DefaultDNSServer_ValueChanged(QRadioButton &radio);
    void Radio_CustomDNSServer_ValueChanged(QRadioButton &radio);
    void Radio_CustomDNSServer_Opening(QRadioButton &radio);
    bool LB_Servers_DNS_PaintCellBackground(cEditableList &list, QPainter &g, int row, int column);
    bool LB_Servers_DNS_MouseDown(cEditableList &list, int x, int y);
    void LB_Servers_DNS_MouseDrag(cEditableList &list, int x, int y);
    void LB_Servers_DNS_MouseExit(cEditableList &list);
    void LB_Servers_DNS_MouseMove(cEditableList &list, int x, int y);
    void LB_Servers_DNS_MouseUp(cEditableList &list, int x, int y);
    void LB_Servers_DNS_Opening(cEditableList &list);
    bool LB_Servers_DNS_PaintCellText(cEditableList &list, QPainter &g, int row, int column, int x, int y);
    bool LB_Servers_DNS_CellPressed(cEditableList &list, int row, int column, int x, int y);
    void PB_Defaults_Pressed(QPushButton &button);
    void PB_Cancel_Pressed(QPushButton &button);
    void PB_Ok_Pressed(QPushButton &button);
    void ToolbarPrefs_Pressed(Toolbar_Prefs &toolbar, QAction *item);
    void ToolbarPrefs_Opening(Toolbar_Prefs &toolbar);

    // ---- Window events and methods ----------------------------------------------------
    void AddMenuHandlers();
    void Event_Opening();
    // Enables the window's Select All item for the focused control.
    void Event_MenuBarSelected() override;
    bool EditSelectAllMenu_Action();
    void Rules_Save();
    void InlineEditionList_AddRow(cEditableList &list, qint64 index, const QString &rowText);
    void InlineEditionList_ButtonAction(cEditableList &list, qint64 row, qint64 x, qint64 y);
    void InlineEditionList_UpdateButtons(cEditableList &list, qint64 row, qint64 x, qint64 y);
    QString Tool_GetConditionText(qint64 code) const;
    QString Tool_GetResult(qint64 code) const;
    void Server_Save();
    void UpdateRulesCheckBoxValue();
    // Fills every control from the settings. Filling, OK and Factory
    // Settings run through one list of the settings the window shows, a
    // SettingRow each (dlg_prefs_transfer.cpp).
    void Prefs_Populate();
    struct SettingRow;

    // ---- Texts the window lets in -------------------------------------------------------
    // The text up to its first control character (Tab, line breaks and the
    // other C0 and C1 controls, DEL): a sender address, a HELO name or a rule
    // value never holds one.
    static QString cutAtControlCharacter(const QString &text);
    // A DNS server's address in plain dotted form: four decimal numbers from
    // 0 to 255 without leading zeros. An address of an older form (leading
    // zeros, blanks around it) gets its plain form, read in decimal as the
    // lookups read it; a text that is no such address gives an empty text.
    static QString plainServerAddress(const QString &text);

    // The widths of the fitting formulas: radio buttons and check boxes get
    // room for their mark, labels a small margin, the defaults button its
    // bezel.
    static constexpr int kMarkRoom = 22;

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateControls0();
    void CreateControls1();
    void CreateControls2();
    void runOpeningHandlers();

    // The object registered under the name as a T: nullptr when none bears
    // the name; IllegalCastException for an object of another class.
    template <class T>
    T *control(const char *name) const
    {
        QObject *object = controlNamed(QLatin1String(name));
        if (!object)
            return nullptr;
        T *typed = qobject_cast<T *>(object);
        if (!typed)
            throwIllegalCast(name);
        return typed;
    }
    [[noreturn]] static void throwIllegalCast(const char *name);
    void registerObject(const QString &name, QObject *object);

    // Shared work of the two lists' pointer handlers.
    qint64 &hoverMemoryOf(const cEditableList &list);
    bool inlineMouseDown(cEditableList &list, int x, int y);
    void inlineMouseUp(cEditableList &list, int x, int y);
    void inlineMouseExit(cEditableList &list);
    bool paintListBackground(cEditableList &list, QPainter &g, int row, int column);
    // Marks the HELO field when its text could not be sent with HELO.
    void showHeloValidity();
    // Shows the empty-rule note while an active rule has no text.
    void showEmptyRuleNote();
    // The DNS group is in use only with the Dig lookup: with the Internal
    // one its radios and list are disabled and its note says why; with Dig
    // the list follows the custom-server radio.
    void showServerGroupState();
    // Before OK stores anything: names the servers that are no address and
    // lets the user correct them (false: the window stays open on the first
    // one) or remove them (true: OK goes on).
    bool serversReadyToSave();
    // Closes the window after OK or Cancel.
    void closeWindow(int result);
    // Shows a number in the row's control.
    void showNumber(const SettingRow &row, qint64 value);
    // Shows the setting's value held by the application object.
    void showSetting(const SettingRow &row, const MainSettings &main);
    // Stores what the control shows into the setting.
    void storeSetting(const SettingRow &row, MainSettings &main);

    QWidget *m_content = nullptr;
    QVBoxLayout *m_frame = nullptr;
    QAction *m_selectAll = nullptr;
    QMetaObject::Connection m_focusWatch;
    QHash<QString, QPointer<QObject>> m_controls;
    QStringList m_controlOrder;
    QList<QWidget *> m_panes;
    bool m_closing = false;
};
