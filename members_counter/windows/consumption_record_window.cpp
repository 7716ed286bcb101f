/*
 * Shows what one customer or member has bought, paid and earned, as a modal dialog opened through
 * a service in the window registry. The constructor loads the record and its summary, then an
 * initial set of lines, and binds both sets to grids only if both loads succeed;
 * `CreateForPartner` turns a failure into a null pointer. From then on a change of the current row
 * in the upper grid refills the lower grid's set in place. Both grids and the red-drawing delegate
 * refer to sets owned by the window, so they must be gone before those sets are.
 */
#include "members_counter/windows/consumption_record_window.h"

#include "foundation/db/data_set_model.h"
#include "foundation/session/data_module.h"
#include "foundation/session/operator_context.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/data_grid.h"
#include "purchasing_sales/windows/consumption_record_hook.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace members_counter {

namespace {

// One visible grid column; `width` ends up as the field's display width.
struct Column
{
    const char* field;
    const char* caption;
    int width;
};

// The table decides which fields show and how, not their order: `setUpColumns` walks the set's own
// fields and merely looks them up here. A field missing from the table is hidden.
constexpr Column kRecordColumns[] = {
    {"RQ", "单据日期", 10},
    {"LX", "单据类型", 10},
    {"ID", "单据编号", 16},
    {"ZSL", "消费情况|总数量", 8},
    {"YJS", "消费情况|应结算", 10},
    {"EJS", "消费情况|已结算", 10},
    {"WJS", "消费情况|未结算", 10},
    {"BCJF", "积分情况|本次积分", 8},
    {"DXJF", "积分情况|兑现积分", 8},
    {"CZJE", "充值情况|充值金额", 10},
    {"CZXF", "充值情况|消费金额", 10},
    {"CKMC", "仓库(门店)", 20},
    {"JBRMC", "经办人", 10},
    {"BZ", "备注", 50},
};

// `SX01` and `SX02` have empty captions on purpose: `setUpColumns` then keeps the caption the
// model already holds for them.
constexpr Column kLineColumns[] = {
    {"XH", "序号", 4},   {"SPBM", "商品编码", 14}, {"SPMC", "商品名称", 20}, {"SX01", "", 8},      {"SX02", "", 8},
    {"JLDW", "单位", 4}, {"SL", "数量", 8},        {"YJ", "原价", 8},        {"ZK", "折扣(%)", 6}, {"DJ", "单价", 8},
    {"JE", "金额", 10},  {"SE", "税额", 8},        {"HJ", "价税合计", 10},
};

/// Documents not settled in full are drawn in red; the total row never.
class UnsettledInRed : public QStyledItemDelegate
{
public:
    UnsettledInRed(const foundation::DataSet& record, QObject* parent) : QStyledItemDelegate(parent), m_record(record)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base call fills the option from the model, palette included, so the red has to be
        // set after it or it could be overwritten.
        QStyledItemDelegate::initStyleOption(option, index);
        const int row = index.row();
        // A null `SORT` marks the total row, which keeps its normal colour even when its `WJS` is
        // not zero. The range check covers an index that no longer matches the set.
        if (row < 0 || row >= m_record.rowCount() || m_record.value(row, QStringLiteral("SORT")).isNull())
            return;
        // The tolerance absorbs rounding in sums of doubles: 0.1 + 0.2 - 0.3 leaves about 5.6e-17
        // and counts as settled. The absolute value makes a negative rest, such as -20, red as
        // well.
        if (std::abs(m_record.value(row, QStringLiteral("WJS")).toDouble()) > 1e-9)
            option->palette.setColor(QPalette::Text, Qt::red);
    }

private:
    const foundation::DataSet& m_record;
};

// Gives every field of `set` its visibility, caption, width and format. The grid must already be
// bound to the set, because its model is taken from the grid, and the set must be loaded, because
// its field names drive the loop.
void setUpColumns(foundation::DataGrid* grid, const foundation::DataSet& set, const Column* begin, const Column* end)
{
    foundation::DataSetModel* fields = grid->dataModel();
    fields->setReadOnly(true);
    for (const QString& field : set.fieldNames()) {
        foundation::FieldInfo info = fields->fieldInfo(field);
        info.visible = false;
        for (const Column* column = begin; column != end; ++column) {
            if (field.compare(QLatin1String(column->field), Qt::CaseInsensitive) != 0)
                continue;
            info.visible = true;
            if (*column->caption)
                info.caption = QString::fromUtf8(column->caption);
            info.displayWidth = column->width;
        }
        if (field.compare(u"RQ", Qt::CaseInsensitive) == 0) {
            info.kind = foundation::FieldKind::Date;
            // Fields are sorted into kinds by exclusion: `RQ` is a date, the names listed below
            // keep their kind, and whatever remains becomes a number with two decimals, so a
            // quantity of 3 reads 3.00. A new text column therefore has to be added to that list
            // too, in capitals, since the field name is upper-cased before the lookup.
            info.displayFormat = QStringLiteral("YYYY-MM-DD");
        } else if (!QStringList{QStringLiteral("LX"), QStringLiteral("ID"), QStringLiteral("CKMC"),
                                QStringLiteral("JBRMC"), QStringLiteral("BZ"), QStringLiteral("SPBM"),
                                QStringLiteral("SPMC"), QStringLiteral("SX01"), QStringLiteral("SX02"),
                                QStringLiteral("JLDW"), QStringLiteral("XH"), QStringLiteral("SORT")}
                        .contains(field.toUpper())) {
            info.kind = foundation::FieldKind::Number;
            info.decimals = 2;
            info.displayFormat = QStringLiteral("0.00");
        }
        fields->setFieldInfo(field, info);
    }
    foundation::ApplyGridStyle(grid);
}

} // namespace

