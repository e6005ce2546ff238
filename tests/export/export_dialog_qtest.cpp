// The export options dialog with the real application object: its window
// and controls, the stored choices it opens with, what OK stores (and the
// preferences file keeps), Cancel, Escape and the window manager's close,
// the enabling of the custom columns, the colours of the column list and
// the delimiter row's layout.

#include "app/shell_test_support.h"

#include "app/prefs/main_settings.h"
#include "widgets/desktop_canvas.h"
#include "export/dlg_save_results.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace {

// The delimiter every case expects when the stored delimiter is empty or is not one of the four
// the pop-up offers; the dialog writes it back into the setting.
const QString kTab = QStringLiteral("\t");

// Reads the whole preferences file, or gives an empty array when it cannot be opened; tests
// compare it before and after to prove the dialog wrote nothing to disk.
QByteArray prefsFile()
{
    QFile file(AppSettings()->Prefs_FilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The seven boxes in the order the data columns named "boxes" use: the six result classes, then
// the removal box.
QList<bool> checks(Dlg_SaveResults *d)
{
    return {d->CK_Good()->isChecked(),     d->CK_LooksGood()->isChecked(), d->CK_Bad()->isChecked(),
            d->CK_LooksBad()->isChecked(), d->CK_Untested()->isChecked(),  d->CK_Error()->isChecked(),
            d->CK_RemoveFromList()->isChecked()};
}

// One entry per row of the custom column list, true only for a checked item in column 0; with the
// five rows the data rows use, the list has five entries.
QList<bool> fieldChecks(Dlg_SaveResults *d)
{
    QList<bool> result;
    for (int row = 0; row < d->LB_CustomFields()->rowCount(); ++row)
        result.append(d->LB_CustomFields()->item(row, 0)->checkState() == Qt::Checked);
    return result;
}

// Gives the list's enabled state, but ends the whole test process if the delimiter label or pop-up
// differs from the list, so every caller checks all three controls at once.
bool customControlsEnabled(Dlg_SaveResults *d)
{
    const bool list = d->LB_CustomFields()->isEnabled();
    if (d->ST_FieldDelimiter()->isEnabled() != list || d->Popup_FieldDelimiter()->isEnabled() != list)
        qFatal("the custom-column controls disagree");
    return list;
}

// Closes the open dialog and lets it be deleted.
void release()
{
    // The dialog is only closed here; processing DeferredDelete afterwards is what lets the later
    // checks see the QPointer turn null, so the next test builds a fresh dialog.
    if (Dlg_SaveResults *open = Dlg_SaveResults::openInstance())
        open->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The colour of the list's viewport at the right end of a row.
QColor rowColor(QTableWidget *list, int row)
{
    // Samples 3 px left of the first cell's right edge at its vertical middle, away from the item
    // text on the left, so the pixel shows the row background.
    const QImage image = list->viewport()->grab().toImage();
    const QRect cell = list->visualItemRect(list->item(row, 0));
    return image.pixelColor(cell.right() - 3, cell.center().y());
}

} // namespace

class ExportDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Makes sure the preferences file exists before any test, so prefsFile() compares real bytes
    // rather than two empty arrays.
    void initTestCase()
    {
        AppSettings()->Prefs_CreateFolders();
        AppSettings()->Prefs_Load();
        QVERIFY(QFileInfo::exists(AppSettings()->Prefs_FilePath()));
    }

    // Each test starts like a first export after launch: 67 is 1 + 2 + 64, that is Valid, Looking
    // valid and the original-data bit, with no stored columns or delimiter.
    void init()
    {
        AppSettings()->Prefs_SaveResultFilter = 67;
        AppSettings()->Prefs_SaveResultCustom.clear();
        AppSettings()->Prefs_ExportDelimiter.clear();
    }

    // Every test leaves no dialog open, whether it closed it itself or not.
    void cleanup() { release(); }

    void theWindowAndItsControls()
    {
        // instance() builds the single dialog on first use; the check further down shows a second
        // call returns the same object.
        Dlg_SaveResults *d = Dlg_SaveResults::instance();
        QCOMPARE(d->windowTitle(), QStringLiteral("Export"));
        // A minimum equal to the maximum means the 570 × 327 window cannot be resized.
        QCOMPARE(d->size(), QSize(570, 327));
        QCOMPARE(d->minimumSize(), d->maximumSize());
        QVERIFY(!d->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!d->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(d->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(d->isModal());
        QCOMPARE(Dlg_SaveResults::instance(), d);

        // The order of this table matters: controlNames() must list the same names in the same
        // order, and that order is also the expected build order.
        const struct {
            const char *name;
            const char *className;
            QRect rect; // the design rectangle
            QString text;
        } controls[] = {
            {"CK_Good", "QCheckBox", {22, 46, 238, 20}, "Valid Addresses"},
            {"CK_LooksGood", "QCheckBox", {22, 70, 238, 20}, "Addresses looking valid"},
            {"CK_Bad", "QCheckBox", {22, 134, 250, 20}, "Bad Addresses"},
            {"CK_LooksBad", "QCheckBox", {22, 159, 250, 20}, "Addresses looking bad"},
            {"CK_Untested", "QCheckBox", {22, 223, 250, 20}, "Untested addresses"},
            {"CK_Error", "QCheckBox", {22, 248, 270, 20}, "Addresses causing errors"},
            {"PB_Ok", "QPushButton", {465, 287, 85, 20}, "OK"},
            {"PB_Cancel", "QPushButton", {372, 287, 85, 20}, "Cancel"},
            {"Canvas1", "DesktopCanvas", {244, 104, 16, 16}, {}},
            {"Canvas2", "DesktopCanvas", {244, 16, 16, 16}, {}},
            {"Canvas3", "DesktopCanvas", {244, 193, 16, 16}, {}},
            {"CK_RemoveFromList", "QCheckBox", {312, 248, 238, 20}, "Remove entries from list"},
            {"RB_OriginalData", "QRadioButton", {312, 46, 238, 20}, "Original Data"},
            {"RB_CustomData", "QRadioButton", {312, 70, 238, 20}, "Custom..."},
            {"StaticText1", "QLabel", {22, 14, 210, 20}, "Positive results"},
            {"Separator1", "QFrame", {22, 35, 238, 5}, {}},
            {"StaticText2", "QLabel", {22, 102, 210, 20}, "Negative results"},
            {"Separator2", "QFrame", {22, 123, 238, 5}, {}},
            {"StaticText3", "QLabel", {22, 191, 210, 20}, "Other results"},
            {"Separator3", "QFrame", {22, 212, 238, 5}, {}},
            {"StaticText4", "QLabel", {312, 14, 238, 20}, "Save Results"},
            {"Separator4", "QFrame", {312, 35, 238, 5}, {}},
            {"LB_CustomFields", "QTableWidget", {332, 95, 218, 114}, {}},
            {"ST_FieldDelimiter", "QLabel", {332, 217, 100, 20}, "Field Delimiter:"},
            {"Popup_FieldDelimiter", "QComboBox", {435, 216, 115, 19}, {}},
        };
        QStringList names;
        for (const auto &c : controls)
            names << QLatin1String(c.name);
        QCOMPARE(d->controlNames(), names);
        for (const auto &c : controls) {
            // Each control is a direct child of the dialog, so its geometry is in dialog
            // coordinates and can be compared with the design rectangle.
            QWidget *w = d->controlNamed(QLatin1String(c.name));
            QVERIFY2(w && w->inherits(c.className), c.name);
            QCOMPARE(w->parentWidget(), static_cast<QWidget *>(d));
            // Only the vertical centre is checked for buttons and the pop-up, within one pixel,
            // since their heights come from the style; push buttons also keep their design x.
            if (qobject_cast<QPushButton *>(w) || qobject_cast<QComboBox *>(w)) {
                // Buttons and the pop-up keep their style's height on their
                // design line; the pop-up's left and width follow its label.
                QVERIFY(qAbs(w->geometry().center().y() - c.rect.center().y()) <= 1);
                if (qobject_cast<QPushButton *>(w))
                    QCOMPARE(w->x(), c.rect.x());
            } else if (QLatin1String(c.name) != QLatin1String("ST_FieldDelimiter")) {
                QCOMPARE(w->geometry(), c.rect);
            }
            // QAbstractButton covers the check boxes, radio buttons and push buttons; canvases and
            // separators have no text to compare.
            if (auto *check = qobject_cast<QAbstractButton *>(w))
                QCOMPARE(check->text(), c.text);
            if (auto *label = qobject_cast<QLabel *>(w)) {
                QCOMPARE(label->text(), c.text);
                QCOMPARE(label->textFormat(), Qt::PlainText);
            }
        }
        // Only the four section headings are bold; the delimiter label, also a QLabel, is not.
        for (QLabel *heading : {d->StaticText1(), d->StaticText2(), d->StaticText3(), d->StaticText4()})
            QVERIFY(heading->font().bold());
        QVERIFY(!d->ST_FieldDelimiter()->font().bold());
        // OK being the default button is what lets Return accept the dialog, as returnPressesOk
        // shows.
        QVERIFY(d->PB_Ok()->isDefault());
        QVERIFY(!d->PB_Cancel()->isDefault());
        // The three canvases never take focus, which is also why they drop out of the tab order
        // checked below.
        for (DesktopCanvas *icon : {d->Canvas1(), d->Canvas2(), d->Canvas3()}) {
            QCOMPARE(icon->focusPolicy(), Qt::NoFocus);
            QVERIFY(!icon->Backdrop().isNull());
        }
        // The column list is a one-column table headed "Fields" with 18 px rows and single
        // selection.
        QCOMPARE(d->LB_CustomFields()->horizontalHeaderItem(0)->text(), QStringLiteral("Fields"));
        QCOMPARE(d->LB_CustomFields()->columnCount(), 1);
        QCOMPARE(d->LB_CustomFields()->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(d->LB_CustomFields()->verticalHeader()->defaultSectionSize(), 18);

        // Tab moves through the focusable controls in build order.
        d->show();
        // The window must be active before setFocus and the focus chain behave as they do for a
        // user.
        QVERIFY(QTest::qWaitForWindowActive(d));
        d->CK_Good()->setFocus();
        QStringList order;
        QWidget *at = d->CK_Good();
        // Follows the focus chain from CK_Good, skipping widgets without tab focus (labels,
        // separators, canvases), until it wraps back; the 40-step bound stops the loop if the
        // chain never returns.
        for (int i = 0; i < 40 && at; ++i) {
            order << at->objectName();
            at = at->nextInFocusChain();
            while (at && (at->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
                at = at->nextInFocusChain();
            if (at == d->CK_Good())
                break;
        }
        // The order is the build order, not the screen layout: the left column, then OK and
        // Cancel, then the right column.
        QCOMPARE(order, (QStringList{"CK_Good", "CK_LooksGood", "CK_Bad", "CK_LooksBad", "CK_Untested", "CK_Error",
                                     "PB_Ok", "PB_Cancel", "CK_RemoveFromList", "RB_OriginalData", "RB_CustomData",
                                     "LB_CustomFields", "Popup_FieldDelimiter"}));
    }

    // Worked cases: an empty custom string checks all five columns; "1,1" checks only the first
    // two; in "2,1,x,,1" only the entries equal to "1" count, giving false, true, false, false,
    // true. The pop-up shows "|" and an empty delimiter as Tab.
    void openingRestoresTheStoredChoices_data()
    {
        QTest::addColumn<qint64>("filter");
        QTest::addColumn<QString>("custom");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QList<bool>>("boxes"); // six classes, then removal
        QTest::addColumn<bool>("original");
        QTest::addColumn<QList<bool>>("fields");
        QTest::addColumn<QString>("shownDelimiter");
        QTest::addColumn<QString>("delimiterAfter");

        const QList<bool> all5{true, true, true, true, true};
        // Filter 67 checks Valid and Looking valid and, through bit 64, selects Original Data.
        QTest::newRow("first export after launch") << qint64(67) << QString() << QString()
                                                   << QList<bool>{true, true, false, false, false, false, false}
                                                   << true << all5 << "Tab" << kTab;
        // With bit 64 clear, filter 0 selects Custom, so the custom controls open enabled.
        QTest::newRow("filter 0") << qint64(0) << QString() << QString()
                                  << QList<bool>{false, false, false, false, false, false, false} << false << all5
                                  << "Tab" << kTab;
        QTest::newRow("every bit") << qint64(255) << "1,0,1,0,1" << ","
                                   << QList<bool>{true, true, true, true, true, true, true} << true
                                   << QList<bool>{true, false, true, false, true} << "Comma" << ",";
        // 4 + 8 + 128 = 140: the two bad classes and removal, with Custom selected because 64 is
        // absent.
        QTest::newRow("bad ones, columns, removal")
            << qint64(4 + 8 + 128) << "0,0,0,0,0" << ":"
            << QList<bool>{false, false, true, true, false, false, true} << false
            << QList<bool>{false, false, false, false, false} << "Colon" << ":";
        QTest::newRow("others") << qint64(16 + 32) << "1,1" << ";"
                                << QList<bool>{false, false, false, false, true, true, false} << false
                                << QList<bool>{true, true, false, false, false} << "Semicolon" << ";";
        QTest::newRow("unknown delimiter") << qint64(1) << "2,1,x,,1" << "|"
                                           << QList<bool>{true, false, false, false, false, false, false} << false
                                           << QList<bool>{false, true, false, false, true} << "Tab" << kTab;
    }

    // Opening the dialog reads the three settings; none of them is passed to instance().
    void openingRestoresTheStoredChoices()
    {
        QFETCH(qint64, filter);
        QFETCH(QString, custom);
        QFETCH(QString, delimiter);
        QFETCH(QList<bool>, boxes);
        QFETCH(bool, original);
        QFETCH(QList<bool>, fields);
        QFETCH(QString, shownDelimiter);
        QFETCH(QString, delimiterAfter);
        AppSettings()->Prefs_SaveResultFilter = filter;
        AppSettings()->Prefs_SaveResultCustom = custom;
        AppSettings()->Prefs_ExportDelimiter = delimiter;
        // Taken before the dialog exists, so any write made while it opens would show up in the
        // later comparison.
        const QByteArray fileBefore = prefsFile();

        Dlg_SaveResults *d = Dlg_SaveResults::instance();
        QCOMPARE(checks(d), boxes);
        QCOMPARE(d->RB_OriginalData()->isChecked(), original);
        QCOMPARE(d->RB_CustomData()->isChecked(), !original);
        QCOMPARE(customControlsEnabled(d), !original);
        QCOMPARE(fieldChecks(d), fields);
        QCOMPARE(d->Popup_FieldDelimiter()->count(), 4);
        QCOMPARE(d->Popup_FieldDelimiter()->itemText(0), QStringLiteral("Tab"));
        QCOMPARE(d->Popup_FieldDelimiter()->itemText(1), QStringLiteral("Comma"));
        QCOMPARE(d->Popup_FieldDelimiter()->itemText(2), QStringLiteral("Colon"));
        QCOMPARE(d->Popup_FieldDelimiter()->itemText(3), QStringLiteral("Semicolon"));
        QCOMPARE(d->Popup_FieldDelimiter()->currentText(), shownDelimiter);
        // Only the delimiter is written while the dialog opens; nothing is saved.
        QCOMPARE(AppSettings()->Prefs_ExportDelimiter, delimiterAfter);
        QCOMPARE(AppSettings()->Prefs_SaveResultFilter, filter);
        QCOMPARE(AppSettings()->Prefs_SaveResultCustom, custom);
        QCOMPARE(prefsFile(), fileBefore);
    }

    // delimiterRow indexes Tab, Comma, Colon, Semicolon; the stored custom string is the five
    // column checks as "1" or "0" joined by commas.
    void okStoresTheChoicesAndTheFilterSurvivesARestart_data()
    {
        QTest::addColumn<QList<bool>>("boxes"); // six classes, then removal
        QTest::addColumn<bool>("original");
        QTest::addColumn<QList<bool>>("fields");
        QTest::addColumn<int>("delimiterRow");
        QTest::addColumn<qint64>("filter");
        QTest::addColumn<QString>("custom");
        QTest::addColumn<QString>("delimiter");

        QTest::newRow("valid ones as source lines")
            << QList<bool>{true, true, false, false, false, false, false} << true
            << QList<bool>{true, true, true, true, true} << 0 << qint64(67) << "1,1,1,1,1" << kTab;
        // 1 + 2 + 4 + 8 + 16 + 32 + 128 = 191, the seven boxes without the original-data bit 64.
        QTest::newRow("everything, removal, CSV")
            << QList<bool>{true, true, true, true, true, true, true} << false
            << QList<bool>{true, true, false, true, true} << 1 << qint64(191) << "1,1,0,1,1" << ",";
        // An all-clear choice stores 0, and the file check below shows that 0 is still written to
        // the file.
        QTest::newRow("nothing chosen gives 0")
            << QList<bool>{false, false, false, false, false, false, false} << false
            << QList<bool>{false, false, false, false, false} << 2 << qint64(0) << "0,0,0,0,0" << ":";
        QTest::newRow("only source lines") << QList<bool>{false, false, false, false, false, false, false} << true
                                           << QList<bool>{false, true, false, true, false} << 3 << qint64(64)
                                           << "0,1,0,1,0" << ";";
        QTest::newRow("only removal") << QList<bool>{false, false, false, false, false, false, true} << false
                                      << QList<bool>{true, false, false, false, false} << 0 << qint64(128)
                                      << "1,0,0,0,0" << kTab;
        // Boxes five and six are CK_Untested (16) and CK_Error (32): 16 + 32 = 48.
        QTest::newRow("unable to test, untested") << QList<bool>{false, false, false, false, true, true, false}
                                                  << false << QList<bool>{true, true, true, true, true} << 2
                                                  << qint64(48) << "1,1,1,1,1" << ":";
    }

    void okStoresTheChoicesAndTheFilterSurvivesARestart()
    {
        QFETCH(QList<bool>, boxes);
        QFETCH(bool, original);
        QFETCH(QList<bool>, fields);
        QFETCH(int, delimiterRow);
        QFETCH(qint64, filter);
        QFETCH(QString, custom);
        QFETCH(QString, delimiter);

        // A QPointer, so the test can see the dialog deleted once OK has closed it.
        QPointer<Dlg_SaveResults> d = Dlg_SaveResults::instance();
        // The choices are made with the custom controls enabled; the radio
        // button is set last (the disabled list keeps its checks).
        d->RB_CustomData()->setChecked(true);
        QCheckBox *boxesOf[] = {d->CK_Good(),     d->CK_LooksGood(), d->CK_Bad(),          d->CK_LooksBad(),
                                d->CK_Untested(), d->CK_Error(),     d->CK_RemoveFromList()};
        // Seven boxes, matching the seven entries of each "boxes" row.
        for (int i = 0; i < 7; ++i)
            boxesOf[i]->setChecked(boxes[i]);
        for (int row = 0; row < 5; ++row)
            d->LB_CustomFields()->item(row, 0)->setCheckState(fields[row] ? Qt::Checked : Qt::Unchecked);
        d->Popup_FieldDelimiter()->setCurrentIndex(delimiterRow);
        if (original)
            d->RB_OriginalData()->setChecked(true);
        QCOMPARE(customControlsEnabled(d), !original);

        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        // A real click on OK, so the stored values come from the dialog's own accept path.
        QTest::mouseClick(d->PB_Ok(), Qt::LeftButton);
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(AppSettings()->Prefs_SaveResultFilter, filter);
        QCOMPARE(AppSettings()->Prefs_SaveResultCustom, custom);
        QCOMPARE(AppSettings()->Prefs_ExportDelimiter, delimiter);
        // The dialog goes; the next one is built afresh.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(d.isNull());
        QVERIFY(!Dlg_SaveResults::openInstance());

        // The preferences file holds the filter (0 included) but neither the
        // columns nor the delimiter.
        const QByteArray file = prefsFile();
        // The filter is written as its own line, the key followed by "=", a tab and the number.
        QVERIFY2(file.contains("\nSaveResultFilter=\t" + QByteArray::number(filter) + "\n"), file.constData());
        QVERIFY(!file.contains("SaveResultCustom"));
        QVERIFY(!file.contains("ExportDelimiter"));

        // A restart: the filter comes back from the file, the other two start
        // empty, and the dialog shows the classes, mode and removal again.
        AppSettings()->Prefs_SaveResultFilter = 12345;
        AppSettings()->Prefs_SaveResultCustom.clear();
        AppSettings()->Prefs_ExportDelimiter.clear();
        // 12345 was set just before, so reading the case's filter afterwards proves the value came
        // from the file.
        AppSettings()->Prefs_Load();
        QCOMPARE(AppSettings()->Prefs_SaveResultFilter, filter);
        QCOMPARE(AppSettings()->Prefs_SaveResultCustom, QString());
        QCOMPARE(AppSettings()->Prefs_ExportDelimiter, QString());
        // A fresh dialog rebuilds the six classes, the removal box and the mode from the reloaded
        // filter alone.
        Dlg_SaveResults *again = Dlg_SaveResults::instance();
        QCOMPARE(checks(again), boxes);
        QCOMPARE(again->RB_OriginalData()->isChecked(), original);
    }

    // Three ways of rejecting: 0 clicks Cancel, 1 presses Escape, 2 closes the window as the
    // window manager does.
    void cancelEscapeAndTheWindowManagersCloseCancel_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("Cancel") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("window manager's close") << 2;
    }

    void cancelEscapeAndTheWindowManagersCloseCancel()
    {
        QFETCH(int, way);
        // 1 + 4 + 64 = 69: Valid, Bad and Original Data.
        AppSettings()->Prefs_SaveResultFilter = 1 + 4 + 64;
        AppSettings()->Prefs_SaveResultCustom = QStringLiteral("1,0,0,0,0");
        AppSettings()->Prefs_ExportDelimiter = QStringLiteral(";");
        const QByteArray fileBefore = prefsFile();
        QPointer<Dlg_SaveResults> d = Dlg_SaveResults::instance();
        // These edits are made but must not be stored, since the dialog is rejected.
        d->CK_Error()->setChecked(true);
        d->Popup_FieldDelimiter()->setCurrentIndex(1);
        d->show();
        QVERIFY(QTest::qWaitForWindowActive(d));
        if (way == 0)
            QTest::mouseClick(d->PB_Cancel(), Qt::LeftButton);
        else if (way == 1)
            QTest::keyClick(d, Qt::Key_Escape);
        else
            d->close();
        QVERIFY(d->isHidden());
        QCOMPARE(d->result(), int(QDialog::Rejected));
        // After a rejection the in-memory filter reads 0, while the columns and delimiter keep
        // their earlier values and the file bytes do not change.
        QCOMPARE(AppSettings()->Prefs_SaveResultFilter, qint64(0));
        QCOMPARE(AppSettings()->Prefs_SaveResultCustom, QStringLiteral("1,0,0,0,0"));
        QCOMPARE(AppSettings()->Prefs_ExportDelimiter, QStringLiteral(";"));
        QCOMPARE(prefsFile(), fileBefore);
        // A rejected dialog is deleted too once deferred deletes run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(d.isNull());
    }

    void returnPressesOk()
    {
        Dlg_SaveResults *d = Dlg_SaveResults::instance();
        d->show();
        QVERIFY(QTest::qWaitForWindowActive(d));
        // Return goes to a focused check box, not to OK, yet it still reaches the default button.
        d->CK_Bad()->setFocus();
        QTest::keyClick(d->CK_Bad(), Qt::Key_Return);
        QCOMPARE(d->result(), int(QDialog::Accepted));
        // The values stored are those init() left: filter 67, and the empty delimiter the dialog
        // turned into a tab.
        QCOMPARE(AppSettings()->Prefs_SaveResultFilter, qint64(67));
        QCOMPARE(AppSettings()->Prefs_ExportDelimiter, kTab);
    }

    void theRadioButtonsEnableTheCustomColumns()
    {
        // The list starts disabled, because init's filter 67 includes the original-data bit.
        Dlg_SaveResults *d = Dlg_SaveResults::instance();
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        QVERIFY(!customControlsEnabled(d));
        // A check changed while the list is disabled still holds, as the comparison at the end
        // shows.
        d->LB_CustomFields()->item(2, 0)->setCheckState(Qt::Unchecked);
        // The click lands 8 px from the button's left edge at mid-height, over its indicator end.
        QTest::mouseClick(d->RB_CustomData(), Qt::LeftButton, {}, QPoint(8, d->RB_CustomData()->height() / 2));
        QVERIFY(d->RB_CustomData()->isChecked());
        QVERIFY(customControlsEnabled(d));
        d->Popup_FieldDelimiter()->setCurrentIndex(3);
        QTest::mouseClick(d->RB_OriginalData(), Qt::LeftButton, {}, QPoint(8, d->RB_OriginalData()->height() / 2));
        QVERIFY(!customControlsEnabled(d));
        // Their checks and selection stay.
        QCOMPARE(fieldChecks(d), (QList<bool>{true, true, false, true, true}));
        QCOMPARE(d->Popup_FieldDelimiter()->currentIndex(), 3);
    }

    void theColumnListPaintsItsRows()
    {
        Dlg_SaveResults *d = Dlg_SaveResults::instance();
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        QTableWidget *list = d->LB_CustomFields();
        // The colours are the same whether the list is disabled or enabled: the selected row
        // 0x2E8AF7, the others 0xF5F5F5.
        for (bool enabled : {false, true}) {
            d->RB_CustomData()->setChecked(enabled);
            d->RB_OriginalData()->setChecked(!enabled);
            list->selectRow(1);
            QCOMPARE(list->item(1, 0)->isSelected(), true);
            QCOMPARE(rowColor(list, 1), QColor(0x2E8AF7));
            for (int row : {0, 2, 3, 4})
                QCOMPARE(rowColor(list, row), QColor(0xF5F5F5));
            // Below the last row the list shows the rows' grey.
            const QImage image = list->viewport()->grab().toImage();
            // The bottom right corner of the viewport lies below the last of the five rows.
            QCOMPARE(image.pixelColor(image.width() - 3, image.height() - 2), QColor(0xF5F5F5));
        }
    }

    void theDelimiterRowFollowsItsLabel()
    {
        Dlg_SaveResults *d = Dlg_SaveResults::instance();
        for (const QString &text : {QStringLiteral("Field Delimiter:"), QStringLiteral("Feldtrennzeichen:"),
                                    QStringLiteral("D:")}) {
            // ST_FieldDelimiter_Opening must follow each setText, since it is what measures the
            // label and places the pop-up.
            d->ST_FieldDelimiter()->setText(text);
            d->ST_FieldDelimiter_Opening();
            QLabel *label = d->ST_FieldDelimiter();
            QComboBox *popup = d->Popup_FieldDelimiter();
            // The label keeps its design x; its width is the measured text width plus 3, and the
            // pop-up starts 3 px after it.
            QCOMPARE(label->x(), 332);
            QCOMPARE(label->width(),
                     reDevuvod::Graph_GetTextSizeinPixels(text, label->font().family(), 0, false) + 3);
            QCOMPARE(popup->x(), label->x() + label->width() + 3);
            // The pop-up's right edge stays 20 px inside the window's width; in the design table
            // it ends at 435 + 115 = 550.
            QCOMPARE(popup->x() + popup->width(), Dlg_SaveResults::kWidth - 20);
        }
        // A label too wide for the row still leaves the pop-up a usable width.
        d->ST_FieldDelimiter()->setText(QStringLiteral("A delimiter label far too long for its row:"));
        // With this label the pop-up still starts 3 px after the label, but its width stops at 60,
        // so its right edge no longer keeps the 20 px margin.
        d->ST_FieldDelimiter_Opening();
        QCOMPARE(d->Popup_FieldDelimiter()->x(), d->ST_FieldDelimiter()->x() + d->ST_FieldDelimiter()->width() + 3);
        QCOMPARE(d->Popup_FieldDelimiter()->width(), 60);
    }
};

// Runs ExportDialogTest in its own process, with a real Main as the application object, so the
// dialog reads the same settings the program reads.
CORVANE_SHELL_TEST_MAIN(Main, ExportDialogTest)

#include "export_dialog_qtest.moc"
