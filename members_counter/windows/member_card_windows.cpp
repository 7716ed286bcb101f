/*
 * Two modal dialogs put widgets over rule objects: one finds a member by card number and can
 * change the card's password, the other issues cards to a member. Handlers pass what was typed or
 * clicked to `m_entry` or `m_issue`, which hold the real state, and `showMember` then copies that
 * state back into the boxes. The flags `m_changed` and `m_showing` stop a box from being checked
 * twice or written back while it is being filled. In the issue window an open grid edit has to be
 * posted before the cards are read, saved or reloaded. The registered factory opens that window by
 * member code, which is also how the card-number dialog reaches it.
 */
#include "members_counter/windows/member_card_windows.h"

#include "foundation/core/prompter.h"
#include "foundation/db/data_set_model.h"
#include "foundation/db/report_failure.h"
#include "foundation/pickers/pickers.h"
#include "foundation/rules/rights.h"
#include "foundation/session/data_module.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/form_widgets.h"
#include "foundation/windows/print_format_windows.h"
#include "foundation/windows/report_print.h"
#include "members_counter/windows/member_window.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace members_counter {
namespace {

QLineEdit* readOnlyBox(const QString& name, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    return box;
}

QPushButton* pushButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Push buttons in a `QDialog` are auto-default, so Enter in a line edit would click one of
    // them. With this off, Enter just finishes the edit and lets `editingFinished` do its work.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* passwordBox(const char* name, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setMaxLength(20);
    box->setEchoMode(QLineEdit::Password);
    return box;
}

} // namespace

