/*
 * A modal Find dialog that edits the shell's stored search text, Find_String. At most one instance
 * is reachable at a time, through a guarded pointer. Dlg_Find_Instance builds the dialog and then
 * runs Event_Opening, which shows the stored text fully selected. Find stores the field's text and
 * accepts. Cancel and a plain Escape clear the stored text, while the close box leaves it
 * unchanged. Either way, done() drops the pointer, and WA_DeleteOnClose deletes the dialog, so the
 * next call builds a fresh one.
 */
#include "find/dlg_find.h"

#include "app/gui/required.h"
#include "app/core/failures.h"
#include "app/gui/shell_services.h"
#include "texts/catalogue.h"
#include "texts/gui/reDevuvod_gui.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

QPointer<Dlg_Find> &instance()
{
    // QPointer turns null when the dialog is destroyed, so a deleted dialog is never handed out.
    static QPointer<Dlg_Find> open;
    return open;
}

} // namespace

Dlg_Find *Dlg_Find::Dlg_Find_Instance()
{
    if (!instance()) {
        auto *dialog = new Dlg_Find;
        // The dialog is registered before its opening work, so the pointer is set even if
        // Event_Opening throws.
        instance() = dialog;
        dialog->Event_Opening();
    }
    return instance();
}

bool Dlg_Find::hasInstance()
{
    return !instance().isNull();
}

Dlg_Find::Dlg_Find() : QDialog(nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
    AddMenuHandlers();
}

Dlg_Find::~Dlg_Find()
{
    // The pointer is cleared only while it still points here, because done() normally clears it
    // first.
    if (instance() == this)
        instance() = nullptr;
}

void Dlg_Find::Layout()
{
    setObjectName(QStringLiteral("Dlg_Find"));
    setWindowTitle(kStandardButtons::kFindBtn());
    // A movable modal dialog with a close and a minimise button, not
    // resizable.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinimizeButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(kWidth, kHeight);
}

void Dlg_Find::CreateControls()
{
    _CreateControls0();
}

void Dlg_Find::_CreateControls0()
{
    auto *label = new QLabel(Multilingua::kFind(), this);
    label->setObjectName(QStringLiteral("StaticText1"));
    label->setGeometry(7, 27, 72, 16);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);

    auto *field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("ED_Find"));
    field->setGeometry(82, 24, 276, 22);

    auto *find = new QPushButton(kStandardButtons::kFindBtn(), this);
    find->setObjectName(QStringLiteral("PB_Find"));
    find->setGeometry(273, 65, 85, 20);
    find->setDefault(true);
    connect(find, &QPushButton::clicked, this, &Dlg_Find::PB_Find_Pressed);

    auto *cancel = new QPushButton(kStandardButtons::kCancelBtn(), this);
    cancel->setObjectName(QStringLiteral("PB_Cancel"));
    cancel->setGeometry(177, 65, 85, 20);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &Dlg_Find::PB_Cancel_Pressed);

    // The build order is the keyboard order.
    setTabOrder(field, find);
    setTabOrder(find, cancel);
    field->setFocus();
}

template <class T>
T *Dlg_Find::control(const char *name) const
{
    // Only direct children are searched. A missing name gives nullptr, and a control of another
    // type throws.
    QObject *object = findChild<QObject *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    if (!object)
        return nullptr;
    T *typed = qobject_cast<T *>(object);
    if (!typed)
        throw IllegalCastException(QStringLiteral("%1 is no control of that kind.").arg(QLatin1String(name)));
    return typed;
}

QLabel *Dlg_Find::StaticText1() const
{
    return control<QLabel>("StaticText1");
}

QLineEdit *Dlg_Find::ED_Find() const
{
    return control<QLineEdit>("ED_Find");
}

QPushButton *Dlg_Find::PB_Find() const
{
    return control<QPushButton>("PB_Find");
}

QPushButton *Dlg_Find::PB_Cancel() const
{
    return control<QPushButton>("PB_Cancel");
}

void Dlg_Find::Event_Opening()
{
    QLineEdit *field = ED_Find();
    field->setText(requireShell().Find_String);
    // The whole text is selected, so typing replaces it; for example, "abc" selects positions 0 to
    // 3.
    field->setSelection(0, int(field->text().size()));
}

void Dlg_Find::PB_Find_Pressed()
{
    requireShell().Find_String = ED_Find()->text();
    done(QDialog::Accepted);
}

void Dlg_Find::PB_Cancel_Pressed()
{
    // Cancel forgets the search text, unlike the close box, which keeps it.
    requireShell().Find_String.clear();
    done(QDialog::Rejected);
}

void Dlg_Find::AddMenuHandlers()
{
    AddMenuHandler(QStringLiteral("EditSelectAllMenu"), [this] { return _EditSelectAllMenu_Action(); });
}

void Dlg_Find::Event_MenuBarSelected()
{
    reDevuvod::Interface_Control_SelectAll_Enable(focusWidget());
}

bool Dlg_Find::_EditSelectAllMenu_Action()
{
    reDevuvod::Interface_Control_SelectAll(focusWidget());
    return true;
}

void Dlg_Find::keyPressEvent(QKeyEvent *event)
{
    // Escape presses Cancel (QDialog would only close the dialog).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        PB_Cancel()->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Dlg_Find::reject()
{
    // The close box: the search text stays as it was.
    done(QDialog::Rejected);
}

void Dlg_Find::done(int result)
{
    // Discarded from now on: the next Find makes a new instance.
    if (instance() == this)
        instance() = nullptr;
    // The registry is cleared before closing, so Dlg_Find_Instance called during the close builds
    // a new dialog.
    QDialog::done(result);
}
