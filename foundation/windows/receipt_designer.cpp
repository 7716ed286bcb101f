/*
 * Edits the receipt-format file at m_path in a modal dialog. The constructor builds the controls
 * and then calls load(), which reads a ReceiptFormat out of an IniFile and spreads it over them;
 * btSaveClick() goes the other way and writes the controls back. The file read at the start may
 * differ from the one saved to, so a design can begin from another format without touching it.
 * m_printer carries the printer name, which has no control, from load to save.
 */
#include "foundation/windows/receipt_designer.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/prompter.h"
#include "foundation/print/receipt_format.h"
#include "foundation/session/data_module.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace foundation {
namespace {

// Upper limit of both blank-line boxes. QSpinBox clamps what it is given, so a file that asks for
// 120 shows 99.
constexpr int kMostBlankLines = 99;

/// The lines of a text area, one template line per text line; a final line break adds no empty line.
QStringList areaLines(const QPlainTextEdit* area)
{
    // For example "a\n\nb\n" loses its last break and splits into "a", "" and "b", so blank lines
    // between others are kept as template lines.
    QString text = area->toPlainText();
    // Splitting an empty string would give one empty string, that is one blank receipt line; an
    // empty area has to give no lines.
    if (text.isEmpty())
        return {};
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.split(u'\n');
}

QString helpText()
{
    // The help shows the field names between the operator's own separators, and falls back to "["
    // and "]" for whichever of the two is not set.
    const OperatorContext& context = dm().context();
    const QString l = context.separatorL.isEmpty() ? QStringLiteral("[") : context.separatorL;
    const QString r = context.separatorR.isEmpty() ? QStringLiteral("]") : context.separatorR;
    // Builds one help row: with the default separators token("sl", "数量") gives "[sl]  数量" and a
    // line break. The name is plain ASCII, the meaning is UTF-8 and has to be decoded as such.
    const auto token = [&](const char* name, const char* meaning) {
        return l + QLatin1String(name) + r + QStringLiteral("  ") + QString::fromUtf8(meaning) + u'\n';
    };
    QString text = QStringLiteral("说明：\n"
                                  "1. 表头区的内容在小票开头打印一次；表体区的内容对单据的每一行各打印一次；"
                                  "表尾区的内容在小票末尾打印一次。每个区一行对应小票的一行。\n"
                                  "2. 常见的小票打印机每行打印32个字符。\n"
                                  "3. 字段写作") +
                   l + QStringLiteral("字段名") + r + QStringLiteral("，或") + l + QStringLiteral("字段名,宽度") + r +
                   QStringLiteral("：给出宽度时文字左对齐、数字右对齐，不足补空格，超出截断；一个汉字占两个字符。\n"
                                  "4. 打印机接在USB口上或在其他电脑上时，打印机端口请选择“驱动”，"
                                  "并正确安装该打印机的驱动程序。\n\n"
                                  "字段：\n");
    // The list is kept by hand; a field not added here does not show in the help.
    text += token("id", "单据编号") + token("rq", "单据日期") + token("dwbm", "单位编码") + token("dwmc", "单位名称") +
            token("ckmc", "仓库名称") + token("jsfs", "结算方式") + token("jbrbm", "经办人编码") +
            token("jbrmc", "经办人名称") + token("czybm", "操作员编码") + token("czymc", "操作员名称") +
            token("now", "当前日期时间") + token("jqh", "机器号") + token("spbm", "商品编码") +
            token("spmc", "商品名称") + token("jldw", "计量单位") + token("sx01", "属性一") + token("sx02", "属性二") +
            token("txm", "条形码") + token("hwbh", "货位编号") + token("kcsl", "库存数量") + token("sl", "数量") +
            token("yj", "原价") + token("dj", "单价") + token("dj_lsj", "零售价") + token("zk", "折扣") +
            token("zke", "折扣额") + token("se", "税额") + token("je", "金额") + token("hj", "合计") +
            token("zhj", "总合计") + token("tje", "调减额") + token("zzk", "总折扣") +
            token("zk_add_tj", "总折扣+调减额") + token("yhe", "优惠额") + token("yjs", "应结算") +
            token("xjs", "现结算") + token("wjs", "未结算") + token("sk", "收款") + token("zl", "找零") +
            token("bcjf", "本次积分") + token("ljjf", "累计积分") + token("syjf", "剩余积分") +
            token("dwlb", "单位类别") + token("hyjb", "会员级别") + token("hykh", "会员卡号") +
            token("qz_all", "往来余额") + token("qz_prior", "本单以前的往来余额") + QStringLiteral("交班单：\n") +
            token("jbr", "交班人") + token("gbr", "接班人") + token("csje", "初始现金") + token("kdsl", "销售单数") +
            token("tdsl", "退货单数") + token("czsl", "充值单数") + token("bbsk", "收现金") + token("bbtk", "退现金") +
            token("bbcz", "充现金") + token("yyje", "营业现金") + token("qxje", "现金合计") +
            token("bbye", "留存现金") + token("yjs_jb", "应结算合计") + token("ejs_jb", "已结算合计") +
            token("wjs_jb", "未结算合计") + token("tje_jb", "调减额合计") + token("zzk_jb", "总折扣合计") +
            token("jsfs_jb", "结算方式名称") + token("jsje_jb", "该结算方式的金额");
    return text;
}

QPlainTextEdit* templateArea(const QString& hint)
{
    // Created without a parent; the layout it is added to hands it to the dialog, which then
    // deletes it.
    auto* area = new QPlainTextEdit;
    area->setPlaceholderText(hint);
    area->setToolTip(hint);
    // With wrapping off, a long template line stays one row on screen, as it is one line of the
    // receipt template.
    area->setLineWrapMode(QPlainTextEdit::NoWrap);
    return area;
}

} // namespace

