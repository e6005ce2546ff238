#include "app/gui/printer_settings.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QHash>
#include <QList>
#include <QMarginsF>
#include <QPageSize>
#include <QPointer>
#include <QPrinter>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace printersettings {
namespace {

// The largest paper side accepted, in points (200 inches, the largest page
// a PDF file holds).
constexpr double kMaxPaperPoints = 14400;
// Slack for margins written as decimal text and read back, relative.
constexpr double kSlack = 1e-6;

QString number(double value)
{
    return QString::number(value, 'g', 10);
}

QHash<QString, QString> fieldsOf(const QString &text)
{
    QHash<QString, QString> fields;
    for (const QString &field : text.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype equals = field.indexOf(u'=');
        if (equals > 0)
            fields.insert(field.left(equals).trimmed(), field.mid(equals + 1).trimmed());
    }
    return fields;
}

std::optional<int> intField(const QHash<QString, QString> &fields, const QString &key, int min, int max)
{
    bool ok = false;
    const int value = fields.value(key).toInt(&ok);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return value;
}

// Numbers separated by ",", each finite and not negative.
std::optional<QList<double>> numbersField(const QHash<QString, QString> &fields, const QString &key, int count)
{
    const QStringList parts = fields.value(key).split(u',');
    if (parts.size() != count)
        return std::nullopt;
    QList<double> values;
    for (const QString &part : parts) {
        bool ok = false;
        const double value = part.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(value) || value < 0)
            return std::nullopt;
        values.append(value);
    }
    return values;
}

bool usablePaper(const QPageSize &size)
{
    if (!size.isValid())
        return false;
    const QSizeF points = size.size(QPageSize::Point);
    return points.width() > 0 && points.height() > 0 && points.width() <= kMaxPaperPoints
           && points.height() <= kMaxPaperPoints;
}

// Whether the margins leave half the paper in each direction (in the
// layout's own units, as the margins were given).
bool marginsInBounds(const QPageLayout &layout)
{
    const QRectF full = layout.fullRect();
    const QMarginsF m = layout.margins();
    return m.left() + m.right() <= full.width() / 2 * (1 + kSlack)
           && m.top() + m.bottom() <= full.height() / 2 * (1 + kSlack);
}

// A pair of margins narrowed in proportion so that together they take at
// most limit.
void narrow(double &first, double &second, double limit)
{
    const double sum = first + second;
    if (sum <= limit || sum <= 0)
        return;
    first = first * limit / sum;
    second = limit - first;
}

// The paper controls of Qt's page set-up widget inside the dialog set to the
// layout's paper and margins; false when the dialog has none.
bool showInDialog(QDialog &dialog, const QPageLayout &layout)
{
    // The controls of Qt's page set-up widget, by their names; without them
    // the dialog stays as Qt opens it.
    auto *sizes = dialog.findChild<QComboBox *>(QStringLiteral("pageSizeCombo"));
    auto *unitCombo = dialog.findChild<QComboBox *>(QStringLiteral("unitCombo"));
    auto *width = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("pageWidth"));
    auto *height = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("pageHeight"));
    auto *left = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("leftMargin"));
    auto *top = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("topMargin"));
    auto *right = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("rightMargin"));
    auto *bottom = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("bottomMargin"));
    if (!sizes || !unitCombo || !width || !height || !left || !top || !right || !bottom)
        return false;
    // The "Custom" entry is the one that carries no paper.
    int custom = -1;
    for (int i = 0; i < sizes->count() && custom < 0; ++i) {
        if (!sizes->itemData(i).isValid())
            custom = i;
    }
    const QVariant unitData = unitCombo->currentData();
    if (custom < 0 || !unitData.canConvert<QPageLayout::Unit>())
        return false;
    const auto unit = qvariant_cast<QPageLayout::Unit>(unitData);
    // The width and height as shown, with the orientation applied.
    const QRectF full = layout.fullRect(unit);
    const QMarginsF margins = layout.margins(unit);
    sizes->setCurrentIndex(custom);
    width->setValue(full.width());
    height->setValue(full.height());
    left->setValue(margins.left());
    top->setValue(margins.top());
    right->setValue(margins.right());
    bottom->setValue(margins.bottom());
    return true;
}


// Watches the dialogs a print dialog opens (its page set-up comes in one of
// its own, made when first shown or when the print dialog is confirmed) and
// sets the first showing of each to the layout.
class ChildDialogWatch : public QObject {
public:
    ChildDialogWatch(QDialog &parent, const QPageLayout &layout) : m_parent(parent), m_layout(layout)
    {
        qApp->installEventFilter(this);
    }
    ~ChildDialogWatch() override { qApp->removeEventFilter(this); }
    bool pageSetUpShown() const { return m_shown; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *child = qobject_cast<QDialog *>(watched);
            if (child && child != &m_parent && opensFrom(child) && !m_seen.contains(child)) {
                m_seen.append(child);
                if (showInDialog(*child, m_layout))
                    m_shown = true;
            }
        }
        return false;
    }

