// What a run shows besides the list: the counters, shares and progress of
// the results panel, the typed address's result line, the plug picture, the
// details pane and the enabling of the toolbar's commands.

#include "document/dlg_main.h"

#include "app/core/failures.h"
#include "app/main_app.h"
#include "app/named_pictures.h"
#include "document/desktop_canvas.h"
#include "document/list_box.h"
#include "document/toolbar_main.h"
#include "platform/gui/attention.h"
#include "texts/catalogue.h"
#include "texts/gui/reDevuvod_gui.h"

#include <QFontMetricsF>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>

#include <cmath>

namespace {

constexpr QRgb kSingleResultColor = 0x003DB8;
constexpr QRgb kSingleResultErrorColor = 0xC83400;

template <class T>
T &shown(T *control)
{
    if (!control)
        throw NilObjectException(QStringLiteral("The window has no such control."));
    return *control;
}

QString grouped(qint64 number)
{
    return QueueListModel::groupedNumber(number);
}

// A ratio as a percentage with two decimals: 0.75 gives "75.00%".
QString ratioText(double ratio)
{
    return QString::number(ratio * 100.0, 'f', 2) + u'%';
}

void setTextIfChanged(QLabel &label, const QString &text)
{
    if (label.text().compare(text, Qt::CaseInsensitive) != 0)
        label.setText(text);
}

void setCellIfChanged(QTableWidget &table, int row, int column, const QString &text)
{
    QTableWidgetItem *item = table.item(row, column);
    if (!item)
        throw OutOfBoundsException(QStringLiteral("The summary has no such cell."));
    if (item->text().compare(text, Qt::CaseInsensitive) != 0)
        item->setText(text);
}

void setTextColor(QWidget &widget, QRgb color)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgb(color));
    widget.setPalette(palette);
}

} // namespace

void Dlg_Main::Interface_UpdateResults(bool finished)
{
    const bool single = shown(PagePanel_Input()).currentIndex() == 1;
    const qint64 rows = queueList().count();
    const bool finishedAndIdle = finished && !Status_Processing;
    const QString done = Multilingua::kDone();
    const QString idle = GenericStatus::kStatus_Idle();

    QString tested;
    if (single) {
        if (finishedAndIdle)
            tested = QStringLiteral("1/1");
        else if (Status_Processing)
            tested = QString::number(Status_Verified_Count) + QStringLiteral("/1");
        else
            tested = Status_Verified_Count != 0 ? done : idle;
    } else {
        if (rows < Status_Verified_Count)
            Status_Verified_Count = rows;
        if (finishedAndIdle)
            tested = grouped(rows) + u'/' + grouped(rows);
        else if (Status_Processing)
            tested = grouped(Status_Verified_Count) + u'/' + grouped(rows);
        else
            tested = Status_Verified_Count != 0 ? done : idle;
    }
    setTextIfChanged(shown(ST_Tested()), tested);

    QString current;
    if (finishedAndIdle)
        current = done;
    else if (!Status_Processing)
        current = Status_Verified_Count != 0 ? done : idle;
    else
        current = grouped(Status_CurrentEntry);
    setTextIfChanged(shown(ST_Current()), current);
    setTextIfChanged(shown(ST_Retries()), QString::number(MainRetries));

    QTableWidget &summary = shown(LB_Results());
    const qint64 counts[] = {Good_Count, Bad_Count, Error_Count};
    cColoredCountLabel *badges[] = {CV_GoodAddresses(), CV_BadAddresses(), CV_UnableToTestAddresses()};
    for (int i = 0; i < 3; ++i) {
        setCellIfChanged(summary, i, 1, grouped(counts[i]));
        shown(badges[i]).setFormattedCount(grouped(counts[i]));
    }
    for (int i = 0; i < 3; ++i) {
        const double ratio = Status_Verified_Count > 0 ? double(counts[i]) / double(Status_Verified_Count) : 0.0;
        setCellIfChanged(summary, i, 2, ratioText(ratio));
    }
    Chart_Update();
    Interface_UpdateListCount();
    shown(ST_Items()).setVisible(true);

    const qint64 percent =
        rows > 0 ? qint64(std::floor(double(Status_Verified_Count) / double(rows) * 100.0)) : 0;
    shown(Label_Progress()).setText(QString::number(percent) + u'%');
    const auto share = [&](qint64 count) {
        return Status_Verified_Count != 0 ? double(count) / double(Status_Verified_Count) * 100.0 : 0.0;
    };
    DesktopCanvas &progress = shown(CV_Progress());
    progress.setBackdrop(DoubleDonut_Progress(double(percent), share(Good_Count), share(Bad_Count),
                                              share(Error_Count), 100, progress.width(), progress.height(),
                                              QStringLiteral("###,###,###"), false));
}

