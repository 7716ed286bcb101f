/*
 * Runs the counter's main menu, from which the other counter windows are opened modally. A mouse
 * click and a digit key both end in the same numbered slot. Except for 8 and 0, that slot first
 * asks for the operator's counter right; it then either opens a window by name through the window
 * registry or builds the dialog on the stack. The labels, status panels and enabled buttons all
 * come from the shared data module, so they are worked out again after button 8 reports a change.
 * Closing goes through `done`, which writes the exit log line and closes the data module once.
 */
#include "pos_program/windows/pos_main_window.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/prompter.h"
#include "foundation/session/data_module.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/operator_switch_windows.h"
#include "pos_program/pos_main.h"
#include "pos_program/windows/counter_parameters_window.h"
#include "pos_program/windows/pos_member_window.h"

#include <QAction>
#include <QCursor>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <utility>

namespace pos_program {
namespace {

const QString kNotice = QStringLiteral("提示：");

// A name may be registered without a factory and then counts as absent. `openRegistered` applies
// the same test, so a button enabled by this check has something to run.
bool registered(const QString& name)
{
    const foundation::WindowRegistration* window = foundation::windowRegistry().find(name);
    return window && window->factory;
}

// An empty value gives an empty text rather than a bare label: an address of "A" shows as "地址：A",
// while no address leaves the line blank.
QString labelled(const char* label, const QString& value)
{
    return value.isEmpty() ? QString() : QString::fromUtf8(label) + value;
}

} // namespace

TFormPosMain::TFormPosMain(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormPosMain"));
    FormCreate();
}

void TFormPosMain::FormCreate()
{
    setWindowTitle(posMainCaption(foundation::dm().applicationTitle()));
    setFont(QFont(QStringLiteral("宋体"), 9));

    // The picture behind the buttons; the brand's skin may give its own.
    auto* panel = new QWidget(this);
    // The style sheet below selects the panel by this object name, so renaming it loses both the
    // gradient and the white label text.
    panel->setObjectName(QStringLiteral("PosBackground"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#PosBackground { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                                        "stop:0 #1f4e79, stop:1 #6fa8dc); } #PosBackground QLabel { color: white; }"));

    auto* buttons = new QGridLayout;
    buttons->setHorizontalSpacing(12);
    buttons->setVerticalSpacing(10);
    QFont bold = font();
    bold.setBold(true);
    // Indexed by the digit, not by the place on screen, so the slot for 0 comes first. The button
    // numbered 0 sits tenth (position 9, row 4, column 1) but still takes `handlers[0]` and
    // `m_buttons[0]`.
    const std::array<void (TFormPosMain::*)(), 10> handlers = {
        &TFormPosMain::BitBtn0Click, &TFormPosMain::BitBtn1Click, &TFormPosMain::BitBtn2Click,
        &TFormPosMain::BitBtn3Click, &TFormPosMain::BitBtn4Click, &TFormPosMain::BitBtn5Click,
        &TFormPosMain::BitBtn6Click, &TFormPosMain::BitBtn7Click, &TFormPosMain::BitBtn8Click,
        &TFormPosMain::BitBtn9Click};
    int position = 0;
    QWidget* previous = nullptr;
    // The order of `counterButtons()` decides both the grid place and the tab chain.
    // `enableButtons` and the digit keys use the `m_buttons` entries without a null test, so the
    // list has to supply every number from 0 to 9.
    for (const CounterButton& b : counterButtons()) {
        auto* button = new QPushButton(b.caption, panel);
        button->setObjectName(QStringLiteral("BitBtn%1").arg(b.number));
        button->setFont(bold);
        button->setFixedSize(99, 36);
        connect(button, &QPushButton::clicked, this, handlers[static_cast<size_t>(b.number)]);
        // 1 2 / 3 4 / 5 6 / 7 8 / 9 0, tabbing 1 … 9, 0.
        buttons->addWidget(button, position / 2, position % 2);
        if (previous)
            setTabOrder(previous, button);
        previous = button;
        m_buttons[static_cast<size_t>(b.number)] = button;
        ++position;
    }

    lbCorp = new QLabel(panel);
    lbCorp->setObjectName(QStringLiteral("lbCorp"));
    lbAddr = new QLabel(panel);
    lbAddr->setObjectName(QStringLiteral("lbAddr"));
    lbTele = new QLabel(panel);
    lbTele->setObjectName(QStringLiteral("lbTele"));
    lbWeb = new QLabel(panel);
    lbWeb->setObjectName(QStringLiteral("lbWeb"));
    // The product's name stands on the picture, as a printed background would carry it.
    auto* title = new QLabel(foundation::dm().brand().productTitle + QStringLiteral("\n前台销售"), panel);
    title->setObjectName(QStringLiteral("lbTitle"));
    QFont large = font();
    large.setPointSize(20);
    large.setBold(true);
    title->setFont(large);
    auto* identity = new QVBoxLayout;
    identity->addWidget(title);
    // The stretch pushes the four company labels to the bottom while the title stays at the top.
    identity->addStretch(1);
    for (QLabel* label : {lbCorp, lbAddr, lbTele, lbWeb})
        identity->addWidget(label);

    auto* content = new QHBoxLayout(panel);
    content->setContentsMargins(16, 16, 24, 12);
    // The identity side takes all the spare width, and the fixed-size buttons stay at the right
    // edge.
    content->addLayout(identity, 1);
    auto* right = new QVBoxLayout;
    right->addStretch(1);
    right->addLayout(buttons);
    right->addStretch(1);
    content->addLayout(right);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // Minimum widths, one per entry of `m_panels`. Only the last panel (i = 3) gets a stretch
    // factor, so it fills the rest of the bar.
    const std::array<int, 4> widths = {90, 90, 90, 150};
    for (size_t i = 0; i < m_panels.size(); ++i) {
        auto* label = new QLabel(StatusBar1);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setMinimumWidth(widths[i]);
        StatusBar1->addWidget(label, i + 1 == m_panels.size() ? 1 : 0);
        m_panels[i] = label;
    }

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    MXB_DJ = new QAction(QStringLiteral("单据明细表(&D)"), PopupMenu1);
    MXB_DJ->setObjectName(QStringLiteral("MXB_DJ"));
    connect(MXB_DJ, &QAction::triggered, this, &TFormPosMain::MXB_DJClick);
    MXB_SP = new QAction(QStringLiteral("商品明细表(&S)"), PopupMenu1);
    MXB_SP->setObjectName(QStringLiteral("MXB_SP"));
    connect(MXB_SP, &QAction::triggered, this, &TFormPosMain::MXB_SPClick);
    PopupMenu1->addAction(MXB_DJ);
    PopupMenu1->addAction(MXB_SP);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel, 1);
    layout->addWidget(StatusBar1);
    // The client area, status bar included; a fixed dialog border.
    setFixedSize(593, 366);

    // Has to come after the buttons and both menu actions exist, because it dereferences them all.
    // `RefreshStatusInfo` likewise needs the labels and the panels.
    enableButtons();
    RefreshStatusInfo();
}

// Gives null for a number outside 0 to 9. The button belongs to the window, so the caller must not
// delete it.
QPushButton* TFormPosMain::button(int number) const
{
    return number >= 0 && number <= 9 ? m_buttons[static_cast<size_t>(number)] : nullptr;
}

QString TFormPosMain::panelText(int panel) const
{
    return panel >= 0 && panel < 4 ? m_panels[static_cast<size_t>(panel)]->text() : QString();
}

// Buttons 5, 6, 8, 9 and 0 are not touched here: their slots need no registered window. Button 4
// is enabled as soon as one of the two lists is registered, and its menu then greys out the other.
void TFormPosMain::enableButtons()
{
    const bool lists = registered(kDocumentListWindow) || registered(kProductListWindow);
    m_buttons[1]->setEnabled(registered(kCounterSaleWindow));
    m_buttons[2]->setEnabled(registered(kCounterReturnWindow));
    m_buttons[3]->setEnabled(registered(kCounterHandoverWindow));
    m_buttons[4]->setEnabled(lists);
    MXB_DJ->setEnabled(registered(kDocumentListWindow));
    MXB_SP->setEnabled(registered(kProductListWindow));
    m_buttons[7]->setEnabled(registered(kUploadDownloadWindow) || isHeadOfficeSet(foundation::dm().context()));
}

// Each call also writes the start line to the log, so it is run at creation and after button 8's
// reload, not as a plain repaint.
void TFormPosMain::RefreshStatusInfo()
{
    foundation::DataModule& module = foundation::dm();
    const foundation::Brand& brand = module.brand();
    lbCorp->setText(brand.company);
    lbAddr->setText(labelled("地址：", brand.address));
    lbTele->setText(labelled("电话：", brand.phone));
    lbWeb->setText(labelled("网址：", brand.web));

    // The number of alert days is passed on as text, and "0" stands in when the ini file has no
    // entry.
    const PosStatus status =
        posStatus(module.mainConnection(), module.context(),
                  foundation::defaultIni().readString(QStringLiteral("Public"), QStringLiteral("Birthdy_Alert_Days"),
                                                      QStringLiteral("0")));
    m_panels[0]->setText(status.accountSet);
    m_panels[1]->setText(status.operatorName);
    m_panels[2]->setText(status.computer);
    m_panels[3]->setText(status.birthdays);
    module.WriteLog(kEnterLog);
}

bool TFormPosMain::CheckMenuRight(const QString& code, const QString& caption)
{
    if (holdsCounterRight(foundation::dm().context(), code))
        return false;
    foundation::prompter().message(kNotice, counterRightRefusal(caption), foundation::MessageIcon::Warning);
    return true;
}

// Turns the answer of `CheckMenuRight` round: true here means go on. A number without a counter
// button gives false and shows no message.
bool TFormPosMain::checkButtonRight(int number)
{
    const CounterButton* b = counterButton(number);
    return b && !CheckMenuRight(b->right, b->rightCaption);
}

// The -1 differs from both `QDialog::Rejected` (0) and `QDialog::Accepted` (1), so a caller can
// tell a window that never ran from one that was cancelled.
int TFormPosMain::openRegistered(const QString& name)
{
    const foundation::WindowRegistration* window = foundation::windowRegistry().find(name);
    if (!window || !window->factory)
        return -1;
    // The window may delete itself while its event loop runs. The guarded pointer then turns null
    // and the delete below does nothing, where a plain pointer would be freed twice.
    const QPointer<QObject> made = window->factory(this);
    if (!made)
        return -1;
    int result = -1;
    if (auto* dialog = qobject_cast<QDialog*>(made.data()))
        result = dialog->exec();
    else
        qWarning("window [%s]: the factory made no dialog", qUtf8Printable(name));
    delete made.data();
    return result;
}

void TFormPosMain::BitBtn1Click()
{
    if (checkButtonRight(1))
        openRegistered(kCounterSaleWindow);
}

void TFormPosMain::BitBtn2Click()
{
    if (checkButtonRight(2))
        openRegistered(kCounterReturnWindow);
}

void TFormPosMain::BitBtn3Click()
{
    if (!checkButtonRight(3))
        return;
    // A confirmed handover leaves the successor signed in.
    if (openRegistered(kCounterHandoverWindow) == QDialog::Accepted)
        m_panels[0]->setText(handoverPanel(foundation::dm().context().operatorCode));
}

// `popup` returns at once, and the choice arrives later in `MXB_DJClick` or `MXB_SPClick`. Those
// two slots ask for no right of their own because it was checked here, before the menu appeared.
void TFormPosMain::BitBtn4Click()
{
    if (checkButtonRight(4))
        PopupMenu1->popup(QCursor::pos());
}

void TFormPosMain::MXB_DJClick()
{
    openRegistered(kDocumentListWindow);
}

void TFormPosMain::MXB_SPClick()
{
    openRegistered(kProductListWindow);
}

// The constructor already tries to read the member list, so `opened()` is asked before the window
// is shown.
void TFormPosMain::BitBtn5Click()
{
    if (!checkButtonRight(5))
        return;
    TFormHY_POS form(this);
    if (form.opened())
        form.exec();
}

void TFormPosMain::BitBtn6Click()
{
    if (!checkButtonRight(6))
        return;
    foundation::TFormChangePass form(foundation::dm(), foundation::prompter(), this);
    form.exec();
}

void TFormPosMain::BitBtn7Click()
{
    if (!checkButtonRight(7))
        return;
    // Tested before the window is opened, since a head-office set keeps this button enabled and
    // may also have the window registered.
    if (isHeadOfficeSet(foundation::dm().context())) {
        foundation::prompter().message(kNotice, headOfficeUploadRefusal(), foundation::MessageIcon::Warning);
        return;
    }
    openRegistered(kUploadDownloadWindow);
}

// Asks for no counter right. Outcomes other than 1 and 2 leave the window as it was.
void TFormPosMain::BitBtn8Click()
{
    foundation::DataModule& module = foundation::dm();
    int outcome = 0;
    {
        // The inner block destroys the dialog before the options are loaded again or the main
        // window closes.
        foundation::TFormChangeZT form(module, foundation::prompter(), this);
        outcome = form.exec();
    }
    if (outcome == 2) {
        // The options come first, since the button states and status texts that follow are read
        // from the same data module.
        module.LoadSystemOptions();
        enableButtons();
        RefreshStatusInfo();
    } else if (outcome == 1) {
        // The attempt dropped the old connection: the program ends.
        close();
    }
}

void TFormPosMain::BitBtn9Click()
{
    if (!checkButtonRight(9))
        return;
    TFormSetupPosCS form(this);
    form.exec();
}

void TFormPosMain::BitBtn0Click()
{
    close();
}

void TFormPosMain::FormKeyDown(QKeyEvent* event)
{
    const int key = event->key();
    // Only Ctrl and Alt are kept, so a keypad or Shift modifier does not spoil the comparison for
    // Ctrl+Alt+L. The digit branch ignores modifiers altogether.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if (key == Qt::Key_Escape) {
        close();
    } else if (key == Qt::Key_L && modifiers == (Qt::ControlModifier | Qt::AltModifier)) {
        openRegistered(kScreenLockWindow);
    } else if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // The main keyboard's digits and the keypad's (which Qt gives with the keypad modifier) alike;
        // a disabled button does nothing, by key as by mouse.
        QPushButton* target = m_buttons[static_cast<size_t>(key - Qt::Key_0)];
        if (target->isEnabled())
            target->click();
    }
}

// `QDialog` answers Esc with a reject of its own, so passing that key on would close the window a
// second time.
void TFormPosMain::keyPressEvent(QKeyEvent* event)
{
    FormKeyDown(event);
    // Esc has closed the window already; the other keys go on as usual (Enter, Space).
    if (event->key() != Qt::Key_Escape)
        QDialog::keyPressEvent(event);
}

// `close()` on the visible dialog arrives here through `reject()`, so the buttons, Esc and the
// title bar share this one exit. The cleanup runs before the base class hides the window and ends
// `exec`.
void TFormPosMain::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TFormPosMain::FormClose()
{
    // Sets the flag and tests its old value in one step, so a second `done` neither logs again nor
    // closes the module again.
    if (std::exchange(m_closed, true))
        return;
    foundation::DataModule& module = foundation::dm();
    // The log line goes through the data module and therefore has to be written before the module
    // is closed.
    module.WriteLog(kExitLog);
    module.CloseDataModule();
}

} // namespace pos_program
