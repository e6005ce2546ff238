#pragma once

// Dlg_Find: the small modal dialog in which the user types the text that
// Find looks for in a document window's address list. It opens with the
// application's current search text (Main::Find_String) all selected; Find
// (or Return) stores the field's text as the new search text and closes,
// Cancel (or Escape) empties the search text and closes, and the close box
// closes leaving the search text as it was. It searches nothing itself.
//
// There is one instance at a time, made on first use (Dlg_Find::Dlg_Find)
// and discarded when it closes, so each showing starts from the current
// search text. Failures pass on to the caller.

#include "widgets/menu_handlers.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class Dlg_Find : public QDialog, public MenuHandlerOwner {
    Q_OBJECT
public:
    static constexpr int kWidth = 371;
    static constexpr int kHeight = 105;

    // The open instance, made (laid out, controls created, field filled)
    // when there is none.
    static Dlg_Find *Dlg_Find_Instance();
    // Whether an instance is open.
    static bool hasInstance();

    ~Dlg_Find() override;

    // The window's own values: title, size, kind.
    void Layout();
    void CreateControls();

    QLabel *StaticText1() const;
    QLineEdit *ED_Find() const;
    QPushButton *PB_Find() const;
    QPushButton *PB_Cancel() const;

    void PB_Find_Pressed();
    void PB_Cancel_Pressed();
    void AddMenuHandlers();
    // Fills the field with the search text, all of it selected.
    void Event_Opening();
    // Select All is on while the focused field holds text.
    void Event_MenuBarSelected() override;
    bool _EditSelectAllMenu_Action();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;
    void done(int result) override;

private:
    Dlg_Find();
    void _CreateControls0();
    template <class T>
    T *control(const char *name) const;
};
