/*
 * Edits opening balances whose lines each name a partner, an item kind and amounts. Cell text
 * arrives in setCellText, which sorts it by field, converts it where needed and writes it to the
 * model; the kind list sends its choice the same way. A partner can also be picked, from the
 * cell's button or by hot key 401, through one shared method. The kind editor is made in the
 * constructor but attached only when afterShowMaster finds its column in the grid.
 */
#include "inventory/windows/opening_partner_balances_window.h"

#include "foundation/db/data_set.h"
#include "foundation/windows/data_grid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>

namespace inventory {
namespace {

using documents::LineColumnCaption;

const QString kPartner = QStringLiteral("DWBM");
const QString kItemKind = QStringLiteral("KXLX");
const QString kDueDate = QStringLiteral("JSQZ");

documents::ProductWindowLayout openingPartnerLayout()
{
    documents::ProductWindowLayout layout;
    layout.customFields = false;
    layout.barcodeBox = false;
    layout.voucherButton = false;
    // The member kinds are typed into the outstanding amount alone.
    layout.editableColumns = QStringLiteral("DWBM,KXLX,YJS,EJS,WJS,JSQZ,BZ");
    // DJLX, DJID, DJRQ and JBRMC have captions below but stand neither here nor among the editable
    // columns.
    layout.shownColumns = QStringLiteral("XH,DWBM,DWMC,KXLX,YJS,EJS,WJS,JSQZ,BZ");
    layout.summedColumns = QStringLiteral("WJS");
    layout.columns << LineColumnCaption{QStringLiteral("XH"), QStringLiteral("序号"), 4}
                   << LineColumnCaption{QStringLiteral("DJLX"), QStringLiteral("单据类型"), 14}
                   << LineColumnCaption{QStringLiteral("DJID"), QStringLiteral("单据编号"), 16}
                   << LineColumnCaption{QStringLiteral("DJRQ"), QStringLiteral("开单日期"), 10}
                   << LineColumnCaption{kPartner, QStringLiteral("往来单位|编码"), 12}
                   << LineColumnCaption{QStringLiteral("DWMC"), QStringLiteral("往来单位|名称"), 24}
                   << LineColumnCaption{kItemKind, QStringLiteral("款项类型"), 10}
                   << LineColumnCaption{QStringLiteral("YJS"), QStringLiteral("应结算金额"), 11}
                   << LineColumnCaption{QStringLiteral("EJS"), QStringLiteral("已结算金额"), 11}
                   << LineColumnCaption{QStringLiteral("WJS"), QStringLiteral("未结算金额"), 11}
                   << LineColumnCaption{kDueDate, QStringLiteral("结算期至"), 10}
                   << LineColumnCaption{QStringLiteral("JBRMC"), QStringLiteral("经办人"), 8}
                   << LineColumnCaption{QStringLiteral("BZ"), QStringLiteral("备注"), 30};
    return layout;
}

/// The item kind's cell: a pick list of the kinds, handed to the window as typed text.
class ItemKindEditor final : public QStyledItemDelegate
{
public:
    // The window is the parent, so it owns the delegate, and m_window stays valid as long as the
    // delegate lives. The grid does not take ownership of a delegate set for a column.
    explicit ItemKindEditor(TFormQC_WLD* window) : QStyledItemDelegate(window), m_window(window) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QComboBox(parent);
        box->addItems(OpeningPartnerBalancesModel::itemKinds());
        // Each edit creates a new box, so each one has to be registered with the window again.
        m_window->watchKeys(box);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        // Adding the items selected the first kind. Setting the index explicitly gives a cell
        // without a kind an empty box, so closing it untouched writes nothing.
        box->setCurrentIndex(box->findText(index.data(Qt::DisplayRole).toString()));
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        const QString chosen = static_cast<QComboBox*>(editor)->currentText();
        // The choice goes to the window instead of the item model, so it passes through the same
        // branch as typed text. An unchanged choice is dropped and does not touch the line.
        if (chosen != index.data(Qt::DisplayRole).toString())
            m_window->setCellText(index.row(), kItemKind, chosen);
    }

private:
    TFormQC_WLD* m_window;
};

} // namespace

