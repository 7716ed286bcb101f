#pragma once
// `TFormZW_MakeJzpz` "编制记帐凭证": the type list with its ticks, the generation date, the run and
// the take-back, the prompt line and the log of documents left unbooked. Modal. The rules are in
// bookkeeping/voucher_generation.h.

#include "bookkeeping/voucher_generation.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace bookkeeping {

class TFormZW_MakeJzpz : public QDialog
{
    Q_OBJECT
public:
    explicit TFormZW_MakeJzpz(QWidget* parent = nullptr);
    ~TFormZW_MakeJzpz() override;

    /// Not `opened` when the roles or the type list could not be read (the failure was shown).
    bool opened() const { return m_opened; }
    VoucherGeneration& generation() { return m_generation; }

    QTableWidget* DBGridEh1 = nullptr;       ///< "单据名称", "选择"
    QPushButton* btJG = nullptr;             ///< "编制[&B]"
    QPushButton* btFJG = nullptr;            ///< "反编制[&F]"
    QPushButton* btExit = nullptr;           ///< "退出[&E]"
    QPushButton* BitBtn1 = nullptr;          ///< "全选"
    QPushButton* BitBtn2 = nullptr;          ///< "全撤"
    QDateEdit* DateTimePicker_rq1 = nullptr; ///< "编制日期："
    QDateEdit* DateTimePicker_rq2 = nullptr; ///< "上次编制日期：", not editable
    QLabel* lbTS = nullptr;                  ///< the prompt line
    QPlainTextEdit* mmLog = nullptr;         ///< the documents the runs left unbooked

    void btJGClick();
    void btFJGClick();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showTypes();
    void tickChanged(int row, int column);
    void setRunning(bool running);

    VoucherGeneration m_generation;
    bool m_opened = false;
};

} // namespace bookkeeping
