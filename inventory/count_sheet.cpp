/*
 * Keeps the counting list of one warehouse in memory and writes it to PDD_FB when saved. Rows come
 * from typed codes, the product picker, barcode scans or a file from a counting terminal, and all
 * four paths copy the product through fillRow. CreateForWarehouse has to succeed first: most
 * actions test whether the row set has fields and do nothing until it is open. The current row is
 * shared state that decides where the next product lands and which row a corrected quantity
 * applies to. Edits stay pending until save has committed them to the database.
 */
#include "inventory/count_sheet.h"

#include "foundation/core/prompter.h"
#include "foundation/db/catalogue.h"
#include "foundation/db/db_error.h"
#include "foundation/db/report_failure.h"
#include "foundation/exchange/excel_import.h"
#include "foundation/pickers/pickers.h"
#include "foundation/pickers/product_lookup.h"
#include "foundation/pickers/product_picker.h"
#include "foundation/session/data_module.h"
#include "foundation/session/operator_context.h"
#include "purchasing_sales/sales_pricing.h"

#include <algorithm>

using documents::LookUpMode;
using foundation::DataSet;
using foundation::DbError;
using foundation::prompter;

namespace inventory {

namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kQuantity = QStringLiteral("SPSL");
const QString kProduct = QStringLiteral("SPBM");

} // namespace

CountSheetModel::CountSheetModel(QObject* parent)
    : QObject(parent), m_hooks(std::make_unique<foundation::NumericInputHooks>(m_rows))
{
    // Numbering hangs on the signal instead of on appendRow, so rows appended straight to the data
    // set get their number as well.
    connect(&m_rows, &DataSet::appended, this, &CountSheetModel::onAppended);
}

CountSheetModel::~CountSheetModel() = default;

foundation::Database& CountSheetModel::db() const
{
    return foundation::dm().accountSet();
}

void CountSheetModel::warn(const QString& text) const
{
    prompter().message(kNotice, text, foundation::MessageIcon::Warning);
}

bool CountSheetModel::CreateForWarehouse(const QString& warehouse, const QString& warehouseName)
{
    m_warehouse = warehouse;
    m_caption = QStringLiteral("登记盘点准备表(仓库：") + warehouseName + QStringLiteral(")");
    const auto read = foundation::reportFailure(kNotice, [&] {
        // The row set receives only a raw pointer, while m_catalogue keeps ownership; the
        // catalogue must therefore live as long as the rows use it. It is set before the rows are
        // opened.
        m_catalogue = std::make_unique<foundation::Catalogue>(
            foundation::Catalogue::fromDatabase(db(), QStringLiteral("GG_TB_ZB"), QStringLiteral("GG_TB_MX")));
        m_rows.setCatalogue(m_catalogue.get());
        m_rows.setUpdateTable(QStringLiteral("PDD_FB"), {QStringLiteral("CKBM"), QStringLiteral("XH")});
        m_rows.open(db(), QStringLiteral("select * from PDD_FB where CKBM=:ckbm order by XH"), {{"ckbm", warehouse}});
    });
    if (!read)
        return false;

    foundation::NumericField quantity;
    quantity.name = kQuantity;
    // Four decimals are the fallback; the catalogue's own setting for the column replaces them
    // when it has one.
    quantity.decimals = 4;
    quantity.label = QStringLiteral("实盘数量");
    if (const foundation::CatalogueTable* table = m_catalogue->table(QStringLiteral("PDD_FB")))
        if (const foundation::CatalogueColumn* column = table->column(kQuantity))
            quantity.decimals = column->decimals;
    m_hooks->attach(quantity, [](DataSet& set, int row, const foundation::NumericField& field, const QString& text) {
        foundation::CheckNumericText(set, row, field, text);
    });
    m_currentRow = 0;
    emit focusRequested(kProduct);
    return true;
}