// The cast of model() holds because the base has just been given an OpeningPartnerBalancesModel.
// The base has to be constructed first, since m_balances is read back from it.
TFormQC_WLD::TFormQC_WLD(QWidget* parent)
    : OpeningDocumentWindow(new OpeningPartnerBalancesModel, openingPartnerLayout(), parent),
      m_balances(static_cast<OpeningPartnerBalancesModel*>(&model())), m_kindEditor(new ItemKindEditor(this))
{
    setObjectName(QStringLiteral("FormQC_WLD"));
    makeSummaryEditable();
    masterFields() = {{QStringLiteral("单号："), ComboBox1},      {QStringLiteral("日期："), DateTimePicker_RQ},
                      {QStringLiteral("制单人："), DBEdit_ZDR},   {QStringLiteral("审核人："), DBEdit_SHR},
                      {QStringLiteral("摘  要："), DBEdit_ZY, 2}, {QStringLiteral("备注："), DBMemo_BZ, 3}};
    setCellButton(kPartner, [this] { DBGridEh1Columns4EditButtonClick(); });

    noteLabel = new QLabel(
        QStringLiteral(
            "当[款项类型]为[累计消费]时,[应结算金额]、[已结算金额]及[结算期至]没有意义,[未结算金额]表示[累计消费]。\n"
            "当[款项类型]为[会员充值]时,[应结算金额]表示[累计充值]、[已结算金额]表示[累计消费],"
            "[未结算金额]表示[当前余额],[结算期至]没有意义。\n"
            "当[款项类型]为[会员积分]时,[应结算金额]表示[累计积分]、[已结算金额]表示[兑现积分],"
            "[未结算金额]表示[剩余积分],[结算期至]没有意义。"),
        this);
    noteLabel->setObjectName(QStringLiteral("noteLabel"));
    noteLabel->setWordWrap(true);
    addBelowGrid(noteLabel);

    // The lines are entered from the partner on: a new document and a refused line go to its cell.
    connect(
        m_balances, &documents::DocumentModel::focusRequested, this,
        [this](const QString& field) {
            // The queued connection runs this from the event loop, after the code that asked for
            // the focus has returned. Requests for other fields are ignored here.
            if (field == documents::kFocusGrid || field == kPartner)
                focusLineColumn(kPartner);
        },
        Qt::QueuedConnection);

    // Called here and not in the base constructor, because virtual calls made while the base is
    // being constructed would not reach this class's overrides.
    initialise();
}

void TFormQC_WLD::afterShowMaster()
{
    OpeningDocumentWindow::afterShowMaster();
    // The grid learns its columns with the first document it shows.
    const int column = DBGridEh1->columnOfField(kItemKind);
    // The column is -1 until the grid knows its fields, so the attachment is tried again at each
    // show. The comparison stops it from being repeated once it is done.
    if (column >= 0 && DBGridEh1->itemDelegateForColumn(column) != m_kindEditor)
        DBGridEh1->setItemDelegateForColumn(column, m_kindEditor);
}

// Field names are compared without regard to case. The partner code has its own model method,
// while the kind and the due date are set as plain line values; the remaining fields keep the base
// class's treatment.
void TFormQC_WLD::setCellText(int row, const QString& field, const QString& text)
{
    if (field.compare(kPartner, Qt::CaseInsensitive) == 0) {
        m_balances->SQL_MXDWBMSetText(row, text);
    } else if (field.compare(kItemKind, Qt::CaseInsensitive) == 0) {
        m_balances->setLineValue(row, kItemKind, text);
    } else if (field.compare(kDueDate, Qt::CaseInsensitive) == 0) {
        // A day as the grid shows it, or nothing; other text leaves the date as it was.
        const QString typed = text.trimmed();
        // "2024-02-29" is stored as that day at midnight and a blank cell as a null value.
        // "2024-02-30" and "2024-2-9" give an invalid day, so nothing is written.
        const QDate day = QDate::fromString(typed, QStringLiteral("yyyy-MM-dd"));
        if (typed.isEmpty() || day.isValid())
            m_balances->setLineValue(row, kDueDate,
                                     typed.isEmpty() ? QVariant() : QVariant(QDateTime(day, QTime(0, 0))));
    } else {
        OpeningDocumentWindow::setCellText(row, field, text);
    }
}

void TFormQC_WLD::DBGridEh1Columns4EditButtonClick()
{
    m_balances->pickPartner();
}

// Both keys count as handled even when the document is closed or approved and nothing happens;
// other codes are returned as not handled. The focus moves to the partner cell before the picker
// opens.
bool TFormQC_WLD::runOwnHotKey(int code)
{
    if (code != 361 && code != 401)
        return false;
    if (m_balances->isOpen() && !m_balances->isApproved()) {
        focusLineColumn(kPartner);
        if (code == 401)
            DBGridEh1Columns4EditButtonClick();
    }
    return true;
}

} // namespace inventory
