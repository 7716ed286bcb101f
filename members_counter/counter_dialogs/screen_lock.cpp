/*
 * Runs the log-in check again under the name of the operator who is logged in and compares the row
 * it finds with the session. Nothing is kept between tries, so a failed one leaves the session as
 * it was.
 */
#include "members_counter/counter_dialogs/screen_lock.h"

#include "foundation/core/prompter.h"
#include "foundation/db/report_failure.h"
#include "foundation/session/data_module.h"
#include "foundation/session/login.h"

namespace members_counter {

QString lockScreenPrompt()
{
    return QStringLiteral("请输入当前操作员的[登录密码]以解除屏幕锁定!");
}

bool UnlockScreen(const QString& typed)
{
    const foundation::OperatorContext& context = foundation::dm().context();
    foundation::Prompter& prompter = foundation::prompter();
    const auto found = foundation::reportFailure(QStringLiteral("提示："), [&] {
        return foundation::checkOperatorLogIn(foundation::dm().accountSet(), prompter, context.loginName, typed,
                                              foundation::OperatorNames::LoginNameOrCode);
    });
    if (!found)
        return false;
    // The log-in name finds the operator as the log-in found them; another row answering to it does not
    // unlock this operator's screen.
    const bool same = found->administrator ? context.isAdministrator() : found->code == context.operatorCode;
    if (found->outcome == foundation::OperatorLogIn::Outcome::Accepted && same)
        return true;
    // An accepted password that belongs to another row gets this message too, so it looks like a
    // wrong password. Refused returns false without a message from here.
    if (found->outcome != foundation::OperatorLogIn::Outcome::Refused)
        prompter.message(QStringLiteral("提示："), QStringLiteral("密码错,请重新填写！"),
                         foundation::MessageIcon::Warning);
    return false;
}

} // namespace members_counter
