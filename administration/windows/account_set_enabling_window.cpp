/*
 * Shows whether the account set is enabled and lets the user switch that state with one button.
 * The rules and the stored values live in m_enabling; the window copies the typed year and month
 * into it, calls toggle, and redraws itself from it through showState. The constructor has to
 * build the widgets before it opens m_enabling and calls showState, since showState writes to
 * nearly all of them.
 */
#include "administration/windows/account_set_enabling_window.h"

#include "foundation/core/prompter.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace administration {

TFormZT_QY::TFormZT_QY(QWidget* parent) : QDialog(parent), m_enabling(foundation::prompter())
{
    setObjectName(QStringLiteral("TFormZT_QY"));
    setWindowTitle(QStringLiteral("帐套启用状态设置"));

    PageControl1 = new QTabWidget(this);
    TabSheet1 = new QWidget(PageControl1);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget(PageControl1);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    // showState addresses the pages by position, so enabling must stay at 0 and cancelling at 1.
    PageControl1->addTab(TabSheet1, QStringLiteral("帐套启用"));
    PageControl1->addTab(TabSheet2, QStringLiteral("帐套取消启用"));
    auto* enableText = new QLabel(QStringLiteral("帐套启用后开始会计期间，期初数据不能再录入。"), TabSheet1);
    enableText->setWordWrap(true);
    (new QVBoxLayout(TabSheet1))->addWidget(enableText);
    auto* cancelText = new QLabel(QStringLiteral("取消启用后帐套回到初始状态，期初数据可以重新录入。"), TabSheet2);
    cancelText->setWordWrap(true);
    (new QVBoxLayout(TabSheet2))->addWidget(cancelText);

    PanelMsg = new QWidget(this);
    PanelMsg->setObjectName(QStringLiteral("PanelMsg"));
    DBEdit_QYND = new QLineEdit(PanelMsg);
    DBEdit_QYND->setObjectName(QStringLiteral("DBEdit_QYND"));
    DBEdit_QYND->setMaxLength(4);
    DBEdit_QYYF = new QLineEdit(PanelMsg);
    DBEdit_QYYF->setObjectName(QStringLiteral("DBEdit_QYYF"));
    DBEdit_QYYF->setMaxLength(2);
    DBEdit_DQYF = new QLineEdit(PanelMsg);
    DBEdit_DQYF->setObjectName(QStringLiteral("DBEdit_DQYF"));
    DBEdit_DQYF->setReadOnly(true);
    lbMsg = new QLabel(PanelMsg);
    lbMsg->setObjectName(QStringLiteral("lbMsg"));
    auto* fields = new QFormLayout(PanelMsg);
    fields->addRow(QStringLiteral("启用年度"), DBEdit_QYND);
    fields->addRow(QStringLiteral("启用月份"), DBEdit_QYYF);
    fields->addRow(QStringLiteral("当前月份"), DBEdit_DQYF);
    fields->addRow(lbMsg);

    // Created without a caption; showState sets it, because the action changes with the state.
    BitBtn1 = new QPushButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出(&E)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addWidget(PanelMsg);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &TFormZT_QY::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);

    // The result is only kept for the caller to ask through opened(); the widgets are filled
    // either way.
    m_opened = m_enabling.open();
    showState();
}

TFormZT_QY::~TFormZT_QY() = default;

void TFormZT_QY::showState()
{
    const bool enabled = m_enabling.enabled();
    // One tab is visible at a time, and the current page is moved to it. The year and month can be
    // typed only while the set is not enabled.
    PageControl1->setTabVisible(0, !enabled);
    PageControl1->setTabVisible(1, enabled);
    PageControl1->setCurrentIndex(enabled ? 1 : 0);
    DBEdit_QYND->setText(m_enabling.yearText);
    DBEdit_QYYF->setText(m_enabling.monthText);
    // Month 0 stands for no current month and shows as an empty field, while 3 shows as "3".
    DBEdit_DQYF->setText(m_enabling.currentMonth() == 0 ? QString() : QString::number(m_enabling.currentMonth()));
    DBEdit_QYND->setReadOnly(enabled);
    DBEdit_QYYF->setReadOnly(enabled);
    lbMsg->setText(m_enabling.stateText());
    BitBtn1->setText(m_enabling.actionCaption());
}

void TFormZT_QY::BitBtn1Click()
{
    // The typed texts must be in m_enabling before toggle runs, as it takes no values of its own.
    // When it returns false the window is not redrawn, so the entries stay for another try.
    m_enabling.yearText = DBEdit_QYND->text();
    m_enabling.monthText = DBEdit_QYYF->text();
    if (m_enabling.toggle(this))
        showState();
}

} // namespace administration
