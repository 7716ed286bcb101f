#pragma once
// The missed-products list ("漏盘商品明细表"): the products with a stock row in a warehouse that a count
// document, or the warehouse's count preparation sheet, does not contain. Read-only; nothing is
// queried until "汇总[&H]".

#include "foundation/db/data_set.h"
#include "foundation/exchange/excel_export.h"

#include <QList>
#include <QObject>
#include <QString>

namespace inventory {

/// What the list compares the warehouse's stock with.
enum class MissedSource {
    Count = 0, ///< the lines of a count document
    Sheet = 1, ///< the warehouse's preparation sheet
};

class MissedProductsModel : public QObject
{
    Q_OBJECT
public:
    explicit MissedProductsModel(QObject* parent = nullptr);

    /// `CreateForCount`: the count (empty for the sheet), the warehouse and the source; the category
    /// list led by "%" "全部". Throws DbError.
    void CreateForCount(const QString& number, const QString& warehouse, MissedSource source);
    static QString caption() { return QStringLiteral("漏盘商品明细表"); }

    foundation::DataSet& categories() { return m_categories; }
    foundation::DataSet& rows() { return m_rows; }
    bool isOpen() const { return m_open; }

    QString shelfNumber;                    ///< "货位编号：", the start of the product's shelf number
    QString category = QStringLiteral("%"); ///< "商品类别：", "%" for all

    /// "汇总[&H]": lists the missed products.
    void load();
    /// The list's columns; the cost columns are hidden without the cost right.
    QList<foundation::ExcelColumn> columns() const;
    /// "导出[&O]", when the list is open.
    void exportToExcel();

private:
    QString m_number;
    QString m_warehouse;
    MissedSource m_source = MissedSource::Count;
    foundation::DataSet m_categories;
    foundation::DataSet m_rows;
    bool m_open = false;
};

} // namespace inventory
