#pragma once
// `TFormZT_Option` "帐套选项": the options of the account set and of this computer on seven pages.
// Modal; the main window reloads the options when it closes. The rules are
// administration/account_set_options.h; the window shows the values and hands them back on saving.

#include "administration/account_set_options.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace foundation {
class DataGrid;
} // namespace foundation

namespace administration {

class TFormZT_Option : public QDialog
{
    Q_OBJECT
public:
    /// Not `opened` when the options could not be read (the failure was shown).
    explicit TFormZT_Option(QWidget* parent = nullptr);
    ~TFormZT_Option() override;

    bool opened() const { return m_opened; }
    AccountSetOptions& options() { return m_options; }

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheetKM = nullptr; ///< "会计科目", shown while the account set is enabled

    // 常规
    QLineEdit* DBEdit_DWMC = nullptr;
    QLineEdit* DBEdit_DWJC = nullptr;
    QLineEdit* DBEdit_DZ = nullptr;
    QLineEdit* DBEdit_DH = nullptr;
    QLineEdit* DBEdit15 = nullptr; ///< default supplier
    QToolButton* btGHS = nullptr;
    QLabel* lbGHS = nullptr;
    QLineEdit* DBEdit16 = nullptr; ///< default customer
    QToolButton* btKH = nullptr;
    QLabel* lbKH = nullptr;
    QComboBox* DBLookupComboboxEh_JSFS = nullptr;
    QComboBox* ComboBox_srf = nullptr;
    QLineEdit* Edit_CodeBarStorage = nullptr;
    QToolButton* btCodeBarStorage = nullptr;

    // 设备
    QCheckBox* CheckBox_DH = nullptr; ///< 自动新增单号
    QCheckBox* CheckBox_QX = nullptr; ///< 自动弹出钱箱
    QCheckBox* CheckBox_DY = nullptr; ///< 自动打印小票
    QCheckBox* CheckBox_LJ = nullptr; ///< 相同商品自动累加
    QCheckBox* CheckBox_BX = nullptr; ///< 营业员必选
    QComboBox* ComboBox_QX_FS = nullptr;
    QComboBox* ComboBox_QX_BTL = nullptr;
    QComboBox* ComboBox_QX_KZF = nullptr;
    QPushButton* BitBtn1 = nullptr; ///< 测试钱箱
    QComboBox* ComboBox_GXType = nullptr;
    QComboBox* ComboBox_GXPort = nullptr;
    QComboBox* ComboBox_CardType = nullptr;
    QComboBox* ComboBox_CardPort = nullptr;
    QComboBox* ComboBox_Font = nullptr;
    QSpinBox* Edit_FontSize = nullptr;
    QComboBox* ComboBox_Color = nullptr;
    QPlainTextEdit* Memo_Adv = nullptr;

    // 会计科目, 小数位, 自定义字段
    foundation::DataGrid* DBGridEh_KM = nullptr;
    QToolButton* btKM = nullptr; ///< the account picker of the current role
    foundation::DataGrid* DBGridEh_XS = nullptr;
    foundation::DataGrid* DBGridEh_ZD = nullptr;
    QPushButton* BitBtn51 = nullptr; ///< 重新生成字段

    // 分页
    QList<QSpinBox*> Edit_PageSize; ///< `PageSize1` … `PageSize7`
    QCheckBox* CheckBox_ForcePage = nullptr;

    // 其它
    QComboBox* ComboBox_TC = nullptr; ///< 员工提成计算方法
    QComboBox* ComboBox_JD = nullptr; ///< 销售额精度
    QComboBox* ComboBox_FS = nullptr; ///< 商品图例(片)存放方式
    QList<QLineEdit*> Edit_SX;        ///< 属性一 … 属性四
    QComboBox* ComboBox_RT = nullptr;
    QComboBox* ComboBox_JJ_GZFS = nullptr;
    QComboBox* ComboBox_SJ_GZFS = nullptr;
    QLineEdit* DBEdit_JF = nullptr;
    QComboBox* ComboBox_DJ_PDD = nullptr;
    QCheckBox* CheckBox_QCDZ_QY = nullptr;
    QLineEdit* DBEdit_QCDZ_BL = nullptr;
    QCheckBox* CheckBox_ALLOW_FKC = nullptr;
    QCheckBox* CheckBox_TS_AUTO = nullptr;
    QCheckBox* CheckBox_LIMIT_GHS = nullptr;
    QCheckBox* CheckBox_JG_AUTO = nullptr;
    QCheckBox* CheckBox_QR_DBD = nullptr;

    QToolButton* tbSave = nullptr;
    QToolButton* tbExit = nullptr;

    /// The default supplier's or customer's code was typed.
    void DBEdit15SetText();
    void DBEdit16SetText();
    void btGHSClick();
    void btKHClick();
    void btKMClick();
    /// "重新生成字段".
    void BitBtn51Click();
    /// "测试钱箱".
    void BitBtn1Click();
    void tbSaveClick();
    void tbExitClick();

private:
    QWidget* generalPage();
    QWidget* devicePage();
    QWidget* gridPage(foundation::DataGrid*& grid, QWidget* extra);
    QWidget* pagingPage();
    QWidget* otherPage();
    /// Puts the stored values into the controls.
    void showValues();
    /// Hands what the controls show back to the options.
    void collectValues();
    void showPartners();

    AccountSetOptions m_options;
    bool m_opened = false;
};

} // namespace administration