void Dlg_Main::Interface_UpdateSingleResult(const QString &text, bool isError)
{
    catchAndLog(QStringLiteral("[Dlg_Main] Interface_UpdateSingleResult (method)"), CatchKinds::Common, [&] {
        QLabel &label = shown(ST_SingleResult());
        if (isError)
            platform::beep();
        setTextColor(label, isError ? kSingleResultErrorColor : kSingleResultColor);
        const QFontMetricsF metrics(label.font());
        label.setText(reDevuvod::Graph_PrintCropText(metrics, text, label.width()));
    });
}

void Dlg_Main::Interface_UpdatePlugStatus(bool connected)
{
    shown(CV_ConnectionStatus()).setBackdrop(connected ? IconPlugged() : IconUnplugged());
}

void Dlg_Main::Interface_EnableVerifyButton()
{
    catchAndLog(QStringLiteral("[Dlg_Main] Interface_EnableVerifyButton (method)"), CatchKinds::Common, [&] {
        if (Status_Processing)
            return;
        Toolbar_Main &toolbar = shown(ToolbarMain());
        const int page = shown(PagePanel_Input()).currentIndex();
        const auto set = [&](bool run, bool reset, bool exportResults, bool remove, bool find) {
            toolbar.RunButton->setEnabled(run);
            toolbar.ResetButton->setEnabled(reset);
            toolbar.ButtonExport->setEnabled(exportResults);
            toolbar.DeleteButton->setEnabled(remove);
            toolbar.FindButton->setEnabled(find);
        };
        if (page == 1) {
            set(true, true, false, true, false);
        } else if (page == 0) {
            const bool any = queueList().count() > 0;
            set(any, any, any, any, any);
        }
        if (Main *main = App())
            main->Interface_RefreshMenus();
    });
}

void Dlg_Main::Entry_ShowResultDetails()
{
    QPlainTextEdit &pane = shown(ED_ServerResponse());
    const bool mail = shown(RB_MailServerResponse()).isChecked();
    const bool dns = shown(RB_DNSServerResponse()).isChecked();
    const int page = shown(PagePanel_Input()).currentIndex();
    if (page == 1) {
        if (mail)
            pane.setPlainText(Status_SingleEntrySMTPResponse);
        else if (dns)
            pane.setPlainText(Status_SingleEntryLookupResult);
        return;
    }
    if (page != 0)
        return;
    qint64 row = -1;
    if (const QItemSelectionModel *selection = shown(LB_Queue()).selectionModel()) {
        for (const QModelIndex &index : selection->selectedRows()) {
            if (row < 0 || index.row() < row)
                row = index.row();
        }
    }
    if (row < 0) {
        pane.setPlainText(QString());
    } else if (mail) {
        pane.setPlainText(queueList().tag(row, EntryCell::kVerifierStatus));
    } else if (dns) {
        pane.setPlainText(
            QString::fromUtf8(QByteArray::fromBase64(queueList().tag(row, EntryCell::kDetail).toLatin1())));
    }
}