// Describes the sheet's columns for the Excel exchange. The four attribute captions come from the
// operator's context, and a built-in caption stands in for each one left empty.
QList<foundation::ExcelColumn> CountSheetModel::columns() const
{
    using foundation::ExcelColumnKind;
    const foundation::OperatorContext& c = foundation::dm().context();
    QList<foundation::ExcelColumn> list = {
        {QStringLiteral("CKBM"), QStringLiteral("仓库编码"), ExcelColumnKind::Text, 2, false},
        {QStringLiteral("XH"), QStringLiteral("序号"), ExcelColumnKind::Integer, 0, true},
        {kProduct, QStringLiteral("商品编码"), ExcelColumnKind::Text, 2, true},
        {QStringLiteral("SPMC"), QStringLiteral("商品名称"), ExcelColumnKind::Text, 2, true},
    };
    const char* fallback[] = {"属性一", "属性二", "属性三", "属性四"};
    for (int i = 0; i < 4; ++i) {
        const QString caption = c.attributeCaptions[static_cast<size_t>(i)];
        list << foundation::ExcelColumn{QStringLiteral("SX0%1").arg(i + 1),
                                        caption.isEmpty() ? QString::fromUtf8(fallback[i]) : caption,
                                        ExcelColumnKind::Text, 2, true};
    }
    list << foundation::ExcelColumn{QStringLiteral("JLDW"), QStringLiteral("单位"), ExcelColumnKind::Text, 2, true}
         << foundation::ExcelColumn{kQuantity, QStringLiteral("实盘数量"), ExcelColumnKind::Number, 2, true}
         << foundation::ExcelColumn{QStringLiteral("HWBH"), QStringLiteral("货位编号"), ExcelColumnKind::Text, 2, true};
    return list;
}

// Emits only on a real change. Code that must refresh the view although the index stays the same
// sets m_currentRow and emits the signal itself.
void CountSheetModel::setCurrentRow(int row)
{
    if (row == m_currentRow)
        return;
    m_currentRow = row;
    emit currentRowChanged(row);
}

// The number is the new row count, so it can repeat after a deletion: with rows 1, 2, 3, deleting
// 2 and appending gives 1, 3, 3. The save renumbers them 1, 2, 3.
void CountSheetModel::onAppended()
{
    // `SQL_ZBAfterInsert`: rows appended by the import window are numbered too.
    const int row = m_rows.rowCount() - 1;
    m_rows.setValue(row, QStringLiteral("XH"), m_rows.rowCount());
}

// Returns -1 while the sheet is not open, recognised by a row set without fields.
int CountSheetModel::appendRow()
{
    if (m_rows.fieldCount() == 0)
        return -1;
    const int row = m_rows.append();
    setCurrentRow(row);
    return row;
}

bool CountSheetModel::deleteRow(int row)
{
    if (row < 0 || row >= m_rows.rowCount())
        return false;
    m_rows.remove(row);
    // Keeps the index inside the remaining rows. Deleting the last of five rows while it is
    // current moves 4 to 3, and an empty sheet gives 0, so 0 does not prove that a row exists. The
    // signal is sent even when the index stays, since another row may now be there.
    m_currentRow = std::max(0, std::min(m_currentRow, m_rows.rowCount() - 1));
    emit currentRowChanged(m_currentRow);
    return true;
}

// Makes the row current first, because FillSP takes its target from the current row. Product text
// goes through the look-up and empty product text is ignored; other fields pass through the
// numeric hooks.
void CountSheetModel::setRowText(int row, const QString& field, const QString& text)
{
    if (row < 0 || row >= m_rows.rowCount())
        return;
    setCurrentRow(row);
    if (field.compare(kProduct, Qt::CaseInsensitive) == 0) {
        if (!text.isEmpty())
            FillSP(text, LookUpMode::Typed);
        return;
    }
    m_hooks->setText(row, field, text);
}

// The shelf number kept for this warehouse wins; the product's own one is used when there is none.
// It reads the database, so callers have to be ready for a DbError.
QString CountSheetModel::GetHWBH(const QString& product, const QString& fallback) const
{
    const QString shelf = purchasing_sales::shelfNumber(db(), m_warehouse, product);
    return shelf.isEmpty() ? fallback : shelf;
}

