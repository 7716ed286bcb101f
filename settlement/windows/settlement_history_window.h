#pragma once
// `TFormCX_JSLC`, the settlement history "结算历程" of one document: a read-only list of what was settled
// on the document itself and by every approved receipt, payment and write-off since, with the total.

#include "foundation/db/data_set.h"

#include <QDialog>

#include <memory>

namespace foundation {
class DataGrid;
} // namespace foundation

namespace settlement {

class TFormCX_JSLC : public QDialog
{
    Q_OBJECT
public:
    /// The history of the document whose master is row 0 of `master`, of the type code `typeCode`;
    /// null when it cannot be read (the error was shown). The caller shows it modally and frees it.
    static std::unique_ptr<TFormCX_JSLC> CreateForDocument(QWidget* owner, const foundation::DataSet& master,
                                                           const QString& typeCode);
    ~TFormCX_JSLC() override;

    foundation::DataSet& ClientDataSet1() { return m_list; }
    foundation::DataGrid* DBGridEh1 = nullptr;

private:
    TFormCX_JSLC(QWidget* owner, const foundation::DataSet& master, const QString& typeCode);
    void setUpColumns();

    foundation::DataSet m_list;
    bool m_opened = false;
};

/// Registers the history as the service the document windows' "结算历程(&H)" opens.
void registerSettlementHistory();

} // namespace settlement
