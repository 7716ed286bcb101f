#pragma once
// The rule of the screen lock 屏幕锁定 (`TFormLockScreen`): the program stays covered until the log-in
// password of the operator who is logged in is typed again, checked as the log-in checks it.

#include <QString>

namespace members_counter {

/// The text of the lock: "请输入当前操作员的[登录密码]以解除屏幕锁定!".
QString lockScreenPrompt();

/// 确定: true when `typed` is the log-in password of the operator logged in. A wrong one is refused with
/// "密码错,请重新填写！" (caption "提示："), a database error with its message; false then.
bool UnlockScreen(const QString& typed);

} // namespace members_counter