// Builds the widgets first, then applies the rights and connects the signals. Rights and
// registered windows are looked up once here, so a window registered later does not enable its
// button in a dialog that already exists.
TFormInputCard::TFormInputCard(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormInputCard"));
    setWindowTitle(QStringLiteral("会员卡号输入"));

    Edit_Card = new QLineEdit(this);
    Edit_Card->setObjectName(QStringLiteral("Edit_Card"));
    Edit_Card->setMaxLength(20);
    Edit_BM = readOnlyBox(QStringLiteral("Edit_BM"), this);
    Edit_MC = readOnlyBox(QStringLiteral("Edit_MC"), this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("会员卡号："), Edit_Card);
    form->addRow(QStringLiteral("会员编码："), Edit_BM);
    form->addRow(QStringLiteral("会员名称："), Edit_MC);
    // The captions pair by index with `MemberCardEntry::amountFields()`: index 0 puts "累计充值："
    // beside the first field's box. Both lists must keep the same order, and the field list needs
    // at least six entries, here and in `showMember`.
    const char* amountCaptions[] = {"累计充值：", "累计消费：", "当前余额：", "累计积分：", "兑现积分：", "剩余积分："};
    for (int i = 0; i < 6; ++i) {
        amounts[i] = readOnlyBox(QStringLiteral("Edit_") + MemberCardEntry::amountFields().at(i), this);
        form->addRow(QString::fromUtf8(amountCaptions[i]), amounts[i]);
    }

    btOK = pushButton("btOK", QStringLiteral("确定"), this);
    btExit = pushButton("btExit", QStringLiteral("退出[&E]"), this);
    btRead = pushButton("btRead", QStringLiteral("读卡[&R]"), this);
    btCZ = pushButton("btCZ", QStringLiteral("充值[&C]"), this);
    btDF = pushButton("btDF", QStringLiteral("兑分[&D]"), this);
    btFK = pushButton("btFK", QStringLiteral("发卡[&F]"), this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btOK, btExit, btRead, btCZ, btDF, btFK})
        buttons->addWidget(b);

    auto* passwords = new QGroupBox(QStringLiteral("修改会员卡密码"), this);
    Edit_OldMM = passwordBox("Edit_OldMM", passwords);
    Edit_NewMM = passwordBox("Edit_NewMM", passwords);
    Edit_VerifyMM = passwordBox("Edit_VerifyMM", passwords);
    btChangeMM = pushButton("btChangeMM", QStringLiteral("修改密码[&X]"), passwords);
    btClearMM = pushButton("btClearMM", QStringLiteral("清空密码[&Q]"), passwords);
    auto* passwordForm = new QFormLayout(passwords);
    passwordForm->addRow(QStringLiteral("原 密 码(&O)："), Edit_OldMM);
    passwordForm->addRow(QStringLiteral("新 密 码(&M)："), Edit_NewMM);
    passwordForm->addRow(QStringLiteral("验证密码(&V)："), Edit_VerifyMM);
    auto* passwordButtons = new QHBoxLayout;
    passwordButtons->addWidget(btChangeMM);
    passwordButtons->addWidget(btClearMM);
    passwordForm->addRow(passwordButtons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(passwords);

    // Without the right to type a card, cards come from the reader only.
    if (!m_entry.mayType()) {
        Edit_Card->setReadOnly(true);
        // Read-only alone would still let Tab or a click land in the box. `setText` in
        // `afterCheck` works regardless, so a card from the reader still appears.
        Edit_Card->setFocusPolicy(Qt::NoFocus);
        QPalette grey = Edit_Card->palette();
        // `Base` paints the inside of an edit box; giving it the `Window` colour makes the box
        // look like the dialog's background.
        grey.setColor(QPalette::Base, grey.color(QPalette::Window));
        Edit_Card->setPalette(grey);
    }
    btRead->setEnabled(m_entry.mayRead());
    btFK->setEnabled(foundation::windowRegistry().isRegistered(kCardIssueWindow));
    btCZ->setEnabled(foundation::windowRegistry().isRegistered(kTopUpWindow));
    btDF->setEnabled(foundation::windowRegistry().isRegistered(kRedemptionWindow));

    // `textEdited` fires for the user's typing and not for `setText`, so the number that
    // `afterCheck` writes back does not count as a new entry.
    connect(Edit_Card, &QLineEdit::textEdited, this, &TFormInputCard::Edit_CardChange);
    // `editingFinished` comes on Enter and again when focus leaves, so one entry can raise it
    // twice; `m_changed` lets the first one through and stops the second.
    connect(Edit_Card, &QLineEdit::editingFinished, this, &TFormInputCard::Edit_CardExit);
    connect(btOK, &QPushButton::clicked, this, &TFormInputCard::btOKClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(btRead, &QPushButton::clicked, this, &TFormInputCard::btReadClick);
    connect(btFK, &QPushButton::clicked, this, &TFormInputCard::btFKClick);
    connect(btCZ, &QPushButton::clicked, this, &TFormInputCard::btCZClick);
    connect(btDF, &QPushButton::clicked, this, &TFormInputCard::btDFClick);
    connect(btChangeMM, &QPushButton::clicked, this, &TFormInputCard::btChangeMMClick);
    connect(btClearMM, &QPushButton::clicked, this, &TFormInputCard::btClearMMClick);
}

TFormInputCard::~TFormInputCard() = default;

void TFormInputCard::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The exchange clears the flag before the right is tested, so a later show does not start the
    // reader again, even when the first one was skipped for lack of the right.
    if (std::exchange(m_readAtShow, false) && m_entry.mayRead())
        btReadClick();
}

// Copies the entry's member and amounts into the read-only boxes. Nothing else here writes them,
// so a handler that may have changed `m_entry` has to call this afterwards.
void TFormInputCard::showMember()
{
    Edit_BM->setText(m_entry.memberCode());
    Edit_MC->setText(m_entry.memberName());
    for (int i = 0; i < 6; ++i)
        amounts[i]->setText(m_entry.amountText(MemberCardEntry::amountFields().at(i)));
}

// Runs at each keystroke: the text is marked as unchecked, the entry is told, and the boxes are
// refreshed from it. The check itself waits for `Edit_CardExit`.
void TFormInputCard::Edit_CardChange()
{
    m_changed = true;
    m_entry.cardTyped();
    showMember();
}

// Common end of a typed and a read card. When taken, the box gets the entry's own number, which
// may differ from the text typed; otherwise it is emptied. `m_changed` must already be false here,
// because moving the focus to `btOK` can finish the edit of `Edit_Card` again.
void TFormInputCard::afterCheck(bool taken)
{
    {
        const QSignalBlocker quiet(Edit_Card);
        Edit_Card->setText(taken ? m_entry.cardNumber() : QString());
    }
    showMember();
    if (taken)
        btOK->setFocus();
}

