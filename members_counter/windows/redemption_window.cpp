/*
 * Edits one points redemption and lists a member's past redemptions in a read-only grid. The
 * document window works on a `RedemptionModel` created for its base class: showing the master
 * fills the contents box and the remaining points, and `commitOwnEdits` takes changed contents
 * back into the master. The history button passes the member's name and code from the master to
 * the history dialog, which reads its rows while it is being built and is handed out only when
 * that reading succeeded.
 */
#include "members_counter/windows/redemption_window.h"

#include "documents/windows/panel_widgets.h"
#include "foundation/db/data_set_model.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/data_grid.h"
#include "members_counter/redemption.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace members_counter {

// `m_redemption` is the model just given to the base class, seen through its own type, so the cast
// holds only while `model()` returns that same object. Virtual calls made inside the base
// constructor would not reach the overrides below; `initialise()` is therefore called from this
// body, once the controls those overrides use exist.
TFormHY_DFD::TFormHY_DFD(QWidget* owner)
    : MemberDocumentWindow(new RedemptionModel, QString(), owner), m_redemption(static_cast<RedemptionModel*>(&model()))
{
    setObjectName(QStringLiteral("FormHY_DFD"));
    setWindowTitle(QStringLiteral("兑现积分单"));
    // The points go into the box the base class supplies through `paidNowBox()`; no separate edit
    // is created for them.
    DBEdit_DXJF = paidNowBox();
    DBComboBox_DXNR = new QComboBox(this);
    DBComboBox_DXNR->setObjectName(QStringLiteral("DBComboBox_DXNR"));
    DBComboBox_DXNR->setEditable(true);
    DBComboBox_DXNR->setProperty("tag", 9);
    stSYJF = new QLabel(this);
    stSYJF->setObjectName(QStringLiteral("stSYJF"));
    stSYJF->setFrameShape(QFrame::Panel);
    stSYJF->setFrameShadow(QFrame::Sunken);
    stSYJF->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Reserves room for nine digits and two decimals, so the label keeps its width while it is
    // blank.
    stSYJF->setMinimumWidth(stSYJF->fontMetrics().horizontalAdvance(QStringLiteral("000000000.00")));
    btDXLC = documents::panel::pushButton("btDXLC", QStringLiteral("兑现历程(&H)"), this);
    btTS->setToolTip(QStringLiteral("Alt+W 选择往来单位"));
    DBMemo_BZ->setToolTip(QStringLiteral("Ctrl+Enter 换行"));
    addSettlementField({QStringLiteral("兑现积分："), DBEdit_DXJF});
    addSettlementField({QStringLiteral("兑现内容："), DBComboBox_DXNR});
    addSettlementField({QStringLiteral("剩余积分："), stSYJF});
    addSettlementField({QString(), btDXLC});
    connect(btDXLC, &QPushButton::clicked, this, &TFormHY_DFD::btDXLCClick);
    // `activated` reports a choice by the user, not a change made by code, so filling the box from
    // the master does not come back as an edit.
    connect(DBComboBox_DXNR, &QComboBox::activated, this, [this] { commitOwnEdits(); });
    initialise();
}

std::unique_ptr<TFormHY_DFD> TFormHY_DFD::CreateForMember(QWidget* owner, const QString& member)
{
    auto form = std::make_unique<TFormHY_DFD>(owner);
    form->startForMember(member);
    return form;
}

std::unique_ptr<TFormHY_DFD> TFormHY_DFD::CreateForDocument(QWidget* owner, const QString& number)
{
    auto form = std::make_unique<TFormHY_DFD>(owner);
    form->openNumber(number);
    return form;
}

void TFormHY_DFD::afterFormCreate()
{
    MemberDocumentWindow::afterFormCreate();
    // Adding items to an empty combo box makes the first one current. The blocker keeps that from
    // being announced as a change; the text that belongs to the document is set in
    // `afterShowMaster`.
    const QSignalBlocker quiet(DBComboBox_DXNR);
    DBComboBox_DXNR->addItems(m_redemption->storedContents());
}

void TFormHY_DFD::afterShowMaster()
{
    MemberDocumentWindow::afterShowMaster();
    {
        const QSignalBlocker quiet(DBComboBox_DXNR);
        DBComboBox_DXNR->setEditText(m_redemption->masterText(QStringLiteral("DXNR")));
    }
    // Without a member code the label stays blank instead of showing a zero balance; with one,
    // 120.5 points read "120.50".
    const bool member = !m_redemption->masterText(QStringLiteral("DWBM")).isEmpty();
    stSYJF->setText(member ? QString::number(m_redemption->remainingPoints(), 'f', 2) : QString());
}

