/*
 * Builds the main window's start page from a local HTML file, and the step-by-step operation guide
 * dialog. A page's HTML passes through NavigatorBrowser::loadResource into the `loaded` hook,
 * which adds the help panel and disables links to commands that cannot run, before the browser
 * lays it out. Clicks return through anchorClicked and end as a main-window command, a page change
 * or an external open. Event filters on the MDI area and on the page's own frame keep the page
 * filling the area. The guide reads its check box from the default settings file and writes it
 * back whenever the dialog ends.
 */
#include "foundation/windows/navigator_window.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/session/data_module.h"
#include "foundation/session/navigator.h"
#include "foundation/windows/desktop_actions.h"
#include "foundation/windows/main_window.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QStyle>
#include <QTabWidget>
#include <QTextDocument>
#include <QVBoxLayout>

namespace foundation {

namespace {

const QString kPublic = QStringLiteral("Public");
const QString kGuideKey = QStringLiteral("ShowOperationGuide");

} // namespace

NavigatorBrowser::NavigatorBrowser(QWidget* parent) : QTextBrowser(parent) {}

// Hands HTML documents to `loaded` as decoded text and returns the result as a string, so the
// browser has no bytes left to decode. Images, style sheets and everything else, or any resource
// while `loaded` is unset, pass through as the base class delivered them.
QVariant NavigatorBrowser::loadResource(int type, const QUrl& name)
{
    QVariant resource = QTextBrowser::loadResource(type, name);
    if (type != QTextDocument::HtmlResource || !loaded)
        return resource;
    QString html;
    if (resource.userType() == QMetaType::QByteArray) {
        const QByteArray bytes = resource.toByteArray();
        // The decoder follows a byte order mark or the charset named in the page. It is invalid
        // when Qt does not support that charset, and the bytes are then read as UTF-8.
        QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
        html = decoder.isValid() ? QString(decoder(bytes)) : QString::fromUtf8(bytes);
    } else if (resource.userType() == QMetaType::QString) {
        html = resource.toString();
    } else {
        // A page that could not be read arrives as an empty variant and leaves here, so the hook
        // never completes a document that does not exist.
        return resource;
    }
    return loaded(html);
}

TFormNavigator::TFormNavigator(TFormMain& main, QWidget* parent) : QWidget(parent), m_main(&main)
{
    setObjectName(QStringLiteral("FormNavigator"));
    setWindowTitle(QStringLiteral("导航窗口"));
    // Closing the page frees it. The main window holds it by QPointer, so its navigator() turns
    // null by itself.
    setAttribute(Qt::WA_DeleteOnClose);

    WebBrowser1 = new NavigatorBrowser(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setFrameShape(QFrame::NoFrame);
    // Every link comes to the dispatch; the page itself never follows one.
    WebBrowser1->setOpenLinks(false);
    // The hook must be in place before setSource at the end of the constructor, because setSource
    // loads the document at once and the first page would otherwise appear without panel and link
    // checks.
    WebBrowser1->loaded = [this](const QString& html) { return WebBrowser1DocumentComplete(html); };
    connect(WebBrowser1, &QTextBrowser::anchorClicked, this, &TFormNavigator::WebBrowser1BeforeNavigate2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WebBrowser1);

    // The links follow the operator's rights, also after a user switch.
    connect(&main, &TFormMain::menuRightsApplied, WebBrowser1, &QTextBrowser::reload);
    // The area is only compared and filtered later, so a main window without one just leaves the
    // page without resize tracking.
    if (QMdiArea* area = main.mdiArea()) {
        m_area = area;
        area->installEventFilter(this);
    }
    WebBrowser1->setSource(QUrl::fromLocalFile(ProgramFolder::filePath(QStringLiteral("Navigator/index.htm"))));
}

void TFormNavigator::WebBrowser1BeforeNavigate2(const QUrl& address)
{
    // A coded link is finished here even when its code maps to no command or the main window is
    // gone: it returns without navigating, so the address is never treated as a page or opened
    // outside.
    if (const std::optional<int> code = linkCode(address.toString())) {
        const QString command = navigatorCommand(*code);
        if (!command.isEmpty() && m_main)
            m_main->runCommand(command);
        return;
    }
    // A relative address is resolved against the current page: "a.htm" on Navigator/index.htm
    // becomes Navigator/a.htm, while an absolute address stays as it is. Local and qrc targets go
    // through setSource and thus through the `loaded` hook again.
    const QUrl target = WebBrowser1->source().resolved(address);
    if (target.isLocalFile() || target.scheme() == u"qrc")
        WebBrowser1->setSource(target);
    else
        desktopActions().open(target.toString());
}

// Runs for every HTML document loaded, and again on each reload after the menu rights change, so
// the online state, the brand data and the usable commands are read afresh each time.
QString TFormNavigator::WebBrowser1DocumentComplete(const QString& html) const
{
    const Brand& brand = dm().brand();
    HelpPanelInput input;
    input.online = desktopActions().online();
    input.supportContacts = brand.supportContacts;
    input.chatAddress = brand.chatAddress;
    input.web = brand.web;
    input.phone = brand.phone;
    // The predicate holds a guarded pointer and answers false once the main window is gone. The
    // panel is injected first, so links inside it pass the same command check as those of the
    // page.
    const QPointer<TFormMain> main = m_main;
    return disableCommandLinks(injectHelpPanel(html, helpPanelHtml(input)),
                               [main](const QString& command) { return main && main->commandRuns(command); });
}

// The MDI frame becomes the parent only after construction, when the main window adds the page to
// its area, so the frame's filter is installed here. The comparison with m_frame keeps repeated
// shows from installing it again, while the placement is repeated on each show.
void TFormNavigator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (frame && m_frame != frame) {
        m_frame = frame;
        frame->installEventFilter(this);
    }
    if (m_main)
        m_main->PlaceChildForm(this, QStringLiteral("F"), QString());
}

// Tells whether a point in frame coordinates lies on the caption bar, between the frame's border
// and the top of the page. With a border of 4 and the page starting at 30, y from 4 to 29 counts;
// 0 to 3 is the resize edge and 30 is already the page.
bool TFormNavigator::onCaption(const QPoint& framePosition) const
{
    if (!m_frame)
        return false;
    const int border = m_frame->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, m_frame);
    return framePosition.y() >= border && framePosition.y() < mapTo(m_frame, QPoint(0, 0)).y();
}