void TFormInputCard::Edit_CardExit()
{
    // Clears the flag before checking, so that an `editingFinished` raised during the check
    // returns here instead of starting another one.
    if (!std::exchange(m_changed, false))
        return;
    const QString text = Edit_Card->text();
    if (text.isEmpty())
        return;
    afterCheck(m_entry.checkCard(text));
}

void TFormInputCard::btReadClick()
{
    // Drops any pending check of typed text; the box is about to be overwritten with what the
    // reader gave, and that must not be checked as if it had been typed.
    m_changed = false;
    afterCheck(m_entry.readCard());
}

void TFormInputCard::btOKClick()
{
    // A card typed but not yet checked is checked first, as leaving its box would.
    Edit_CardExit();
    accept();
}

void TFormInputCard::btFKClick()
{
    openForMember(kCardIssueWindow, QStringLiteral("HY_FK"), m_entry.memberCode(), this);
}

void TFormInputCard::btCZClick()
{
    // The two `showMember` calls differ: the entry's takes the member code and runs only if the
    // top-up window opened and a member is known, while the dialog's own repaints the boxes from
    // the entry in either case.
    if (openForMember(kTopUpWindow, QStringLiteral("HY_CZ"), m_entry.memberCode(), this) &&
        !m_entry.memberCode().isEmpty())
        m_entry.showMember(m_entry.memberCode());
    showMember();
}

void TFormInputCard::btDFClick()
{
    // Same path as `btCZClick`, with the redemption window: the entry is asked for the member
    // again before the amounts are repainted.
    if (openForMember(kRedemptionWindow, QStringLiteral("HY_DXJF"), m_entry.memberCode(), this) &&
        !m_entry.memberCode().isEmpty())
        m_entry.showMember(m_entry.memberCode());
    showMember();
}

void TFormInputCard::btChangeMMClick()
{
    // The boxes are emptied on success only; after a refusal the typed text stays so that it can
    // be corrected.
    if (m_entry.changePassword(Edit_OldMM->text(), Edit_NewMM->text(), Edit_VerifyMM->text())) {
        Edit_OldMM->clear();
        Edit_NewMM->clear();
        Edit_VerifyMM->clear();
    }
}

void TFormInputCard::btClearMMClick()
{
    m_entry.clearPassword();
}

} // namespace members_counter

namespace members_counter {
namespace {

// These texts are both what the list shows and what is stored in `SYJG`, and `showMember` selects
// the entry by matching text. Rewording one would leave members already stored with the old
// wording without a match.
const QStringList& priceSets()
{
    static const QStringList names{QStringLiteral("批发价"), QStringLiteral("零售价"), QStringLiteral("会员价"),
                                   QStringLiteral("售价一"), QStringLiteral("售价二"), QStringLiteral("售价三"),
                                   QStringLiteral("售价四"), QStringLiteral("售价五")};
    return names;
}

/// The card grid: a typed number or valid-until date goes through the window's rules.
class CardGridModel final : public foundation::DataSetModel
{
public:
    CardGridModel(foundation::DataSet* set, TFormHY_Card_Sale* window) : DataSetModel(set, window), m_window(window) {}

    // Refuses an invalid index, a role other than edit and a read-only cell, then offers the value
    // to `setCardCell`. A card number or valid-until date is handled there; any other column, such
    // as `BZ`, falls through to the plain store of the base class.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
            return false;
        if (m_window->setCardCell(index.row(), fieldName(index.column()), value.toString())) {
            // The window's rules, not the base class, stored the value, so the views must be told
            // here. The whole row is announced because a rule may touch more than the edited cell.
            emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
            return true;
        }
        return DataSetModel::setData(index, value, role);
    }

private:
    TFormHY_Card_Sale* m_window;
};

} // namespace

