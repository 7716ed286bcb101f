/*
 * Builds a read-only dialog that lists the lines of one voucher at a time. The constructor looks
 * the vouchers up, fills the combo with their numbers and points the grid at m_lines, the data set
 * that every later step works on. Choosing another entry in the combo reloads m_lines, and closing
 * the dialog clears it. The outcome of the look-up is kept in m_opened, which the factory checks,
 * so a failed look-up ends in a null form and nothing is executed.
 */
#include "foundation/windows/voucher_viewer_window.h"

#include "foundation/db/data_set_model.h"
#include "foundation/display/voucher_viewer.h"
#include "foundation/windows/data_grid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace foundation {
namespace {

/// The shown fields of a voucher line: caption, width in characters and number format.
struct LineColumn
{
    // Matched without regard to case against the field names of the opened lines; a field that is
    // not in this table is hidden.
    const char* field;
    const char* caption;
    int width;
    // A non-empty format also turns the field into a number with two decimals in setupColumns; an
    // empty one leaves the field's kind as the model reported it.
    const char* format;
};

constexpr LineColumn kLineColumns[] = {
    {"ZY", "摘要", 50, ""},          {"KMBM", "科目编码", 0, ""},     {"KMQC", "科目全称", 50, ""},
    {"JFJE", "借方金额", 0, "0.00"}, {"DFJE", "贷方金额", 0, "0.00"},
};

} // namespace

std::unique_ptr<TFormCX_JZPZ> TFormCX_JZPZ::CreateForVoucherNo(const QString& voucherNo, QWidget* parent)
{
    // The constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<TFormCX_JZPZ> form(new TFormCX_JZPZ(voucherNo, parent));
    if (!form->m_opened)
        form.reset();
    return form;
}

TFormCX_JZPZ::TFormCX_JZPZ(const QString& voucherNo, QWidget* parent)
    : QDialog(parent), m_vouchers(new QComboBox(this)), m_grid(new DataGrid(this))
{
    setWindowTitle(QStringLiteral("调阅记帐凭证"));
    m_vouchers->setObjectName(QStringLiteral("ComboBox1"));
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("凭证编号："), this));
    top->addWidget(m_vouchers);
    top->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    resize(760, 360);

    // Opens m_lines along with returning the voucher numbers, so it has to run before the grid and
    // its columns are set up from m_lines.
    const Result<QStringList> vouchers = openVoucherLookUp(voucherNo, m_lines);
    m_opened = vouchers.ok();
    m_vouchers->addItems(vouchers.valueOr(QStringList()));
    m_grid->setDataSet(&m_lines);
    setupColumns();
    // Connected after addItems, because filling an empty combo already changes its current index
    // and would load the first voucher's lines a second time.
    connect(m_vouchers, &QComboBox::currentIndexChanged, this, &TFormCX_JZPZ::voucherChosen);
}

TFormCX_JZPZ::~TFormCX_JZPZ()
{
    // The grid's model reads the lines, which go before the child widgets would.
    delete m_grid;
}

// Walks the fields the query returned, hides each one and shows again those found in kLineColumns,
// so a column added to the query stays hidden until it is listed there.
void TFormCX_JZPZ::setupColumns()
{
    DataSetModel* fields = m_grid->dataModel();
    fields->setReadOnly(true);
    for (const QString& field : m_lines.fieldNames()) {
        FieldInfo info = fields->fieldInfo(field);
        info.visible = false;
        for (const LineColumn& column : kLineColumns) {
            if (field.compare(QLatin1String(column.field), Qt::CaseInsensitive) != 0)
                continue;
            info.visible = true;
            info.caption = QString::fromUtf8(column.caption);
            info.displayWidth = column.width;
            info.displayFormat = QString::fromLatin1(column.format);
            if (!info.displayFormat.isEmpty()) {
                info.kind = FieldKind::Number;
                info.decimals = 2;
            }
        }
        fields->setFieldInfo(field, info);
    }
    m_grid->setFooter(QStringLiteral("ZY"), QStringLiteral("合  计"), QStringLiteral("JFJE,DFJE"));
}

void TFormCX_JZPZ::voucherChosen()
{
    openVoucherLines(m_lines, m_vouchers->currentText());
}

void TFormCX_JZPZ::done(int result)
{
    m_lines.clear();
    QDialog::done(result);
}

void showVoucherViewer(const QString& voucherNo, QWidget* parent)
{
    const std::unique_ptr<TFormCX_JZPZ> form = TFormCX_JZPZ::CreateForVoucherNo(voucherNo, parent);
    if (form)
        form->exec();
}

} // namespace foundation