bool TFormNavigator::eventFilter(QObject* watched, QEvent* event)
{
    // The page fills the client area and stays there: its caption bar does not drag it, and it
    // follows the client area's size.
    if (m_area && watched == m_area) {
        // A hidden page is left alone because showEvent places it when it appears again. The event
        // itself goes on to the area, which still needs it for its own layout.
        if (event->type() == QEvent::Resize && isVisible() && m_main)
            m_main->PlaceChildForm(this, QStringLiteral("F"), QString());
        return false;
    }
    if (watched != m_frame)
        return false;
    switch (event->type()) {
    // The press is only remembered and still reaches the frame, so activation and the caption
    // buttons keep working.
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        m_captionPressed = mouse->button() == Qt::LeftButton && onCaption(mouse->position().toPoint());
        return false;
    }
    // Swallowing the double click on the caption keeps the frame from changing between its normal
    // and maximized state.
    case QEvent::MouseButtonDblClick:
        return onCaption(static_cast<QMouseEvent*>(event)->position().toPoint());
    case QEvent::MouseMove:
        // Only a move that began with a left press on the caption is swallowed. A press at y 2
        // with a border of 4 leaves m_captionPressed false, so its moves pass through.
        return m_captionPressed && (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton);
    case QEvent::MouseButtonRelease:
        m_captionPressed = false;
        return false;
    default:
        return false;
    }
}

QWidget* createNavigator(TFormMain& main)
{
    return new TFormNavigator(main);
}

// Only stores the factory; a page is made when the main window shows its navigator, so this has to
// run before that.
void installNavigator(TFormMain& main)
{
    main.setNavigatorFactory(createNavigator);
}

