/*
 * Lets a manager change the prices and discounts of a saved sale's lines and sign for them.
 * `CreateForDocument` loads the sale into `m_discount` first, then `setUpLines` fills the signer
 * box and the grid from it. Typed cells travel from the grid's delegate through `setCellText` to
 * `m_discount`, and the footer is refreshed when a value is taken. `BitBtn1Click` hands over the
 * password, and only a signed outcome accepts the dialog and yields a result.
 */
#include "members_counter/windows/counter_dialogs/signed_discount_window.h"

#include "foundation/db/data_set_model.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/form_helpers.h"
#include "foundation/windows/grid_setup_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace members_counter {
namespace {

// Passed both to `ApplyGridStyle` and to `ShowColumnSetup`; the two calls must use the same name
// to mean the same grid.
const QString kGridName = QStringLiteral("XS_QDYH");

// How one field of the lines is shown: its caption and its display width. A field without an entry
// stays hidden.
struct LineColumn
{
    const char* field;
    const char* caption;
    int width;
};

// Looked up by field name without regard to case. The order here does not arrange the columns,
// because `setUpLines` walks the fields of the data set and searches this table for each.
constexpr LineColumn kLineColumns[] = {
    {"XH", "序号", 4}, {"SPBM", "商品编码", 14}, {"SPMC", "商品名称", 20}, {"JLDW", "单位", 4},
    {"SL", "数量", 8}, {"YJ", "原价", 8},        {"YJ_HS", "含税原价", 8}, {"ZK", "折扣(%)", 6},
    {"DJ", "单价", 8}, {"DJ_HS", "含税单价", 8}, {"JE", "金额", 10},       {"RT", "税率(%)", 6},
    {"SE", "税额", 8}, {"HJ", "价税合计", 10},
};

/// Typed cells go to the window, which checks them and recomputes the line, instead of into the set.
class DiscountCellEditor final : public QStyledItemDelegate
{
public:
    explicit DiscountCellEditor(TFormXS_QDYH* form) : QStyledItemDelegate(form), m_form(form) {}

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // The column number has to be turned into a field name, which `DataSetModel` can do. An
        // unmodified text is left alone: QLineEdit clears that flag on `setText`, so merely
        // opening and leaving a cell recomputes nothing.
        const auto* fields = qobject_cast<const foundation::DataSetModel*>(model);
        auto* text = qobject_cast<QLineEdit*>(editor);
        if (!fields || !text || !text->isModified())
            return;
        m_form->setCellText(index.row(), fields->fieldName(index.column()), text->text());
    }

private:
    TFormXS_QDYH* m_form;
};

} // namespace

std::optional<SignedDiscountResult> TFormXS_QDYH::SignDiscount(QWidget* owner, const QString& number)
{
    const std::unique_ptr<TFormXS_QDYH> form = CreateForDocument(owner, number);
    if (!form || form->exec() != QDialog::Accepted)
        return std::nullopt;
    // Taken while `form` is still alive; the optional holds its own value after the window is
    // gone.
    return form->discount().result();
}

std::unique_ptr<TFormXS_QDYH> TFormXS_QDYH::CreateForDocument(QWidget* owner, const QString& number)
{
    std::unique_ptr<TFormXS_QDYH> form(new TFormXS_QDYH(owner));
    // The sale must be loaded before `setUpLines`, which reads the employees and the lines out of
    // `m_discount`. On failure the half-built form is destroyed on return.
    if (!form->m_discount.CreateForDocument(number))
        return nullptr;
    form->setUpLines();
    return form;
}