TFormSetupXPFormat::TFormSetupXPFormat(const QString& path, QWidget* parent, const QString& startFrom)
    : QDialog(parent), m_path(path)
{
    setWindowTitle(QStringLiteral("小票打印格式设计") + QStringLiteral(" - ") + path);

    port = new QComboBox;
    port->addItems({QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3"), kReceiptDriverPort});
    blankBefore = new QSpinBox;
    blankBefore->setRange(0, kMostBlankLines);
    blankAfter = new QSpinBox;
    blankAfter->setRange(0, kMostBlankLines);
    autoCut = new QCheckBox(QStringLiteral("自动切纸"));
    titleArea = templateArea(QStringLiteral("表头区"));
    dataArea = templateArea(QStringLiteral("表体区"));
    footerArea = templateArea(QStringLiteral("表尾区"));
    help = new QPlainTextEdit(helpText());
    help->setReadOnly(true);
    btSave = new QPushButton(QStringLiteral("保存[&S]"));
    btExit = new QPushButton(QStringLiteral("退出[&E]"));

    auto* settings = new QFormLayout;
    settings->addRow(QStringLiteral("打印机端口："), port);
    settings->addRow(QStringLiteral("表头空行："), blankBefore);
    settings->addRow(QStringLiteral("表尾空行："), blankAfter);
    settings->addRow(autoCut);
    auto* areas = new QVBoxLayout;
    areas->addLayout(settings);
    areas->addWidget(titleArea, 1);
    areas->addWidget(dataArea, 1);
    areas->addWidget(footerArea, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(areas, 3);
    body->addWidget(help, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btSave);
    buttons->addWidget(btExit);
    // Setting the outer layout on the dialog is what gives the parentless widgets in the nested
    // layouts their owner.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttons);

    connect(btSave, &QPushButton::clicked, this, &TFormSetupXPFormat::btSaveClick);
    connect(btExit, &QPushButton::clicked, this, &TFormSetupXPFormat::btExitClick);
    // Comes last because load() writes into the controls. Only the two buttons are connected, so
    // filling the controls sets nothing off.
    load(startFrom.isEmpty() ? m_path : startFrom);
}

void TFormSetupXPFormat::load(const QString& from)
{
    IniFile file;
    file.load(from);
    const ReceiptFormat format = ReceiptFormat::read(file);
    // A port the list does not offer is shown as it is, so that saving keeps it.
    if (port->findText(format.port) < 0)
        port->addItem(format.port);
    // The box is not editable, so setCurrentText() takes effect just for a text in the list; that
    // is why an unlisted port is added before this call.
    port->setCurrentText(format.port);
    m_printer = format.printer;
    blankBefore->setValue(format.blankBefore);
    blankAfter->setValue(format.blankAfter);
    autoCut->setChecked(format.autoCut);
    titleArea->setPlainText(format.title.join(u'\n'));
    dataArea->setPlainText(format.data.join(u'\n'));
    footerArea->setPlainText(format.footer.join(u'\n'));
}

void TFormSetupXPFormat::btSaveClick()
{
    // Reads the target again, even when the design started from another file, and lays the format
    // over it. save() below takes no path and relies on this load.
    IniFile file;
    file.load(m_path);
    ReceiptFormat format;
    format.port = port->currentText();
    format.printer = m_printer;
    format.blankBefore = blankBefore->value();
    format.blankAfter = blankAfter->value();
    format.autoCut = autoCut->isChecked();
    format.title = areaLines(titleArea);
    format.data = areaLines(dataArea);
    format.footer = areaLines(footerArea);
    format.write(file);
    // A new design of the kind goes to its custom folder, made on the first save.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // A failed write leaves the dialog open with everything typed still in it. After a successful
    // one it stays open too, and the user leaves with the exit button.
    if (!file.save()) {
        prompter().message(QStringLiteral("提示："), QStringLiteral("保存失败！原因：无法写入文件") + m_path,
                           MessageIcon::Warning);
        return;
    }
    prompter().message(QStringLiteral("提示："), QStringLiteral("保存成功！"));
}

void TFormSetupXPFormat::btExitClick()
{
    reject();
}

void designReceiptFormat(const FormatDesign& design, const PrintJob*, QWidget* parent)
{
    // The constructor takes the save path first and the starting file last; an empty openPath
    // makes it load savePath itself. The result of exec() is not needed, since saving happens
    // inside the dialog.
    TFormSetupXPFormat designer(design.savePath, parent, design.openPath);
    designer.exec();
}

} // namespace foundation
