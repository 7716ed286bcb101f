#pragma once
// `TFormCX_TJ`, the modal condition dialog "设置查询.检索.汇总条件": the items a report offers on the
// left, the entry page of the chosen item, and the defined conditions on the right. Every rule is the
// model's (reporting/condition_dialog_model.h); the caller reads the fragment after OK.

#include "reporting/condition_dialog_model.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace foundation {
class DataGrid;
}

namespace reporting {

class TFormCX_TJ : public QDialog
{
    Q_OBJECT
public:
    /// `CreateForReport`: the dialog of the condition key (PUBLIC when empty), with the caller's query
    /// fields or none. Null when the items cannot be read (the failure was shown).
    static std::unique_ptr<TFormCX_TJ> CreateForReport(const QString& key, const QList<QueryField>* queryFields,
                                                       QWidget* parent);
    ~TFormCX_TJ() override;

    ConditionDialogModel& model() { return m_model; }
    /// The fragment of the last OK.
    const foundation::SqlClause& fragment() const { return m_fragment; }

    QListWidget* DBGridEh1 = nullptr; ///< 条件项目
    QStackedWidget* Pc = nullptr;
    QWidget* TabLookup = nullptr;
    QWidget* TabChoice1 = nullptr;
    QWidget* TabChoice2 = nullptr;
    QWidget* TabNumeric = nullptr;
    QWidget* TabString = nullptr;
    QWidget* TabDate = nullptr;
    QLabel* lbMSG = nullptr;
    QComboBox* DBLookupComboBox1 = nullptr;
    QLineEdit* Edit_DWBM = nullptr;
    QLabel* Label_DWMC = nullptr;
    QPushButton* btTS_DW = nullptr;
    QLineEdit* Edit_SPBM = nullptr;
    QLabel* Label_SPMC = nullptr;
    QPushButton* btTS_SP = nullptr;
    QRadioButton* rbEqual = nullptr;
    QRadioButton* rbLess = nullptr;
    QRadioButton* rbGreater = nullptr;
    QLineEdit* Edit_NUM = nullptr;
    QLineEdit* Edit_STR = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QPushButton* BitBtn5 = nullptr;
    foundation::DataGrid* DBGridEh2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;

    void SQL_CXXMAfterScroll(int index);
    void Edit_DWBMExit();
    void btTS_DWClick();
    void Edit_SPBMExit();
    void btTS_SPClick();
    void ComboBox1Change();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn1Click();
    void BitBtn3Click();

private:
    explicit TFormCX_TJ(QWidget* parent);
    void buildControls();
    void setUpConditionsGrid();
    void commitEntry();

    ConditionDialogModel m_model;
    foundation::SqlClause m_fragment;
};

} // namespace reporting
