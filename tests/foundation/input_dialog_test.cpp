// The one-line input dialog: asked through the prompter, the "*" mask of mode 1 and the single
// OK button of mode 2.

#include "foundation/windows/input_dialog.h"
#include "tests/support/scripted_prompter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using foundation::InputValue;
using foundation::TFormInputQuery;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

namespace {

// Each character goes out with key code 0, because QLineEdit inserts the text carried by the
// event. sendEvent() delivers before it returns, so the event can live on the stack, and the
// widget needs no focus.
void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

/// The shown widgets that Tab visits, in the dialog's tab order.
QList<QWidget*> tabOrder(QWidget* dialog)
{
    // The focus chain is a ring that also holds labels and hidden widgets, so the walk ends on
    // coming back to the dialog and filters on the way. The policy is tested by bit because
    // StrongFocus combines TabFocus with ClickFocus.
    QList<QWidget*> order;
    for (QWidget* w = dialog->nextInFocusChain(); w != dialog; w = w->nextInFocusChain())
        if (!w->isHidden() && (w->focusPolicy() & Qt::TabFocus))
            order << w;
    return order;
}

TEST(InputValue, OkGivesTheEditedTextAndCancelLeavesTheTextUnchanged)
{
    struct Case
    {
        // No value stands for Cancel.
        std::optional<QString> answer;
        bool accepted;
        QString text;
    };
    for (const Case& c :
         {Case{QStringLiteral("95"), true, QStringLiteral("95")}, Case{std::nullopt, false, QStringLiteral("100")}}) {
        ScriptedPrompter prompter;
        // Declared after the prompter it is built on, and so destroyed before it.
        ScopedPrompter installed(prompter);
        prompter.expectInput(QStringLiteral("整单折扣"), QStringLiteral("请输入整单折扣："), c.answer);
        // Differs from the answer 95, so each case shows whether the argument was overwritten or
        // left alone.
        QString text = QStringLiteral("100");
        EXPECT_EQ(InputValue(QStringLiteral("整单折扣"), QStringLiteral("请输入整单折扣："), 0, text), c.accepted);
        EXPECT_EQ(text, c.text);
    }
}

TEST(TFormInputQuery, Mode1ShowsTheTypedTextMaskedAndReturnsItUnmasked)
{
    TFormInputQuery dialog(QStringLiteral("密码验证"), QStringLiteral("请输入会员卡密码："), 1, QString());
    dialog.show();
    typeText(dialog.edit(), QStringLiteral("a1b2"));
    // The mask affects only what is displayed; the edit box itself still holds the plain
    // characters that text() returns.
    EXPECT_EQ(dialog.edit()->displayText(), QStringLiteral("****"));
    EXPECT_EQ(dialog.text(), QStringLiteral("a1b2"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("密码验证"));
}

TEST(TFormInputQuery, Mode2OffersOnlyOkAndPutsItFirstInTheTabOrder)
{
    struct Case
    {
        int mode;
        bool cancelShown;
    };
    for (const Case& c : {Case{0, true}, Case{2, false}}) {
        TFormInputQuery dialog(QStringLiteral("提示"), QStringLiteral("请输入："), c.mode, QStringLiteral("x"));
        // isVisible() is true only when the dialog itself is shown, and the geometry compared
        // below needs the widgets laid out.
        dialog.show();
        EXPECT_EQ(dialog.cancelButton()->isVisible(), c.cancelShown) << "mode " << c.mode;
        EXPECT_EQ(dialog.okButton()->text(), QStringLiteral("确定[&O]"));
        const QList<QWidget*> expected = c.cancelShown
                                             ? QList<QWidget*>{dialog.edit(), dialog.okButton(), dialog.cancelButton()}
                                             : QList<QWidget*>{dialog.okButton(), dialog.edit()};
        EXPECT_EQ(tabOrder(&dialog), expected) << "mode " << c.mode;
        // The rightmost button lines up with the edit box; in mode 2 that is OK, in Cancel's place.
        const QPushButton* rightmost = c.cancelShown ? dialog.cancelButton() : dialog.okButton();
        EXPECT_EQ(rightmost->geometry().right(), dialog.edit()->geometry().right()) << "mode " << c.mode;
    }
}

} // namespace
