/*
 * Edits new product prices beside the old ones, for a warehouse and a range of dates. The price
 * columns come from the model's list, and the layout derives an old and a new grid column from
 * each. Lines can be typed, added by category with BitBtn1 or changed together with BitBtn2.
 * Header edits go to the model at once unless a document is being shown, and commitOwnEdits writes
 * the dates once more. The old prices take over the number format of the new ones when the grid
 * first has its columns.
 */
#include "inventory/windows/price_adjustment_window.h"

#include "documents/windows/panel_widgets.h"
#include "foundation/db/data_set_model.h"
#include "foundation/print/print_values.h"
#include "foundation/windows/data_grid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace inventory {
namespace {

using documents::LineColumnCaption;
using documents::MasterField;

constexpr int kEditTag = 9;
const QString kOld = QStringLiteral("_OLD");

/// The captions of the price columns over their "旧" and "新" columns, in the order of the columns.
const QStringList& priceCaptions()
{
    // adjustmentLayout reads these by the index of the price column, so the order must match
    // priceColumns() and there must be at least as many captions as columns. A change to that list
    // needs the same change here.
    static const QStringList captions = {
        QStringLiteral("批发价"), QStringLiteral("零售价"), QStringLiteral("会员价"), QStringLiteral("售价一"),
        QStringLiteral("售价二"), QStringLiteral("售价三"), QStringLiteral("售价四"), QStringLiteral("售价五"),
    };
    return captions;
}

documents::ProductWindowLayout adjustmentLayout()
{
    documents::ProductWindowLayout layout;
    layout.customFields = false;
    // Nothing of an adjustment is booked, and it has no amounts to sum or print.
    layout.voucherButton = false;
    layout.summedColumns.clear();
    layout.printAmountField.clear();
    layout.shownColumns = QStringLiteral("XH,SPBM,SPMC,SX01,SX02,SX03,JLDW,JJ");
    layout.editableColumns = QStringLiteral("SPBM");
    layout.columns << LineColumnCaption{QStringLiteral("JJ"), QStringLiteral("最近一次进货价"), 14};
    const QStringList& columns = PriceAdjustmentModel::priceColumns();
    // A price column named PFJ gives the grid columns PFJ_OLD and PFJ, in that order. Only PFJ
    // joins the editable ones, so the old price stays read-only; both join the shown ones if the
    // column is among the first three.
    for (int i = 0; i < columns.size(); ++i) {
        const QString& column = columns.at(i);
        // The two levels of a caption, one above the other.
        layout.columns << LineColumnCaption{column + kOld, priceCaptions().at(i) + QStringLiteral("\n旧"), 9}
                       << LineColumnCaption{column, priceCaptions().at(i) + QStringLiteral("\n新"), 9};
        layout.editableColumns += u',' + column;
        // The sale prices one to five wait for the operator's column set-up.
        if (i < 3)
            layout.shownColumns += u',' + column + kOld + u',' + column;
    }
    return layout;
}

QDateEdit* datePicker(const char* name, QWidget* parent)
{
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(QLatin1String(name));
    picker->setProperty("tag", kEditTag);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return picker;
}

using documents::panel::pushButton;

} // namespace

TFormKC_TJD::TFormKC_TJD(QWidget* parent)
    : documents::ProductDocumentWindow(new PriceAdjustmentModel, adjustmentLayout(), parent),
      m_adjustment(static_cast<PriceAdjustmentModel*>(&model()))
{
    setObjectName(QStringLiteral("FormKC_TJD"));
    DateTimePicker1 = datePicker("DateTimePicker1", this);
    DateTimePicker2 = datePicker("DateTimePicker2", this);
    // The container makes both dates a single entry in the field list. Its layout takes the two
    // pickers over from the window, so they become children of the container.
    auto* validity = new QWidget(this);
    auto* validityRow = new QHBoxLayout(validity);
    validityRow->setContentsMargins(0, 0, 0, 0);
    validityRow->setSpacing(2);
    validityRow->addWidget(DateTimePicker1, 1);
    validityRow->addWidget(new QLabel(QStringLiteral("至"), validity));
    validityRow->addWidget(DateTimePicker2, 1);
    validityRow->addStretch(1);

    // The validity takes the row of the partner, which the adjustment does not have.
    masterFields() = {{QStringLiteral("单号："), Edit_ID},
                      {QStringLiteral("日期："), DateTimePicker_RQ},
                      {QStringLiteral("仓库："), DBLookupComboboxEh_CK},
                      {QStringLiteral("生效日期："), validity, 2},
                      {QStringLiteral("经办人："), DBLookupComboboxEh_JBR},
                      {QStringLiteral("制单人："), DBEdit_ZDR},
                      {QStringLiteral("审核人："), DBEdit_SHR},
                      {QStringLiteral("摘  要："), DBEdit_ZY},
                      {QStringLiteral("备注："), DBMemo_BZ, 3}};

    DBLookupComboboxEh_LB = makeLookUpBox("DBLookupComboboxEh_LB", this);
    BitBtn1 = pushButton("BitBtn1", QStringLiteral("提取[&T]"), this);
    addGridButton(DBLookupComboboxEh_LB);
    addGridButton(BitBtn1);
    ComboBox_ZK = new QComboBox(this);
    ComboBox_ZK->setObjectName(QStringLiteral("ComboBox_ZK"));
    Edit_ZK = new QLineEdit(this);
    Edit_ZK->setObjectName(QStringLiteral("Edit_ZK"));
    // The width follows the font: with digits 7 pixels wide, the box is at most 56 pixels wide.
    Edit_ZK->setMaximumWidth(Edit_ZK->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 8);
    BitBtn2 = pushButton("BitBtn2", QStringLiteral("执行[&R]"), this);
    addOption(ComboBox_ZK);
    addOption(Edit_ZK);
    addOption(BitBtn2);

    // The document's warehouse box leaves the operator's default warehouse alone.
    disconnect(DBLookupComboboxEh_CK, &QComboBox::currentIndexChanged, this, nullptr);
    // The disconnect above removes every connection of this signal to this window, so it has to
    // come first. In the opposite order it would remove this connection too.
    connect(DBLookupComboboxEh_CK, &QComboBox::currentIndexChanged, this,
            &TFormKC_TJD::DBLookupComboboxEh_CKKeyValueChanged);
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        if (!showing())
            m_adjustment->setValidFrom(date);
    });
    connect(DateTimePicker2, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        if (!showing())
            m_adjustment->setValidTo(date);
    });
    connect(BitBtn1, &QPushButton::clicked, this, &TFormKC_TJD::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormKC_TJD::BitBtn2Click);

    // The boxes and pickers have to exist by now, because afterFormCreate and afterShowMaster use
    // them.
    initialise();
}

