#pragma once
// The administrator's password of the account-set window. Creating, dropping, compacting or
// truncating a database and storing a server password all ask for it first, so that anyone at the
// log-in window cannot reach the server's administrative login through the stored list.

#include <QString>

namespace foundation {
class Prompter;
}

namespace administration {

/// True when `typed` is the administrator's password: the Argon2id hash in `[Public]
/// ZTAdminPassword`, or, while that key is empty, the plain `AdminInitPassword` (default 846).
/// A plain value found in `ZTAdminPassword` is accepted once and replaced by its hash.
bool isAdminPassword(const QString& typed);

/// Asks "请输入管理员密码：" and checks the answer; a wrong one is refused with "密码错!". False when
/// refused or cancelled.
bool askAdminPassword(foundation::Prompter& prompter);

/// Asks the current password, then the new one twice, and stores the new one's hash in
/// `ZTAdminPassword`. False when refused, cancelled or not saved.
bool changeAdminPassword(foundation::Prompter& prompter);

} // namespace administration