// Builds and connects the widgets, then reads the levels and starts the issue. If either fails the
// constructor returns early, with `opened()` false and the grid without a model, so the caller has
// to test `opened()` before showing the window.
TFormHY_Card_Sale::TFormHY_Card_Sale(const QString& memberCode, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormHY_Card_Sale"));
    setWindowTitle(QStringLiteral("发放会员卡"));

    auto* tools = new QHBoxLayout;
    tbSave = foundation::textToolButton("tbSave", QStringLiteral("保存[&S]"), this);
    tbWrite = foundation::textToolButton("tbWrite", QStringLiteral("写卡[&W]"), this);
    tbCZ = foundation::textToolButton("tbCZ", QStringLiteral("充值[&C]"), this);
    tbPrint = foundation::textToolButton("tbPrint", QStringLiteral("打印[&P]"), this);
    tbFormat = foundation::textToolButton("tbFormat", QStringLiteral("格式[&G]"), this);
    tbExit = foundation::textToolButton("tbExit", QStringLiteral("退出[&E]"), this);
    for (QToolButton* b : {tbSave, tbWrite, tbCZ, tbPrint, tbFormat, tbExit})
        tools->addWidget(b);
    tools->addStretch(1);

    Edit_BM = new QLineEdit(this);
    Edit_BM->setObjectName(QStringLiteral("Edit_BM"));
    btTS = pushButton("btTS", QStringLiteral("..."), this);
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(Edit_BM, 1);
    codeRow->addWidget(btTS);
    DBLookupComboBox_HYJB = new QComboBox(this);
    DBLookupComboBox_HYJB->setObjectName(QStringLiteral("DBLookupComboBox_HYJB"));
    DBComboBox_SYJG = new QComboBox(this);
    DBComboBox_SYJG->setObjectName(QStringLiteral("DBComboBox_SYJG"));
    DBComboBox_SYJG->addItems(priceSets());
    DBComboBox_XB = new QComboBox(this);
    DBComboBox_XB->setObjectName(QStringLiteral("DBComboBox_XB"));
    // The empty first entry is what a member with no recorded sex matches: `setCurrentText` on a
    // list that cannot be edited selects existing entries only.
    DBComboBox_XB->addItems({QString(), QStringLiteral("男"), QStringLiteral("女")});

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("会员编码："), codeRow);
    // Each row makes a box named after its column, for instance `DBEdit_MC`. `showMember` and
    // `field` get the column back from that name, so a row added here is loaded and stored without
    // further code, provided the member set has the column.
    const struct
    {
        const char* column;
        const char* caption;
    } texts[] = {{"MC", "会员名称："}, {"DZ", "地址："},       {"DH", "电话："},
                 {"SJ", "手机："},     {"SYZK", "适用折扣："}, {"SR", "生日："},
                 {"DWZY", "职业："},   {"XQAH", "兴趣爱好："}, {"BZ", "备注："}};
    for (const auto& t : texts) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("DBEdit_") + QLatin1String(t.column));
        m_fields << edit;
        const QString column = QLatin1String(t.column);
        // `column` is captured by value because the handler runs long after this loop has ended.
        // The signal also comes when a box is left unchanged; `storeField` filters that out.
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, column] { storeField(column, edit->text()); });
        if (column == u"SYZK") {
            auto* discount = new QHBoxLayout;
            discount->addWidget(edit, 1);
            discount->addWidget(new QLabel(QStringLiteral("%"), this));
            form->addRow(QString::fromUtf8(t.caption), discount);
            form->addRow(QStringLiteral("会员级别："), DBLookupComboBox_HYJB);
            form->addRow(QStringLiteral("适用价格："), DBComboBox_SYJG);
            form->addRow(QStringLiteral("性别："), DBComboBox_XB);
        } else {
            form->addRow(QString::fromUtf8(t.caption), edit);
        }
    }

    DBGridEh1 = new foundation::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    auto* insert = foundation::textToolButton("nbInsert", QStringLiteral("新增"), this);
    auto* remove = foundation::textToolButton("nbDelete", QStringLiteral("删除"), this);
    auto* navigator = new QHBoxLayout;
    navigator->addWidget(insert);
    navigator->addWidget(remove);
    navigator->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(form);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(navigator);

    connect(tbSave, &QToolButton::clicked, this, &TFormHY_Card_Sale::tbSaveClick);
    connect(tbWrite, &QToolButton::clicked, this, &TFormHY_Card_Sale::tbWriteClick);
    connect(tbCZ, &QToolButton::clicked, this, &TFormHY_Card_Sale::tbCZClick);
    connect(tbPrint, &QToolButton::clicked, this, &TFormHY_Card_Sale::tbPrintClick);
    connect(tbFormat, &QToolButton::clicked, this, &TFormHY_Card_Sale::tbFormatClick);
    connect(tbExit, &QToolButton::clicked, this, &QDialog::reject);
    connect(insert, &QToolButton::clicked, this, &TFormHY_Card_Sale::nbInsertClick);
    connect(remove, &QToolButton::clicked, this, &TFormHY_Card_Sale::nbDeleteClick);
    connect(Edit_BM, &QLineEdit::editingFinished, this, &TFormHY_Card_Sale::Edit_BMExit);
    connect(btTS, &QPushButton::clicked, this, &TFormHY_Card_Sale::btTSClick);
    // `activated` fires for the user's choice and not for `setCurrentIndex`, so refilling the list
    // in `showMember` does not come back here. The refresh follows because a level may change
    // other fields of the member.
    connect(DBLookupComboBox_HYJB, &QComboBox::activated, this, [this] {
        m_issue.setLevel(DBLookupComboBox_HYJB->currentData().toString());
        showMember();
    });
    connect(DBComboBox_SYJG, &QComboBox::activated, this,
            [this] { storeField(QStringLiteral("SYJG"), DBComboBox_SYJG->currentText()); });
    connect(DBComboBox_XB, &QComboBox::activated, this,
            [this] { storeField(QStringLiteral("XB"), DBComboBox_XB->currentText()); });

    tbWrite->setEnabled(memberCardReader() != nullptr);
    tbCZ->setEnabled(foundation::windowRegistry().isRegistered(kTopUpWindow));
    // The levels are opened first, and `&&` skips `m_issue.start` when that fails, so no issue is
    // begun without its level list.
    m_opened = foundation::reportFailure(QStringLiteral("提示："),
                                         [this] {
                                             m_levels.open(foundation::dm().accountSet(),
                                                           QStringLiteral("select BM,MC from BM_HYJB order by BM"));
                                         })
                   .ok() &&
               m_issue.start(memberCode);
    if (!m_opened)
        return;
    // The name is shown and the code is kept as the item's data; `setLevel` is given that code,
    // and `showMember` finds the entry by it.
    for (int row = 0; row < m_levels.rowCount(); ++row)
        DBLookupComboBox_HYJB->addItem(m_levels.value(row, QStringLiteral("MC")).toString(),
                                       m_levels.value(row, QStringLiteral("BM")));
    // Without the edit right only the code and sex are the clerk's; the cards stay usable.
    if (foundation::LacksOtherRight(nullptr, QStringLiteral("HY_BJ"))) {
        // Read-only rather than disabled, so the texts can still be selected and copied.
        for (QLineEdit* edit : m_fields)
            edit->setReadOnly(true);
        DBLookupComboBox_HYJB->setEnabled(false);
        DBComboBox_SYJG->setEnabled(false);
    }
    // The model has to be set before `showMember`, which gives the grid its captions and visible
    // columns and leaves early when there is no model.
    DBGridEh1->setModel(new CardGridModel(&m_issue.cards(), this));
    showMember();
}