// Looks a product up and puts it on a row: the current one if there is one, else a new one. True
// means a row was filled or counted up; false covers a closed sheet, no match, a cancelled choice
// and a database error.
bool CountSheetModel::FillSP(const QString& text, LookUpMode mode)
{
    if (m_rows.fieldCount() == 0)
        return false;
    DataSet products;
    try {
        foundation::openProductLookUp(products, db(), {.text = text, .codeOnly = mode == LookUpMode::ByCode});
    } catch (const DbError& e) {
        warn(e.message());
        return false;
    }
    if (products.rowCount() == 0) {
        warn(QStringLiteral("无符合条件的商品！"));
        // Only typing happened in the product cell, so only that mode sends the input back there.
        if (mode == LookUpMode::Typed)
            emit backToProductCell();
        return false;
    }
    int chosen = 0;
    // A single match is taken without asking. With several, a cancelled list or an index outside
    // the matches leaves the sheet unchanged.
    if (products.rowCount() > 1) {
        const std::optional<int> picked = foundation::pickers().ChooseProductFromList(products, QString());
        if (!picked || *picked < 0 || *picked >= products.rowCount())
            return false;
        chosen = *picked;
    }
    const QString code = products.value(chosen, QStringLiteral("BM")).toString();
    const bool onRow = m_currentRow >= 0 && m_currentRow < m_rows.rowCount();
    int row = onRow ? m_currentRow : -1;
    // Keeps a scan from overwriting a counted product. If the current row holds A and B is
    // scanned, an existing row of B with quantity 2 goes to 3 and becomes current; if B has no row
    // yet, a new one is appended. On a row without a product the scan fills that row, even when B
    // is listed elsewhere.
    if (mode == LookUpMode::Barcode && onRow && !m_rows.value(row, kProduct).toString().isEmpty()) {
        // Scanning again counts up the product's row; merging starts only from a row with a product.
        const int found = m_rows.locate(kProduct, code, Qt::CaseInsensitive);
        if (found >= 0) {
            m_rows.setValue(found, kQuantity, m_rows.value(found, kQuantity).toDouble() + 1);
            setCurrentRow(found);
            return true;
        }
        row = -1;
    }
    if (row < 0)
        row = appendRow();
    setCurrentRow(row);
    try {
        fillRow(row, products, chosen);
    } catch (const DbError& e) {
        warn(e.message());
        return false;
    }
    // Typed and picked products leave the quantity for the user to enter; a scan stands for one
    // piece.
    if (mode == LookUpMode::Barcode)
        m_rows.setValue(row, kQuantity, 1.0);
    return true;
}

// Copies the descriptive fields but not the quantity, which each caller sets or leaves. Refilling
// a row that already has a product therefore keeps its quantity.
void CountSheetModel::fillRow(int row, const DataSet& product, int productRow)
{
    const QString code = product.value(productRow, QStringLiteral("BM")).toString();
    m_rows.setValue(row, kProduct, code);
    m_rows.setValue(row, QStringLiteral("SPMC"), product.value(productRow, QStringLiteral("MC")));
    for (const char* field : {"SX01", "SX02", "SX03", "SX04", "JLDW"})
        m_rows.setValue(row, QString::fromLatin1(field), product.value(productRow, QString::fromLatin1(field)));
    m_rows.setValue(row, QStringLiteral("HWBH"),
                    GetHWBH(code, product.value(productRow, QStringLiteral("HWBH")).toString()));
}

void CountSheetModel::pickProducts()
{
    if (m_rows.fieldCount() == 0)
        return;
    const std::optional<QStringList> chosen = foundation::pickers().ChooseProducts(foundation::ProductPickerOptions());
    if (!chosen)
        return;
    // The first product goes to the current row, replacing what is there, and each further one
    // gets a new row. Choosing A, B and C on row 2 of a five-row sheet puts A on row 2 and appends
    // B and C at the end.
    for (int i = 0; i < chosen->size(); ++i) {
        if (i > 0)
            appendRow();
        FillSP(chosen->at(i), LookUpMode::ByCode);
    }
}

// ------------------------------------------------------------------------------------------------
// The barcode and quantity boxes