void TFormHY_DFD::commitOwnEdits()
{
    // Nothing is written back while `showing()` holds, without an open document, or once the
    // document is approved.
    if (showing() || !m_redemption->isOpen() || m_redemption->isApproved())
        return;
    const QString content = DBComboBox_DXNR->currentText();
    // Choosing the text the master already holds leaves the master untouched.
    if (content != m_redemption->masterText(QStringLiteral("DXNR")))
        m_redemption->setMasterValue(QStringLiteral("DXNR"), content);
}

QWidget* TFormHY_DFD::ownControl(const QString& field) const
{
    if (field == u"DXJF")
        return DBEdit_DXJF;
    if (field == u"DXNR")
        return DBComboBox_DXNR;
    return nullptr;
}

void TFormHY_DFD::btDXLCClick()
{
    const QString member = m_redemption->masterText(QStringLiteral("DWBM"));
    if (member.isEmpty())
        return;
    // The dialog has this window as its Qt parent but belongs to the local pointer: its
    // destruction at the end of the handler also takes it off the parent's child list, so it is
    // not deleted twice.
    const std::unique_ptr<TFormHY_Dxjf> history =
        TFormHY_Dxjf::CreateForMember(this, m_redemption->masterText(QStringLiteral("DWMC")), member);
    if (history)
        history->exec();
}

// ------------------------------------------------------------------------------------------------

std::unique_ptr<TFormHY_Dxjf> TFormHY_Dxjf::CreateForMember(QWidget* owner, const QString& memberName,
                                                            const QString& memberCode)
{
    // The constructor is private, so `make_unique` cannot be used. It cannot return a failure
    // either, so `m_opened` carries the result and a form without data is dropped here.
    std::unique_ptr<TFormHY_Dxjf> form(new TFormHY_Dxjf(owner, memberName, memberCode));
    if (!form->m_opened)
        form.reset();
    return form;
}

TFormHY_Dxjf::TFormHY_Dxjf(QWidget* owner, const QString& memberName, const QString& memberCode) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormHY_Dxjf"));
    setWindowTitle(QStringLiteral("兑现积分历程-") + memberName);
    DBGridEh1 = new foundation::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1);
    resize(640, 320);

    // The rows are read before the grid is attached to the list; on failure the columns stay
    // unset, since `CreateForMember` discards the form.
    m_opened = LoadRedemptionHistory(foundation::dm().accountSet(), memberCode, m_list);
    if (!m_opened)
        return;
    DBGridEh1->setDataSet(&m_list);
    foundation::DataSetModel* fields = DBGridEh1->dataModel();
    fields->setReadOnly(true);
    const struct
    {
        const char* field;
        const char* caption;
        int width;
    } columns[] = {{"RQ", "开单日期", 10},   {"ID", "单据编号", 16},  {"DXJF", "兑现积分", 10},
                   {"DXNR", "兑现内容", 30}, {"JBRMC", "经办人", 10}, {"BZ", "备注", 30}};
    for (const auto& column : columns) {
        const QString field = QString::fromLatin1(column.field);
        // Starts from the field's existing description, so properties not assigned below keep
        // their values.
        foundation::FieldInfo info = fields->fieldInfo(field);
        info.caption = QString::fromUtf8(column.caption);
        info.displayWidth = column.width;
        if (field == u"RQ") {
            info.kind = foundation::FieldKind::Date;
            info.displayFormat = QStringLiteral("YYYY/MM/DD");
        } else if (field == u"DXJF") {
            info.kind = foundation::FieldKind::Number;
            info.decimals = 2;
            info.displayFormat = QStringLiteral("0.00");
        }
        fields->setFieldInfo(field, info);
    }
    DBGridEh1->setFooter(QStringLiteral("RQ"), QStringLiteral("合计"), QStringLiteral("DXJF"));
    // Rows count from zero: five redemptions put the cursor on row 4, the last one, and an empty
    // list passes -1.
    DBGridEh1->setCurrentRow(m_list.rowCount() - 1);
}

// Deleting the grid by hand also removes it from the dialog's children, so the `QDialog` cleanup
// that follows does not delete it again.
TFormHY_Dxjf::~TFormHY_Dxjf()
{
    // The grid's model reads the list, which goes before the child widgets would.
    delete DBGridEh1;
}

} // namespace members_counter