TFormHY_Card_Sale::~TFormHY_Card_Sale()
{
    // The grid's model reads the window's cards, which go before the child widgets would.
    delete DBGridEh1;
}

// Finds a box by its column in any letter case: "mc" gives `DBEdit_MC`. The result is null for a
// column without an edit box, such as `XB`, which has a list instead.
QLineEdit* TFormHY_Card_Sale::field(const QString& column) const
{
    return findChild<QLineEdit*>(QStringLiteral("DBEdit_") + column.toUpper());
}

void TFormHY_Card_Sale::showMember()
{
    // While this is set, `storeField` and `Edit_BMExit` return at once, so filling the boxes
    // cannot write back to the member. The rollback restores the flag on the early return below
    // too.
    const QScopedValueRollback showing(m_showing, true);
    const foundation::DataSet& member = m_issue.member();
    Edit_BM->setText(m_issue.memberCode());
    for (QLineEdit* edit : m_fields) {
        // Cuts the prefix off the object name: `DBEdit_SYZK` gives `SYZK`. With no member row, the
        // text boxes are blanked.
        const QString column = edit->objectName().mid(QStringLiteral("DBEdit_").size());
        edit->setText(member.rowCount() > 0 ? member.value(0, column).toString() : QString());
    }
    const QString level = member.rowCount() > 0 ? member.value(0, QStringLiteral("HYJB")).toString() : QString();
    // `findData` gives -1 for a level that is not in the list, which leaves the list without a
    // selection.
    DBLookupComboBox_HYJB->setCurrentIndex(DBLookupComboBox_HYJB->findData(level));
    DBComboBox_SYJG->setCurrentText(member.rowCount() > 0 ? member.value(0, QStringLiteral("SYJG")).toString()
                                                          : QString());
    DBComboBox_XB->setCurrentText(member.rowCount() > 0 ? member.value(0, QStringLiteral("XB")).toString() : QString());
    foundation::DataSetModel* fields = DBGridEh1->dataModel();
    if (!fields)
        return;
    const struct
    {
        const char* column;
        const char* caption;
    } columns[] = {{"CARD", "卡号"}, {"FKRQ", "发卡日期"}, {"YXQZ", "有效期至"}, {"STATE", "状态"}, {"BZ", "备注"}};
    QStringList shown;
    for (const auto& c : columns) {
        foundation::FieldInfo info = fields->fieldInfo(QLatin1String(c.column));
        info.caption = QString::fromUtf8(c.caption);
        info.visible = true;
        // The issue date is shown but cannot be typed; the other four shown columns are editable,
        // and `setData` routes their edits.
        info.readOnly = QLatin1String(c.column) == QLatin1String("FKRQ");
        fields->setFieldInfo(QLatin1String(c.column), info);
        shown << QLatin1String(c.column);
    }
    // Second pass: whatever was not listed above is hidden. Names are upper-cased before the
    // comparison, since the set may report them in another case than the table here.
    for (int column = 0; column < fields->columnCount(); ++column) {
        const QString name = fields->fieldName(column);
        if (!shown.contains(name.toUpper())) {
            foundation::FieldInfo info = fields->fieldInfo(name);
            info.visible = false;
            fields->setFieldInfo(name, info);
        }
    }
}