namespace {

// One step of the guide as UTF-8 text. The position in the table decides the button number, the
// tab index and the grouping, so inserting or moving a step also affects the index tests in the
// dialog's constructor.
struct GuideStep
{
    const char* caption;
    const char* text;
};

// The instruction pages name the menu paths as this program's main menu names them.
const GuideStep kGuideSteps[] = {
    {"1.打开软件(开始)", "1. 第一次使用本软件时，请在登录窗口选择帐套，以系统管理员“admin”的身份登录。\n\n"
                         "2. 需要新建帐套或修改帐套的连接设置时，请点击登录窗口的“帐套”按钮进行帐套配置。\n\n"
                         "3. 管理员录入员工资料后，新员工用自己的登录名登录，登录名默认为员工姓名的拼音首字母。\n\n"
                         "4. 新员工的操作权限由系统管理员在“系统维护->权限设置”中授予。\n\n"
                         "5. 新员工登录后，请在“系统维护->密码修改”中设置自己的密码。"},
    {"2.录入基础资料", "在“基础资料”菜单中录入本单位的基础资料：\n\n"
                       "1. 基础资料->职务资料、员工资料、仓库资料；\n\n"
                       "2. 基础资料->会员级别、充值类型、往来单位（供货商、客户和会员）；\n\n"
                       "3. 基础资料->商品类别、商品资料；\n\n"
                       "4. 基础资料->会计科目、结算方式。\n\n"
                       "建议先录入商品类别，再录入商品资料；会计科目只在使用会计功能时需要整理。"},
    {"3.设置帐套选项", "在“系统维护->帐套选项”中设置本帐套的选项，例如单位名称、地址、电话、金额和数量的小数位数、"
                       "是否允许负库存、默认的供货商和客户等。\n\n"
                       "帐套选项影响所有操作员，请由系统管理员在启用帐套之前设置好。"},
    {"4.录入期初数据", "启用帐套之前，在“系统维护->期初数据”中录入开始使用本软件时的期初数据：\n\n"
                       "1. 系统维护->期初数据->期初商品库存：各仓库商品的期初数量和金额；\n\n"
                       "2. 系统维护->期初数据->期初往来余额：供货商和客户的应收、应付等期初余额；\n\n"
                       "3. 系统维护->期初数据->期初科目余额：各会计科目的期初余额（使用会计功能时录入）。\n\n"
                       "期初单据录入后需要审核才能生效。"},
    {"5.启用帐套", "期初数据核对无误后，在“系统维护->帐套启用”中启用帐套，并确定启用的会计年度和月份。\n\n"
                   "启用后，主窗口状态栏显示当前的会计期间。"
                   "如需重新调整期初数据，可由有权限的操作员在同一菜单（此时显示为“帐套取消启用”）中取消启用。"},
    {"6.录入业务单据",
     "在“业务管理”菜单中录入日常的业务单据：\n\n"
     "1. 采购：采购订货单、采购入库单、采购退货单；\n\n"
     "2. 销售：销售订货单、销售出库单、销售退货单；\n\n"
     "3. 库存：调拨单、报损单、报溢单、盘点单、调价单等；\n\n"
     "4. 结算：收款单、付款单、核销单；\n\n"
     "5. 出纳：收入单、支出单、转帐单。\n\n"
     "单据保存后需要审核，审核后的单据才记入库存和往来帐。门店前台的销售在“辅助功能->前台销售”中进行。"},
    {"7.进销存业务查询", "在“报表查询”菜单中查询业务情况：\n\n"
                         "1. 报表查询->采购报表：采购订单、采购开单的汇总表和明细表，商品进价分析等；\n\n"
                         "2. 报表查询->销售报表：销售订单、销售开单的汇总表、明细表和日报表，员工提成等；\n\n"
                         "3. 报表查询->库存报表：商品库存明细、库存分析、库存报警、进销存台帐等；\n\n"
                         "4. 报表查询->往来报表：收款付款情况、应收应付账款等；\n\n"
                         "5. 报表查询->业务单据查找：按条件查找已录入的业务单据。"},
    {"8.编制记帐凭证", "使用会计功能时，在“财务管理->编制记帐凭证”中把已审核的业务单据生成记帐凭证；"
                       "业务单据以外的经济业务，在“财务管理->登记记帐凭证”中直接填写凭证。\n\n"
                       "凭证可以在“财务管理->凭证查询”中查询，总账、明细账、科目余额表也在“财务管理”菜单中。"},
    {"9.月末结转损益",
     "每个会计月的业务和凭证处理完毕后，在“财务管理->月末结转损益”中把损益类科目的余额结转到本年利润，"
     "并进入下一个会计月。\n\n"
     "结转后可以在“财务管理->利润表”和“财务管理->资产负债表”中查看本月的报表。"},
    {"10.年终结转(结束)", "一个会计年度结束时，在“系统维护->年终结转”中进行年终结转：\n\n"
                          "1. 先备份帐套；\n\n"
                          "2. 把本年的期末库存、科目余额、未结清的往来和会员余额结转为下一年度的期初数据；\n\n"
                          "3. 根据需要清理本年度的业务数据。\n\n"
                          "结转完成后，即可在新的年度继续录入业务单据。"},
};

} // namespace