void TFormKC_TJD::afterFormCreate()
{
    fillLookUpBox(DBLookupComboboxEh_LB, m_adjustment->categories(), false);
    // The code can only be selected once the box is filled. Until the user chooses another
    // category, this is the code that BitBtn1Click passes on.
    selectCode(DBLookupComboboxEh_LB, QStringLiteral("%"));
    ComboBox_ZK->addItems(PriceAdjustmentModel::bulkFillItems());
    // In a box that is not editable, setCurrentText selects the matching item, so the items have
    // to be added before it.
    ComboBox_ZK->setCurrentText(PriceAdjustmentModel::defaultBulkFillItem());
}

void TFormKC_TJD::afterShowMaster()
{
    // A date picker has no empty state, so where the document has no date it keeps the one it
    // showed before.
    if (m_adjustment->validFrom().isValid())
        DateTimePicker1->setDate(m_adjustment->validFrom());
    if (m_adjustment->validTo().isValid())
        DateTimePicker2->setDate(m_adjustment->validTo());
    formatOldPrices();
}

void TFormKC_TJD::formatOldPrices()
{
    // The work is done once. While the grid has no model or no PFJ_OLD column, the method returns
    // without setting the flag, so the next shown document tries again.
    foundation::DataSetModel* fields = DBGridEh1->dataModel();
    if (m_oldPricesFormatted || !fields || DBGridEh1->columnOfField(QStringLiteral("PFJ") + kOld) < 0)
        return;
    m_oldPricesFormatted = true;
    for (const QString& column : PriceAdjustmentModel::priceColumns()) {
        // The field's description is read, changed in its display format alone and written back,
        // so its other properties survive. An old price then shows as many decimals as the new one
        // beside it.
        foundation::FieldInfo old = fields->fieldInfo(column + kOld);
        old.displayFormat = fields->fieldInfo(column).displayFormat;
        fields->setFieldInfo(column + kOld, old);
    }
}

// The key counts as handled even when the document is closed or approved; the focus then stays
// where it is.
bool TFormKC_TJD::runOwnHotKey(int code)
{
    if (code != 184)
        return false;
    if (m_adjustment->isOpen() && !m_adjustment->isApproved())
        DateTimePicker1->setFocus();
    return true;
}

void TFormKC_TJD::commitOwnEdits()
{
    // Without this test, the dates left in the pickers would be written to a closed or approved
    // document.
    if (!m_adjustment->isOpen() || m_adjustment->isApproved())
        return;
    // A date accepted as it stood sent no dateChanged, so the model may not have it yet. Writing
    // both dates here makes the document match what the pickers show.
    m_adjustment->setValidFrom(DateTimePicker1->date());
    m_adjustment->setValidTo(DateTimePicker2->date());
}

void TFormKC_TJD::DBLookupComboboxEh_CKKeyValueChanged()
{
    // The box shows a text for each warehouse, but the model is given the item's data.
    if (!showing())
        m_adjustment->setAdjustmentWarehouse(DBLookupComboboxEh_CK->currentData().toString());
}

void TFormKC_TJD::BitBtn1Click()
{
    // The open cell is posted before lines are added, so its text belongs to the document by the
    // time the model works on it.
    DBGridEh1->postEdit();
    m_adjustment->addCategoryProducts(DBLookupComboboxEh_LB->currentData().toString());
}

void TFormKC_TJD::BitBtn2Click()
{
    // Posting first lets the bulk change work on the value just typed and not on the one before
    // it. The content of Edit_ZK is passed on as text, without conversion here.
    DBGridEh1->postEdit();
    m_adjustment->bulkFill(Edit_ZK->text(), ComboBox_ZK->currentText());
}

std::optional<QString> TFormKC_TJD::printValue(const QString& variable, int row)
{
    const QString value = m_adjustment->frReport1GetValue(variable, row);
    // The model marks a variable it does not know with a special string, which becomes an empty
    // optional here. An empty string is different: it is a real value and is returned.
    if (value == foundation::kUnknownPrintVariable)
        return std::nullopt;
    return value;
}

} // namespace inventory