// Writes one box to the member row. Nothing is written during a refresh, without a member row or
// when the text equals the stored value, so passing through a box leaves the row untouched.
void TFormHY_Card_Sale::storeField(const QString& column, const QString& text)
{
    foundation::DataSet& member = m_issue.member();
    if (m_showing || member.rowCount() == 0 || member.value(0, column).toString() == text)
        return;
    // The name goes through the issue's own rule instead of straight to the row. The discount is
    // stored as a number: "95" becomes 95.0, while empty or non-numeric text becomes 0.
    if (column == u"MC")
        m_issue.setName(text);
    else if (column == u"SYZK")
        member.setValue(0, column, text.toDouble());
    else
        member.setValue(0, column, text);
}

void TFormHY_Card_Sale::Edit_BMExit()
{
    if (m_showing || Edit_BM->text() == m_issue.memberCode())
        return;
    // Posted before loading, so that an open cell edit ends up in the cards of the member it was
    // typed for and not in those of the next one.
    DBGridEh1->postEdit();
    m_issue.loadMember(Edit_BM->text());
    // Also rewrites `Edit_BM` from the issue, so the box shows the code the issue actually holds
    // after the load, whatever was typed.
    showMember();
}

void TFormHY_Card_Sale::btTSClick()
{
    if (const auto chosen = foundation::pickers().ChoosePartner(QStringLiteral("KH"))) {
        Edit_BM->setText(chosen->code);
        // `setText` does not raise `editingFinished`, so the load has to be started by hand. A
        // cancelled choice leaves everything as it was.
        Edit_BMExit();
    }
}