bool CountSheetModel::scanBarcode(const QString& text)
{
    if (text.isEmpty())
        return false;
    FillSP(text, LookUpMode::Barcode);
    // The box shows the 1 that a scan counts, ready to be overtyped with the real quantity.
    m_quantityText = QStringLiteral("1");
    emit quantityTextChanged(m_quantityText);
    return true;
}

// Records the amount already counted for the box's text, which correctQuantity later subtracts.
// Text that is not a number counts as 0, so nothing is subtracted for it.
void CountSheetModel::rememberQuantity(const QString& text)
{
    m_quantityText = text;
    m_rememberedQuantity = foundation::IsNumber(text) ? text.trimmed().toDouble() : 0.0;
}

// Adjusts the row by the difference instead of overwriting it, so earlier scans of the same
// product are kept. With 3 on the row, a remembered 1 and 5 typed, the row becomes 3 - 1 + 5 = 7.
// Text that is not a number changes no row and leaves the focus where it is.
bool CountSheetModel::correctQuantity(const QString& text)
{
    m_quantityText = text;
    if (!foundation::IsNumber(text)) {
        warn(QStringLiteral("[") + text + QStringLiteral("]不是有效的数值"));
        return false;
    }
    // After a scan counted 1, the typed quantity replaces that 1.
    if (m_currentRow >= 0 && m_currentRow < m_rows.rowCount())
        m_rows.setValue(m_currentRow, kQuantity,
                        m_rows.value(m_currentRow, kQuantity).toDouble() - m_rememberedQuantity +
                            text.trimmed().toDouble());
    emit focusRequested(documents::kFocusBarcode);
    return true;
}

// ------------------------------------------------------------------------------------------------
// Save, clear, import, export

bool CountSheetModel::save()
{
    if (m_rows.fieldCount() == 0)
        return false;
    // The index advances only past rows that stay, since a removal moves the next row into the
    // same position. Numbers are given in this same pass, so they run from 1 without gaps after
    // blank rows are gone.
    int row = 0;
    while (row < m_rows.rowCount()) {
        if (m_rows.value(row, kProduct).toString().isEmpty()) {
            m_rows.remove(row);
            continue;
        }
        // Written only where it differs, so a row that is already right is not touched.
        if (m_rows.value(row, QStringLiteral("XH")).toInt() != row + 1)
            m_rows.setValue(row, QStringLiteral("XH"), row + 1);
        // Appended rows get just their number from onAppended; the warehouse code they need to be
        // found again by CreateForWarehouse is filled in here.
        if (m_rows.value(row, QStringLiteral("CKBM")).toString() != m_warehouse)
            m_rows.setValue(row, QStringLiteral("CKBM"), m_warehouse);
        ++row;
    }
    m_currentRow = std::max(0, std::min(m_currentRow, m_rows.rowCount() - 1));
    emit currentRowChanged(m_currentRow);
    try {
        // An error while writing skips both the commit here and commitChanges below.
        foundation::Transaction tx(db());
        m_rows.writeChanges(db());
        tx.commit();
    } catch (const DbError& e) {
        // The rows stay pending in the window, to be saved again.
        warn(QStringLiteral("保存失败！原因：") + e.message());
        return false;
    }
    // Comes after the database commit, because it settles the pending changes in memory; done
    // earlier, a failed save would have nothing left to write again.
    m_rows.commitChanges();
    prompter().message(kNotice, QStringLiteral("保存成功！"), foundation::MessageIcon::Information);
    return true;
}

// Empties the sheet in memory only; the stored rows stay in the database until the next save.
void CountSheetModel::removeAllRows()
{
    for (int row = m_rows.rowCount() - 1; row >= 0; --row)
        m_rows.remove(row);
    setCurrentRow(0);
}

void CountSheetModel::clearSheet()
{
    if (m_rows.fieldCount() == 0)
        return;
    // The default answer is No, and any answer other than Yes keeps the rows.
    if (prompter().ask(kNotice, QStringLiteral("您确信要清空盘点准备表吗?"), foundation::Buttons::YesNo,
                       foundation::Answer::No) != foundation::Answer::Yes)
        return;
    removeAllRows();
}

