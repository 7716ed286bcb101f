/*
 * Builds the counter's settings dialog and carries the values between its controls and
 * CounterParameters. FormCreate loads the stored values, creates and fills the controls, and
 * connects the signals last. Saving collects the controls into a new CounterParameters, writes it
 * to the ini and leaves the dialog open. The drawer test puts unsaved box texts into the shared
 * operator context, so closing reloads the system options, which drops those texts or picks up
 * what was saved.
 */
#include "pos_program/windows/counter_parameters_window.h"

#include "foundation/core/prompter.h"
#include "foundation/devices/cash_drawer.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/form_helpers.h"
#include "pos_program/counter_parameters.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace pos_program {
namespace {

const QString kNotice = QStringLiteral("提示：");

QComboBox* textBox(const char* name, const QStringList& items, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // Every box takes typed text as well as its items.
    box->setEditable(true);
    // By default Qt adds typed text to the list when Enter is pressed; NoInsert keeps the list to
    // the offered values.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    return box;
}

QCheckBox* switchBox(const char* name, const char* caption, QWidget* parent)
{
    // Captions are Chinese literals and need UTF-8 decoding; the object names are plain ASCII, for
    // which Latin-1 is enough.
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

} // namespace

TFormSetupPosCS::TFormSetupPosCS(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormSetupPosCS"));
    setWindowTitle(QStringLiteral("参数配置"));
    FormCreate();
}

void TFormSetupPosCS::FormCreate()
{
    // Loaded before any control exists, because the input-method list is built from the stored
    // value. The same snapshot fills the controls further down.
    const CounterParameters p = loadCounterParameters(foundation::dm().context());

    ComboBox_srf = textBox("ComboBox_srf", inputMethodChoices(p.inputMethod), this);
    DBLookupComboboxEh_JSFS = new QComboBox(this);
    DBLookupComboboxEh_JSFS->setObjectName(QStringLiteral("DBLookupComboboxEh_JSFS"));
    st_jsfsmc = new QLabel(this);
    st_jsfsmc->setObjectName(QStringLiteral("st_jsfsmc"));
    // The blank item lets the user choose no default method, and it gives an empty stored code
    // something to match in findData below.
    DBLookupComboboxEh_JSFS->addItem(QString(), QString());
    // With no connection or a failed query the box keeps just its blank item, and the dialog still
    // opens so that the other settings can be edited.
    if (foundation::Database* db = foundation::dm().mainConnection()) {
        const foundation::Result<QList<SettlementMethod>> methods = enabledSettlementMethods(*db);
        if (methods) {
            for (const SettlementMethod& m : methods.value())
                DBLookupComboboxEh_JSFS->addItem(m.code + QStringLiteral("  ") + m.name, m.code);
        } else {
            qWarning().noquote() << "settlement methods:" << methods.message();
        }
    }
    auto* general = new QFormLayout;
    general->addRow(QStringLiteral("汉字输入法："), ComboBox_srf);
    auto* settlementRow = new QHBoxLayout;
    settlementRow->addWidget(DBLookupComboboxEh_JSFS, 1);
    settlementRow->addWidget(st_jsfsmc, 1);
    general->addRow(QStringLiteral("结算方式："), settlementRow);

    auto* switches = new QGroupBox(QStringLiteral("个性配置"), this);
    CheckBox1 = switchBox("CheckBox1", "自动新增单号", switches);
    CheckBox2 = switchBox("CheckBox2", "自动弹出钱箱", switches);
    CheckBox3 = switchBox("CheckBox3", "自动打印小票", switches);
    CheckBox4 = switchBox("CheckBox4", "相同商品自动累加", switches);
    CheckBox5 = switchBox("CheckBox5", "营业员必选", switches);
    auto* switchLayout = new QGridLayout(switches);
    // The array fixes the screen order, three boxes to a row. CheckBox5 has i = 4, so it lands in
    // row 4 / 3 = 1, column 4 % 3 = 1.
    QCheckBox* const order[] = {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5};
    for (int i = 0; i < 5; ++i)
        switchLayout->addWidget(order[i], i / 3, i % 3);

    auto* drawer = new QGroupBox(QStringLiteral("钱箱配置"), this);
    ComboBox_QX_FS = textBox("ComboBox_QX_FS", drawerOutputs(), drawer);
    ComboBox_QX_BTL = textBox("ComboBox_QX_BTL", drawerBaudRates(), drawer);
    ComboBox_QX_KZF = textBox("ComboBox_QX_KZF", drawerCommandPresets(), drawer);
    BitBtn_Test = new QPushButton(QStringLiteral("测试钱箱"), drawer);
    BitBtn_Test->setObjectName(QStringLiteral("BitBtn_Test"));
    auto* drawerLayout = new QFormLayout(drawer);
    drawerLayout->addRow(QStringLiteral("弹出方式(端口)："), ComboBox_QX_FS);
    drawerLayout->addRow(QStringLiteral("波特率："), ComboBox_QX_BTL);
    drawerLayout->addRow(QStringLiteral("控 制 符(指令)："), ComboBox_QX_KZF);
    drawerLayout->addRow(QString(), BitBtn_Test);

    auto* display = new QGroupBox(QStringLiteral("顾显配置"), this);
    ComboBox_GX_XH = textBox("ComboBox_GX_XH", displayModels(), display);
    ComboBox_GX_DK = textBox("ComboBox_GX_DK", displayPorts(), display);
    auto* displayLayout = new QFormLayout(display);
    displayLayout->addRow(QStringLiteral("型号："), ComboBox_GX_XH);
    displayLayout->addRow(QStringLiteral("端口："), ComboBox_GX_DK);

    auto* reader = new QGroupBox(QStringLiteral("磁卡.IC卡读写器配置"), this);
    ComboBox_Card_XH = textBox("ComboBox_Card_XH", cardReaderModels(), reader);
    ComboBox_Card_DK = textBox("ComboBox_Card_DK", cardReaderPorts(), reader);
    auto* readerLayout = new QFormLayout(reader);
    readerLayout->addRow(QStringLiteral("型号："), ComboBox_Card_XH);
    readerLayout->addRow(QStringLiteral("端口："), ComboBox_Card_DK);

    BitBtn1 = new QPushButton(QStringLiteral("保存[&O]"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出[&E]"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(BitBtn1);
    actions->addWidget(BitBtn2);

    auto* devices = new QGridLayout;
    // The drawer group spans both rows on the left, beside the display group above and the reader
    // group below.
    devices->addWidget(drawer, 0, 0, 2, 1);
    devices->addWidget(display, 0, 1);
    devices->addWidget(reader, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(general);
    layout->addWidget(switches);
    layout->addLayout(devices);
    layout->addLayout(actions);

    // In an editable box setCurrentText sets the edit text, so a stored value that is missing from
    // the list still shows and is saved again unchanged.
    ComboBox_srf->setCurrentText(p.inputMethod);
    ComboBox_QX_FS->setCurrentText(p.drawerOutput);
    ComboBox_QX_KZF->setCurrentText(p.drawerCommand);
    ComboBox_QX_BTL->setCurrentText(p.drawerBaudRate);
    ComboBox_GX_XH->setCurrentText(p.displayModel);
    ComboBox_GX_DK->setCurrentText(p.displayPort);
    ComboBox_Card_XH->setCurrentText(p.cardModel);
    ComboBox_Card_DK->setCurrentText(p.cardPort);
    int settlement = DBLookupComboboxEh_JSFS->findData(p.settlement);
    if (settlement < 0) {
        // A stored code no longer enabled is shown as it is, so saving keeps it.
        DBLookupComboboxEh_JSFS->addItem(p.settlement, p.settlement);
        // The added item is the last one: after a blank and three methods it is the fifth, so the
        // index is 5 - 1 = 4.
        settlement = DBLookupComboboxEh_JSFS->count() - 1;
    }
    DBLookupComboboxEh_JSFS->setCurrentIndex(settlement);
    CheckBox1->setChecked(p.autoNumber);
    CheckBox2->setChecked(p.autoDrawer);
    CheckBox3->setChecked(p.autoReceipt);
    CheckBox4->setChecked(p.addUpSameProduct);
    CheckBox5->setChecked(p.salespersonRequired);
    // Called by hand because the signal is not connected yet. It would not be enough to connect
    // earlier: selecting the blank item at index 0, which is already current, emits no change.
    DBLookupComboboxEh_JSFSKeyValueChanged();

    connect(DBLookupComboboxEh_JSFS, &QComboBox::currentIndexChanged, this,
            &TFormSetupPosCS::DBLookupComboboxEh_JSFSKeyValueChanged);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormSetupPosCS::BitBtn1Click);
    connect(BitBtn_Test, &QPushButton::clicked, this, &TFormSetupPosCS::BitBtn_TestClick);
    // reject() ends in done(), so leaving by this button also runs FormClose.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormSetupPosCS::DBLookupComboboxEh_JSFSKeyValueChanged()
{
    // For the item "01  Cash" the code is "01"; the text starts with "01  ", and mid(2 + 2) leaves
    // "Cash". The blank item and a re-added code without a name do not have the two blanks, so the
    // label is cleared. The item text built in FormCreate must keep this exact separator.
    const QString text = DBLookupComboboxEh_JSFS->currentText();
    const QString code = DBLookupComboboxEh_JSFS->currentData().toString();
    // The item reads code, two blanks and name; the name stands beside the box.
    st_jsfsmc->setText(text.startsWith(code + QStringLiteral("  ")) ? text.mid(code.size() + 2) : QString());
}

void TFormSetupPosCS::BitBtn1Click()
{
    // Fill in each field: saveCounterParameters writes the whole struct, so a field left out here
    // would overwrite the stored setting with its default.
    CounterParameters p;
    p.inputMethod = ComboBox_srf->currentText();
    // The code is taken from the item data, because the visible text also holds the name.
    p.settlement = DBLookupComboboxEh_JSFS->currentData().toString();
    p.drawerOutput = ComboBox_QX_FS->currentText();
    p.drawerCommand = ComboBox_QX_KZF->currentText();
    p.drawerBaudRate = ComboBox_QX_BTL->currentText();
    p.displayModel = ComboBox_GX_XH->currentText();
    p.displayPort = ComboBox_GX_DK->currentText();
    p.cardModel = ComboBox_Card_XH->currentText();
    p.cardPort = ComboBox_Card_DK->currentText();
    p.autoNumber = CheckBox1->isChecked();
    p.autoDrawer = CheckBox2->isChecked();
    p.autoReceipt = CheckBox3->isChecked();
    p.addUpSameProduct = CheckBox4->isChecked();
    p.salespersonRequired = CheckBox5->isChecked();
    if (!saveCounterParameters(p)) {
        // A settings file that cannot be written must not be reported as saved.
        foundation::prompter().message(kNotice, QStringLiteral("保存失败！设置文件无法写入。"),
                                       foundation::MessageIcon::Warning);
        return;
    }
    // The dialog stays open after saving. The operator context gets the saved values when the
    // dialog closes and FormClose reloads the options.
    foundation::prompter().message(kNotice, QStringLiteral("保存成功！"));
}

void TFormSetupPosCS::BitBtn_TestClick()
{
    // OpenCashDrawer takes no arguments, so the texts now in the boxes have to be in the context
    // before the call. Nothing is written to the ini, and the values stay in the context until the
    // options are loaded again.
    useDrawerValues(foundation::dm().context(), ComboBox_QX_FS->currentText(), ComboBox_QX_KZF->currentText(),
                    ComboBox_QX_BTL->currentText());
    foundation::OpenCashDrawer();
}

// Both accept() and reject() end here, which makes it the one place for the closing work.
// FormClose goes first because QDialog::done hides the dialog and emits finished; whoever reacts
// to that signal already finds the reloaded options.
void TFormSetupPosCS::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TFormSetupPosCS::FormClose()
{
    // exchange sets the flag and returns its former value in one step, so a repeated call leaves
    // at once and the options are not loaded a second time.
    if (std::exchange(m_closed, true))
        return;
    foundation::dm().LoadSystemOptions();
}

void TFormSetupPosCS::keyPressEvent(QKeyEvent* event)
{
    int key = event->key();
    // A key handled here must not reach QDialog, where Enter would click the default button
    // instead of just moving the focus. Keys it does not take go on to QDialog, so Escape can
    // still close the dialog.
    if (foundation::EnterToNextControl(this, QApplication::focusWidget(), key, 0))
        return;
    QDialog::keyPressEvent(event);
}

} // namespace pos_program
