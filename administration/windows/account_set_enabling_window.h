#pragma once
// `TFormZT_QY` "帐套启用状态设置": enables the account set or cancels its enabling. Modal; the main
// window shows the new period when it closes. The rules are administration/account_set_enabling.h.

#include "administration/account_set_enabling.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace administration {

class TFormZT_QY : public QDialog
{
    Q_OBJECT
public:
    /// Not `opened` when the settings row could not be read (the failure was shown).
    explicit TFormZT_QY(QWidget* parent = nullptr);
    ~TFormZT_QY() override;

    bool opened() const { return m_opened; }

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr; ///< "帐套启用", shown while not enabled
    QWidget* TabSheet2 = nullptr; ///< "帐套取消启用", shown while enabled
    QWidget* PanelMsg = nullptr;
    QLineEdit* DBEdit_QYND = nullptr; ///< 启用年度
    QLineEdit* DBEdit_QYYF = nullptr; ///< 启用月份
    QLineEdit* DBEdit_DQYF = nullptr; ///< 当前月份, read-only
    QLabel* lbMsg = nullptr;
    QPushButton* BitBtn1 = nullptr; ///< the action
    QPushButton* BitBtn2 = nullptr; ///< "退出(&E)"

    /// The action of the button: enable or cancel.
    void BitBtn1Click();

private:
    /// Pages, fields, state label and button follow the stored state.
    void showState();

    AccountSetEnabling m_enabling;
    bool m_opened = false;
};

} // namespace administration
