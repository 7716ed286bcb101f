#pragma once
// `TFormHY_DFD` (兑现积分单): the modal points redemption window, with the points, what was given, the
// member's remaining points and "兑现历程(&H)"; and `TFormHY_Dxjf`, the member's redemption history.

#include "foundation/db/data_set.h"
#include "members_counter/windows/member_document_window.h"

#include <QDialog>

#include <memory>

class QComboBox;

namespace foundation {
class DataGrid;
} // namespace foundation

namespace members_counter {

class RedemptionModel;

class TFormHY_DFD : public MemberDocumentWindow
{
    Q_OBJECT
public:
    explicit TFormHY_DFD(QWidget* owner = nullptr);

    /// A new redemption for `member`. The caller shows it (`exec`) and frees it.
    static std::unique_ptr<TFormHY_DFD> CreateForMember(QWidget* owner, const QString& member);
    /// The stored redemption `number`, read as if typed into the number box.
    static std::unique_ptr<TFormHY_DFD> CreateForDocument(QWidget* owner, const QString& number);

    RedemptionModel& redemption() const { return *m_redemption; }

    QLineEdit* DBEdit_DXJF = nullptr;
    QComboBox* DBComboBox_DXNR = nullptr;
    QLabel* stSYJF = nullptr;
    QPushButton* btDXLC = nullptr;

    /// "兑现历程(&H)": the redemption history of the member, when one is set.
    void btDXLCClick();

protected:
    void afterFormCreate() override;
    void afterShowMaster() override;
    void commitOwnEdits() override;
    QWidget* ownControl(const QString& field) const override;

private:
    RedemptionModel* m_redemption;
};

class TFormHY_Dxjf : public QDialog
{
    Q_OBJECT
public:
    /// The history of `memberCode`, captioned with `memberName`; null when it cannot be read (the error
    /// was shown). The caller shows it modally and frees it.
    static std::unique_ptr<TFormHY_Dxjf> CreateForMember(QWidget* owner, const QString& memberName,
                                                         const QString& memberCode);
    ~TFormHY_Dxjf() override;

    foundation::DataSet& ClientDataSet1() { return m_list; }
    foundation::DataGrid* DBGridEh1 = nullptr;

private:
    TFormHY_Dxjf(QWidget* owner, const QString& memberName, const QString& memberCode);

    foundation::DataSet m_list;
    bool m_opened = false;
};

} // namespace members_counter