// Builds the controls only. They stay without data until `setUpLines` runs, so the form is to be
// made through `CreateForDocument`.
TFormXS_QDYH::TFormXS_QDYH(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormXS_QDYH"));
    setWindowTitle(QStringLiteral("店长签单优惠"));
    DBGridEh1 = new foundation::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // A Qt view does not own its delegate; the form does, as the delegate's parent.
    DBGridEh1->setItemDelegate(new DiscountCellEditor(this));
    DBLookupComboboxEh_QDR = new QComboBox(this);
    DBLookupComboboxEh_QDR->setObjectName(QStringLiteral("DBLookupComboboxEh_QDR"));
    Label_QDRMC = new QLabel(this);
    Label_QDRMC->setObjectName(QStringLiteral("Label_QDRMC"));
    Edit_MM = new QLineEdit(this);
    Edit_MM->setObjectName(QStringLiteral("Edit_MM"));
    Edit_MM->setEchoMode(QLineEdit::Password);
    BitBtn1 = new QPushButton(QStringLiteral("确认"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // Buttons in a QDialog are auto-default, and Enter would press one. Here Enter is meant to
    // move between the controls, see `keyPressEvent`.
    BitBtn1->setAutoDefault(false);
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    tbSZBL = new QToolButton(this);
    tbSZBL->setObjectName(QStringLiteral("tbSZBL"));
    tbSZBL->setText(QStringLiteral("表栏"));

    auto* signer = new QHBoxLayout;
    signer->addWidget(tbSZBL);
    signer->addStretch(1);
    signer->addWidget(new QLabel(QStringLiteral("签单人(F1)："), this));
    signer->addWidget(DBLookupComboboxEh_QDR);
    signer->addWidget(Label_QDRMC);
    signer->addWidget(new QLabel(QStringLiteral("密码："), this));
    signer->addWidget(Edit_MM);
    signer->addWidget(BitBtn1);
    signer->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(signer);
    resize(960, 480);

    connect(BitBtn1, &QPushButton::clicked, this, &TFormXS_QDYH::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormXS_QDYH::BitBtn2Click);
    connect(tbSZBL, &QToolButton::clicked, this, &TFormXS_QDYH::tbSZBLClick);
}

TFormXS_QDYH::~TFormXS_QDYH()
{
    // The grid's model reads the lines, which go before the child widgets would.
    delete DBGridEh1;
}

void TFormXS_QDYH::setUpLines()
{
    foundation::DataSet& employees = m_discount.employees();
    // The empty first entry stands for no signer: it carries no data, so the handler passes on an
    // empty code.
    DBLookupComboboxEh_QDR->addItem(QString());
    for (int row = 0; row < employees.rowCount(); ++row) {
        const QString code = employees.value(row, QStringLiteral("BM")).toString();
        DBLookupComboboxEh_QDR->addItem(code + u' ' + employees.value(row, QStringLiteral("MC")).toString(), code);
    }
    // Connected after filling, because the first `addItem` makes entry 0 current and would already
    // run the handler.
    connect(DBLookupComboboxEh_QDR, &QComboBox::currentIndexChanged, this,
            &TFormXS_QDYH::DBLookupComboboxEh_QDRKeyValueChanged);

    foundation::DataSet& lines = m_discount.lines();
    DBGridEh1->setDataSet(&lines);
    foundation::DataSetModel* fields = DBGridEh1->dataModel();
    const int quantityDecimals = foundation::dm().context().quantityDecimals;
    for (const QString& field : lines.fieldNames()) {
        foundation::FieldInfo info = fields->fieldInfo(field);
        // Each field starts hidden, and only a match in `kLineColumns` shows it. Whether it can be
        // typed in is decided separately by `SignedDiscount::isEditableField`.
        info.visible = false;
        info.readOnly = !SignedDiscount::isEditableField(field);
        for (const LineColumn& column : kLineColumns) {
            if (field.compare(QLatin1String(column.field), Qt::CaseInsensitive) != 0)
                continue;
            info.visible = true;
            info.caption = QString::fromUtf8(column.caption);
            info.displayWidth = column.width;
        }
        // Quantities follow the configured number of decimals, while the amounts JE, SE and HJ
        // have a fixed two.
        if (field.compare(u"SL", Qt::CaseInsensitive) == 0) {
            info.kind = foundation::FieldKind::Number;
            info.displayFormat = foundation::numberFormat(quantityDecimals);
        } else if (QStringList{QStringLiteral("JE"), QStringLiteral("SE"), QStringLiteral("HJ")}.contains(
                       field.toUpper())) {
            info.kind = foundation::FieldKind::Number;
            info.displayFormat = foundation::numberFormat(2);
        }
        fields->setFieldInfo(field, info);
    }
    foundation::ApplyGridStyle(DBGridEh1, kGridName);
    // Blue titles mark the columns that can be typed in.
    for (int column = 0; column < fields->columnCount(); ++column)
        if (SignedDiscount::isEditableField(DBGridEh1->fieldName(column)))
            DBGridEh1->setTitleColor(column, Qt::blue);
    DBGridEh1->setFooter(QStringLiteral("SPMC"), QStringLiteral("合计"), QStringLiteral("SL,JE,SE,HJ"));
    const int discountColumn = DBGridEh1->columnOfField(QStringLiteral("ZK"));
    // The cursor starts in the discount column of the first line. If `columnOfField` answers with
    // a negative number, `max` falls back to column 0.
    DBGridEh1->setCurrentRow(0, std::max(0, discountColumn));
    DBGridEh1->setFocus();
}

void TFormXS_QDYH::setCellText(int row, const QString& field, const QString& text)
{
    // The footer sums are refreshed only when `m_discount` reports that it took the text.
    if (m_discount.setLineText(row, field, text))
        Calculate();
}

void TFormXS_QDYH::Calculate()
{
    DBGridEh1->refreshFooter();
}

void TFormXS_QDYH::DBLookupComboboxEh_QDRKeyValueChanged()
{
    // The model is told first, since `signerName` is read back from it for the label.
    m_discount.DBLookupComboboxEh_QDRKeyValueChanged(DBLookupComboboxEh_QDR->currentData().toString());
    Label_QDRMC->setText(m_discount.signerName());
}

void TFormXS_QDYH::BitBtn1Click()
{
    // A cell still being edited belongs to what is signed.
    DBGridEh1->postEdit();
    switch (m_discount.BitBtn1Click(Edit_MM->text())) {
    case SignedDiscount::Outcome::Signed:
        accept();
        return;
    case SignedDiscount::Outcome::NoSigner:
        DBLookupComboboxEh_QDR->setFocus();
        return;
    case SignedDiscount::Outcome::WrongPassword:
        Edit_MM->setFocus();
        Edit_MM->selectAll();
        return;
    // Neither outcome moves the focus; the window stays open with the typed lines and password in
    // place.
    case SignedDiscount::Outcome::NoRight:
    case SignedDiscount::Outcome::Failed:
        return;
    }
}

void TFormXS_QDYH::BitBtn2Click()
{
    reject();
}

void TFormXS_QDYH::tbSZBLClick()
{
    foundation::ShowColumnSetup(DBGridEh1, kGridName);
}

void TFormXS_QDYH::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        DBLookupComboboxEh_QDR->setFocus();
        return;
    }
    int key = event->key();
    // Once the helper reports the key as used, QDialog must not see it as well.
    if (foundation::EnterToNextControl(this, focusWidget(), key, 0))
        return;
    QDialog::keyPressEvent(event);
}

} // namespace members_counter
