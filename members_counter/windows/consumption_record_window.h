#pragma once
// `TFormCX_XFJL`, the consumption record "客户消费记录" of a customer or member: the spend label, the
// points and stored-value memos, the record with its total row (documents left unsettled drawn in
// red), and the product lines of the sale or return the record stands on.

#include "foundation/db/data_set.h"
#include "members_counter/consumption_record.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPlainTextEdit;

namespace foundation {
class DataGrid;
} // namespace foundation

namespace members_counter {

class TFormCX_XFJL : public QDialog
{
    Q_OBJECT
public:
    /// The record of `partnerCode`; null when it cannot be read (the error was shown). The caller shows
    /// it modally and frees it.
    static std::unique_ptr<TFormCX_XFJL> CreateForPartner(QWidget* owner, const QString& partnerCode);
    ~TFormCX_XFJL() override;

    foundation::DataSet& ClientDataSet1() { return m_record; }
    foundation::DataSet& linesOfRow() { return m_lines; }
    QLabel* Label1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    foundation::DataGrid* DBGridEh1 = nullptr;
    foundation::DataGrid* DBGridEh2 = nullptr;

    /// The record's current row changed: the lower list shows its lines.
    void showLinesOf(int row);

private:
    TFormCX_XFJL(QWidget* owner, const QString& partnerCode);
    void setUpRecordColumns();
    void setUpLineColumns();

    foundation::DataSet m_record;
    foundation::DataSet m_lines;
    ConsumptionSummary m_summary;
    bool m_opened = false;
};

/// Registers the record as the service the sales windows' "消费[&X]" opens.
void registerConsumptionRecord();

} // namespace members_counter