private:
    // Whether the dialog belongs to the watched one (a window of its own,
    // so only its parents tell).
    bool opensFrom(const QObject *child) const
    {
        for (const QObject *p = child->parent(); p; p = p->parent()) {
            if (p == &m_parent)
                return true;
        }
        return false;
    }

    QDialog &m_parent;
    const QPageLayout m_layout;
    QList<QPointer<QDialog>> m_seen;
    bool m_shown = false;
};

} // namespace

QPageLayout bounded(const QPageLayout &layout)
{
    if (!layout.isValid() || marginsInBounds(layout))
        return layout;
    const QRectF full = layout.fullRect(); // in the layout's units
    const QMarginsF m = layout.margins();
    double left = std::max(0.0, m.left()), right = std::max(0.0, m.right());
    double top = std::max(0.0, m.top()), bottom = std::max(0.0, m.bottom());
    narrow(left, right, full.width() / 2);
    narrow(top, bottom, full.height() / 2);
    QPageLayout result(layout.pageSize(), layout.orientation(), QMarginsF(left, top, right, bottom), layout.units());
    return result;
}

QString toText(const QPageLayout &original)
{
    if (!original.isValid() || !usablePaper(original.pageSize()))
        return QString();
    const QPageLayout layout = bounded(original);
    const QPageSize size = layout.pageSize();
    const QMarginsF m = layout.margins();
    QString text = QStringLiteral("pageSize=%1;orientation=%2;units=%3;margins=%4,%5,%6,%7")
                       .arg(int(size.id()))
                       .arg(int(layout.orientation()))
                       .arg(int(layout.units()))
                       .arg(number(m.left()), number(m.top()), number(m.right()), number(m.bottom()));
    if (size.id() == QPageSize::Custom) {
        const QSizeF paper = size.definitionSize();
        text += QStringLiteral(";paper=%1,%2;paperUnits=%3")
                    .arg(number(paper.width()), number(paper.height()))
                    .arg(int(size.definitionUnits()));
    }
    return text;
}

std::optional<QPageLayout> fromText(const QString &text)
{
    const QHash<QString, QString> fields = fieldsOf(text);
    const auto id = intField(fields, QStringLiteral("pageSize"), 0, int(QPageSize::LastPageSize));
    const auto orientation = intField(fields, QStringLiteral("orientation"), 0, 1);
    const auto units = intField(fields, QStringLiteral("units"), 0, int(QPageLayout::Cicero));
    const auto margins = numbersField(fields, QStringLiteral("margins"), 4);
    if (!id || !orientation || !units || !margins)
        return std::nullopt;
    QPageSize size;
    if (*id == int(QPageSize::Custom)) {
        const auto paper = numbersField(fields, QStringLiteral("paper"), 2);
        const auto paperUnits = intField(fields, QStringLiteral("paperUnits"), 0, int(QPageSize::Cicero));
        if (!paper || !paperUnits || paper->at(0) <= 0 || paper->at(1) <= 0)
            return std::nullopt;
        size = QPageSize(QSizeF(paper->at(0), paper->at(1)), QPageSize::Unit(*paperUnits), QString(),
                         QPageSize::ExactMatch);
    } else {
        size = QPageSize(QPageSize::PageSizeId(*id));
    }
    if (!usablePaper(size))
        return std::nullopt;
    const QMarginsF m(margins->at(0), margins->at(1), margins->at(2), margins->at(3));
    QPageLayout layout(size, QPageLayout::Orientation(*orientation), m, QPageLayout::Unit(*units));
    // The constructor clamps margins to the paper: a text whose margins it
    // changed, or that leave too little to print on, is no set-up.
    if (!layout.isValid() || layout.margins() != m || !marginsInBounds(layout))
        return std::nullopt;
    return layout;
}

int execPageDialog(QDialog &dialog, QPrinter &printer)
{
    const QPageLayout before = printer.pageLayout();
    const bool ownPaper = before.pageSize().id() == QPageSize::Custom;
    // A page set-up dialog has its controls now; a print dialog brings them
    // in a dialog of its own.
    const bool ownControls = ownPaper && showInDialog(dialog, before);
    std::optional<ChildDialogWatch> watch;
    if (ownPaper)
        watch.emplace(dialog, before);
    const int result = dialog.exec();
    if (result != QDialog::Accepted)
        return result;
    // Confirmed without its page set-up ever shown, the print dialog gave the
    // printer the first paper of its list: the user chose no other.
    if (ownPaper && !ownControls && !watch->pageSetUpShown())
        printer.setPageLayout(before);
    const QPageLayout chosen = printer.pageLayout();
    if (chosen.isValid() && !marginsInBounds(chosen))
        printer.setPageLayout(bounded(chosen));
    return result;
}

} // namespace printersettings