TFormOperationGuide::TFormOperationGuide(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormOperationGuide"));
    setWindowTitle(QStringLiteral("操作向导(操作流程)"));

    Label1 = new QLabel(QStringLiteral(" 请新用户按照以下步骤启用软件。"), this);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);

    auto* steps = new QVBoxLayout;
    auto* accounting = new QGroupBox(QStringLiteral("若不使用会计功能,这两步可以不做"), this);
    auto* accountingSteps = new QVBoxLayout(accounting);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Each pass adds one button and one tab, so a button's position in stepButtons equals the
    // index of its tab. Button1Click depends on this.
    for (int i = 0; i < int(std::size(kGuideSteps)); ++i) {
        const QString caption = QString::fromUtf8(kGuideSteps[i].caption);
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QStringLiteral("Button%1").arg(i + 1));
        connect(button, &QPushButton::clicked, this, [this, button] { Button1Click(button); });
        stepButtons.append(button);
        // Indices 7 and 8 are steps 8 and 9, the accounting steps. Their group box enters the
        // column at index 7, after the button of step 7 and before that of step 10, which keeps
        // the steps in reading order.
        if (i == 7 || i == 8)
            accountingSteps->addWidget(button);
        else
            steps->addWidget(button);
        if (i == 7)
            steps->addWidget(accounting);

        auto* memo = new QPlainTextEdit(QString::fromUtf8(kGuideSteps[i].text), PageControl1);
        memo->setObjectName(QStringLiteral("Memo%1").arg(i + 1));
        memo->setReadOnly(true);
        PageControl1->addTab(memo, QStringLiteral("【") + caption + QStringLiteral("】操作说明"));
    }
    steps->addStretch();

    CheckBox1 = new QCheckBox(QStringLiteral("下次进入软件时不再显示<<操作向导>>窗口"), this);
    CheckBox1->setChecked(operationGuideSwitchedOff());
    btClose = new QPushButton(QStringLiteral("关闭<<操作向导>>窗口"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    connect(btClose, &QPushButton::clicked, this, &TFormOperationGuide::btCloseClick);

    auto* middle = new QHBoxLayout;
    middle->addLayout(steps);
    middle->addWidget(PageControl1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(CheckBox1);
    bottom->addStretch();
    bottom->addWidget(btClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);
    resize(680, 460);

    // Runs last because it needs all tabs: it hides every page except that of the first step.
    Button1Click(stepButtons.first());
}

void TFormOperationGuide::Button1Click(QPushButton* sender)
{
    // The lookup gives -1 for a null or foreign button, and the visible page then stays.
    const int index = int(stepButtons.indexOf(sender));
    if (index < 0)
        return;
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->setTabVisible(i, i == index);
    // Hiding the current tab makes the tab widget choose another one, so the wanted page is
    // selected after the loop.
    PageControl1->setCurrentIndex(index);
    PageControl1->setTabText(index, QStringLiteral("【") + sender->text() + QStringLiteral("】操作说明"));
}

void TFormOperationGuide::btCloseClick()
{
    // close() reaches done() through the dialog's reject(), so the setting is written there and
    // needs no call here.
    close();
}

void TFormOperationGuide::FormClose()
{
    IniFile& ini = defaultIni();
    ini.writeBool(kPublic, kGuideKey, CheckBox1->isChecked());
    ini.save();
}

// The button, Escape and the close box all end in done(), which makes it the one place that stores
// the check box, whatever the result.
void TFormOperationGuide::done(int result)
{
    FormClose();
    QDialog::done(result);
}

bool operationGuideSwitchedOff()
{
    // A missing key reads as true, so the guide counts as switched off until the dialog has been
    // ended once with the box cleared.
    return defaultIni().readBool(kPublic, kGuideKey, true);
}

} // namespace foundation