// Tells the grid's model whether the window has dealt with the cell. True means that the column
// has a rule of its own, not that the rule accepted the value.
bool TFormHY_Card_Sale::setCardCell(int row, const QString& field, const QString& text)
{
    if (field.compare(u"CARD", Qt::CaseInsensitive) == 0) {
        m_issue.setCardNumber(row, text);
        return true;
    }
    if (field.compare(u"YXQZ", Qt::CaseInsensitive) == 0) {
        // The first ten characters drop a time part: "2030-12-31 00:00:00" is read as 2030-12-31.
        // Text in another form gives an invalid date, which is passed on to `setValidUntil`.
        m_issue.setValidUntil(row, QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")));
        return true;
    }
    return false;
}

bool TFormHY_Card_Sale::tbSaveClick()
{
    // The value in an open cell editor is not in the cards until it is posted; without this the
    // save would miss it.
    DBGridEh1->postEdit();
    return m_issue.save(MemberCardIssue::Report::Shown);
}

void TFormHY_Card_Sale::tbWriteClick()
{
    DBGridEh1->postEdit();
    MemberCardReader* reader = memberCardReader();
    const int row = DBGridEh1->currentRow();
    // The save comes last in the condition, so nothing is saved when there is no reader or no
    // current row. A failed save stops the write, and the number written is read from the row
    // after saving.
    if (!reader || row < 0 || !m_issue.save(MemberCardIssue::Report::Silent))
        return;
    reader->WriteMemberCard(m_issue.cards().value(row, QStringLiteral("CARD")).toString(), m_issue.memberCode());
}

void TFormHY_Card_Sale::tbCZClick()
{
    DBGridEh1->postEdit();
    // The member and cards are saved before the other window is opened with the code; a failed
    // save keeps it from opening.
    if (!m_issue.save(MemberCardIssue::Report::Silent))
        return;
    openForMember(kTopUpWindow, QStringLiteral("HY_CZ"), m_issue.memberCode(), this);
}

void TFormHY_Card_Sale::tbPrintClick()
{
    DBGridEh1->postEdit();
    // Printing goes through a save first, and then through the choice of format; failing either
    // ends the print without output. The format also decides between preview and printer.
    if (!m_issue.save(MemberCardIssue::Report::Silent))
        return;
    const foundation::Result<foundation::ResolvedFormat> format = m_issue.printFormat();
    if (!format)
        return;
    foundation::PrintJob job = m_issue.printJob();
    job.formatPath = format->path;
    job.copies = 1;
    (void)foundation::runPrintJob(
        job, format->preview ? foundation::PrintAction::Preview : foundation::PrintAction::Print, {}, this);
}

void TFormHY_Card_Sale::tbFormatClick()
{
    DBGridEh1->postEdit();
    const foundation::PrintJob job = m_issue.printJob();
    // The job is a local passed by address, so the setup may use it only until this call returns.
    // Unlike printing, this does not save first.
    foundation::OpenPrintFormatSetup(foundation::FormatKind::Document, kCardPrintKind, this, &job);
}

// Posts the open edit to its own row before a card is appended, then makes the new row current and
// returns its index.
int TFormHY_Card_Sale::nbInsertClick()
{
    DBGridEh1->postEdit();
    const int row = m_issue.appendCard();
    DBGridEh1->setCurrentRow(row);
    return row;
}

void TFormHY_Card_Sale::nbDeleteClick()
{
    DBGridEh1->postEdit();
    const int row = DBGridEh1->currentRow();
    // With no current row the index is negative and nothing is removed.
    if (row >= 0 && row < m_issue.cards().rowCount())
        m_issue.cards().remove(row);
}

// Esc, the exit button and the window's close button all end here, so the unsaved-changes question
// needs to be asked in this one place. Returning without calling the base class keeps the window
// open.
void TFormHY_Card_Sale::done(int result)
{
    DBGridEh1->postEdit();
    if (m_issue.hasPendingChanges() &&
        foundation::prompter().ask(QStringLiteral("提示"), QStringLiteral("数据还没有保存，您确信要退出吗？"),
                                   foundation::Buttons::YesNo, foundation::Answer::No) != foundation::Answer::Yes)
        return;
    // Placed after the question, so it runs when the window really closes and not when the user
    // chooses to stay.
    m_issue.saveValidityDays();
    QDialog::done(result);
}

// Until the window is registered under this key, `TFormInputCard` keeps its issue button disabled.
// The window lives on the stack for one modal run; if it could not open it is destroyed without
// being shown, and an owner that is not a widget leaves it without a parent.
void registerCardIssueWindow()
{
    foundation::windowRegistry().registerNumberedWindow(kCardIssueWindow, [](QObject* owner, const QString& code) {
        TFormHY_Card_Sale form(code, qobject_cast<QWidget*>(owner));
        if (form.opened())
            form.exec();
    });
}

} // namespace members_counter