void CountSheetModel::importTerminalData()
{
    if (m_rows.fieldCount() == 0)
        return;
    const std::optional<QString> path = prompter().openFileName(QStringLiteral("选择盘点机文件"), QString(),
                                                                QStringLiteral("Excel files (*.xls *.xlsx)"));
    if (!path || path->isEmpty())
        return;
    importTerminalFile(*path);
}

void CountSheetModel::importTerminalFile(const QString& path)
{
    foundation::BusyCursor busy(prompter());
    removeAllRows();
    const foundation::Result<foundation::ExcelSheet> sheet = foundation::readExcelSheet(path);
    if (!sheet) {
        warn(sheet.message());
        return;
    }
    try {
        DataSet product;
        // Data is read from the first row on, with the barcode in the first column and the
        // quantity in the second; rows without a barcode are passed over.
        for (int i = 0; i < sheet->rows.size(); ++i) {
            const std::optional<QVariant> cell =
                foundation::convertCell(sheet->cell(i, 0), foundation::ExcelColumnKind::Text);
            const QString barcode = cell ? cell->toString().trimmed() : QString();
            if (barcode.isEmpty())
                continue;
            // A terminal that records one line per scan writes no quantity.
            const std::optional<QVariant> number =
                foundation::convertCell(sheet->cell(i, 1), foundation::ExcelColumnKind::Number);
            // A missing, unreadable or zero quantity all end as 0 here and are then counted as 1.
            double quantity = number && !number->isNull() ? number->toDouble() : 0.0;
            if (quantity == 0)
                quantity = 1;
            // Several products may share a barcode; ordering by code with a limit of one takes the
            // first of them without asking.
            product.open(db(),
                         QStringLiteral("select * from BM_SP where TM=:tm order by BM") + db().dialect().textOrder() +
                             db().dialect().limit(1),
                         {{"tm", barcode}});
            if (product.rowCount() == 0) {
                warn(QStringLiteral("[") + barcode + QStringLiteral("],该条码无符合条件的商品与之对应！"));
                // An unknown barcode ends the import at that line, while the rows added before it
                // stay in the sheet.
                break;
            }
            // Each line of the file gets its own row, even when a barcode repeats. The row is
            // appended directly to the data set, so the current row does not move with every line;
            // it is reported once at the end.
            const int row = m_rows.append();
            fillRow(row, product, 0);
            m_rows.setValue(row, kQuantity, quantity);
        }
    } catch (const DbError& e) {
        warn(e.message());
    }
    // Set and emitted directly, because setCurrentRow(0) would stay silent when the index is
    // already 0 although the rows are new.
    m_currentRow = 0;
    emit currentRowChanged(0);
}

void CountSheetModel::exportToExcel()
{
    if (m_rows.fieldCount() == 0)
        return;
    foundation::ExportToExcel(m_rows, columns(), QStringLiteral("盘点准备表"), QStringLiteral("黑体"), 18);
}

void CountSheetModel::showHotKeys()
{
    prompter().message(QStringLiteral("[热键]提示："),
                       QStringLiteral("F1-输入焦点定位[商品编码] F2-输入焦点定位[商品条码] F3-选择商品 F4-搜索商品"),
                       foundation::MessageIcon::Information);
}

// Returns true when the key was used up here. Enter counts only together with Ctrl, where it opens
// the picker like F3; a plain Enter is left to the caller.
bool CountSheetModel::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_F1:
        emit focusRequested(kProduct);
        return true;
    case Qt::Key_F2:
        emit focusRequested(documents::kFocusBarcode);
        return true;
    case Qt::Key_F3:
        emit focusRequested(kProduct);
        pickProducts();
        return true;
    case Qt::Key_F4:
        emit productSearchRequested();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!(modifiers & Qt::ControlModifier))
            return false;
        pickProducts();
        return true;
    default:
        return false;
    }
}

// Asks only when there are pending changes; the user's answer then decides whether the window may
// close.
bool CountSheetModel::FormCloseQuery()
{
    if (!hasUnsavedChanges())
        return true;
    return foundation::ConfirmLeaveUnsaved();
}

} // namespace inventory
