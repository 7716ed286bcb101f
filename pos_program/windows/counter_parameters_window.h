#pragma once
// `TFormSetupPosCS` "参数配置": the counter parameters of this computer — input method, cash drawer
// with its test, customer display, card reader, default settlement method and the five counter
// switches. The rules are in pos_program/counter_parameters.h.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QPushButton;

namespace pos_program {

class TFormSetupPosCS : public QDialog
{
    Q_OBJECT
public:
    explicit TFormSetupPosCS(QWidget* parent = nullptr);

    QComboBox* ComboBox_srf = nullptr;
    QComboBox* DBLookupComboboxEh_JSFS = nullptr;
    QLabel* st_jsfsmc = nullptr;
    QComboBox* ComboBox_QX_FS = nullptr;
    QComboBox* ComboBox_QX_BTL = nullptr;
    QComboBox* ComboBox_QX_KZF = nullptr;
    QComboBox* ComboBox_GX_XH = nullptr;
    QComboBox* ComboBox_GX_DK = nullptr;
    QComboBox* ComboBox_Card_XH = nullptr;
    QComboBox* ComboBox_Card_DK = nullptr;
    QCheckBox* CheckBox1 = nullptr; ///< "自动新增单号"
    QCheckBox* CheckBox2 = nullptr; ///< "自动弹出钱箱"
    QCheckBox* CheckBox3 = nullptr; ///< "自动打印小票"
    QCheckBox* CheckBox4 = nullptr; ///< "相同商品自动累加"
    QCheckBox* CheckBox5 = nullptr; ///< "营业员必选"
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn_Test = nullptr;
    QPushButton* BitBtn2 = nullptr;

public slots:
    /// "保存[&O]": writes every value; the window stays open.
    void BitBtn1Click();
    /// "测试钱箱": opens the drawer once with the three drawer boxes, unsaved.
    void BitBtn_TestClick();
    void DBLookupComboboxEh_JSFSKeyValueChanged();
    /// Closing loads the saved options again, so what was only tested or typed is dropped.
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void FormClose();

    bool m_closed = false;
};

} // namespace pos_program