std::unique_ptr<TFormCX_XFJL> TFormCX_XFJL::CreateForPartner(QWidget* owner, const QString& partnerCode)
{
    // Plain `new` is used because the constructor is private and `std::make_unique` could not
    // reach it.
    std::unique_ptr<TFormCX_XFJL> form(new TFormCX_XFJL(owner, partnerCode));
    if (!form->m_opened)
        form.reset();
    return form;
}

TFormCX_XFJL::TFormCX_XFJL(QWidget* owner, const QString& partnerCode) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormCX_XFJL"));
    setWindowTitle(QStringLiteral("客户消费记录"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo2 = new QPlainTextEdit(this);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    for (QPlainTextEdit* memo : {Memo1, Memo2}) {
        memo->setReadOnly(true);
        // Room for four lines of text plus 8 pixels: with a line spacing of 15 the memo is at most
        // 68 pixels high.
        memo->setMaximumHeight(memo->fontMetrics().lineSpacing() * 4 + 8);
    }
    DBGridEh1 = new foundation::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh2 = new foundation::DataGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    for (foundation::DataGrid* grid : {DBGridEh1, DBGridEh2}) {
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    auto* memos = new QWidget(this);
    auto* memoRow = new QHBoxLayout(memos);
    memoRow->setContentsMargins(0, 0, 0, 0);
    memoRow->addWidget(Memo1);
    memoRow->addWidget(Memo2);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(DBGridEh1);
    splitter->addWidget(DBGridEh2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(memos);
    layout->addWidget(splitter, 1);
    resize(900, 560);

    foundation::Database& db = foundation::dm().accountSet();
    // The second load runs only if the first succeeded. Row -1 stands for no document; the call is
    // there so that `m_lines` is loaded before its grid is bound and its columns are set up.
    m_opened =
        LoadConsumptionRecord(db, partnerCode, foundation::dm().context().workingDateOrToday(), m_record, m_summary) &&
        LoadConsumptionLines(db, m_record, -1, m_lines);
    if (!m_opened)
        return;
    Label1->setText(m_summary.spend);
    Memo1->setPlainText(m_summary.points);
    Memo2->setPlainText(m_summary.storedValue);
    DBGridEh1->setDataSet(&m_record);
    setUpColumns(DBGridEh1, m_record, std::begin(kRecordColumns), std::end(kRecordColumns));
    // A view does not take ownership of its delegate, so the grid is made its parent. It is then
    // destroyed along with the grid, while `m_record` still exists.
    DBGridEh1->setItemDelegate(new UnsettledInRed(m_record, DBGridEh1));
    DBGridEh2->setDataSet(&m_lines);
    setUpColumns(DBGridEh2, m_lines, std::begin(kLineColumns), std::end(kLineColumns));
    // Must come after `setDataSet`: giving a view a model gives it a new selection model, and a
    // connection to an earlier one would miss the changes.
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { showLinesOf(current.row()); });
    DBGridEh1->setCurrentRow(0);
    // Called explicitly because `setCurrentRow(0)` emits nothing if row 0 is already current, and
    // the lower grid would then stay without the first document's lines.
    showLinesOf(0);
}

TFormCX_XFJL::~TFormCX_XFJL()
{
    // The grids' models read the lists, which go before the child widgets would.
    delete DBGridEh1;
    delete DBGridEh2;
}

void TFormCX_XFJL::showLinesOf(int row)
{
    // Reloads into the set the lower grid is already bound to, so no column setup is repeated.
    // When no row is current, the invalid index gives -1, the same value the constructor uses for
    // its first load.
    LoadConsumptionLines(foundation::dm().accountSet(), m_record, row, m_lines);
}

void registerConsumptionRecord()
{
    foundation::windowRegistry().registerService(
        std::make_shared<purchasing_sales::ConsumptionRecordDialog>([](const QString& partnerCode, QWidget* parent) {
            // `exec` blocks until the dialog is closed, and the pointer frees it right afterwards,
            // so it does not linger as a child of `parent`. A null form means the record could not
            // be loaded, and nothing is opened.
            const std::unique_ptr<TFormCX_XFJL> form = TFormCX_XFJL::CreateForPartner(parent, partnerCode);
            if (form)
                form->exec();
        }));
}

} // namespace members_counter
