#pragma once
// `TFormCX_TXLC`, the amortisation history "摊销历程" of one deferred expense line: a read-only list of
// the approved amortisations that charged part of it, with their total.

#include "foundation/db/data_set.h"

#include <QDialog>

#include <memory>

namespace foundation {
class DataGrid;
} // namespace foundation

namespace settlement {

class DeferredExpenseModel;

class TFormCX_TXLC : public QDialog
{
    Q_OBJECT
public:
    /// The history of the current line of the deferred document `document`; null when it cannot be
    /// read (the error was shown). The caller shows it modally and frees it.
    static std::unique_ptr<TFormCX_TXLC> CreateForLine(QWidget* owner, const DeferredExpenseModel& document);
    ~TFormCX_TXLC() override;

    foundation::DataSet& ClientDataSet1() { return m_list; }
    foundation::DataGrid* DBGridEh1 = nullptr;

private:
    TFormCX_TXLC(QWidget* owner, const DeferredExpenseModel& document);
    void setUpColumns();

    foundation::DataSet m_list;
    bool m_opened = false;
};

} // namespace settlement
