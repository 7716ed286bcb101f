/*
 * Checks, asks for and replaces the administrator's password kept in the settings file.
 * `changeAdminPassword` goes through `askAdminPassword`, which relies on `isAdminPassword`, and
 * both the change and the renewal of an outdated stored value write through `storeHash`.
 */
#include "administration/admin_password.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/prompter.h"
#include "foundation/security/password_hash.h"

namespace administration {

using foundation::defaultIni;
using foundation::MessageIcon;

namespace {

const QString kSection = QStringLiteral("Public");
const QString kHashKey = QStringLiteral("ZTAdminPassword");
const QString kCaption = QStringLiteral("提示");

bool storeHash(const QString& plain)
{
    defaultIni().writeString(kSection, kHashKey, foundation::hashPassword(plain));
    return defaultIni().save();
}

} // namespace

bool isAdminPassword(const QString& typed)
{
    const QString stored = defaultIni().readString(kSection, kHashKey);
    if (stored.isEmpty())
        return typed == defaultIni().readString(kSection, QStringLiteral("AdminInitPassword"), QStringLiteral("846"));
    const foundation::PasswordCheck check = foundation::checkPassword(stored, typed);
    // The stored value is renewed only after acceptance, when the typed text is known to be right.
    // The answer does not depend on whether that write succeeds.
    if (check.accepted && check.needsRehash)
        storeHash(typed);
    return check.accepted;
}

// A cancelled prompt gives no value and ends without a message, while an empty answer is still
// checked like any other text.
bool askAdminPassword(foundation::Prompter& prompter)
{
    const std::optional<QString> typed = prompter.input(kCaption, QStringLiteral("请输入管理员密码："), {}, true);
    if (!typed)
        return false;
    if (isAdminPassword(*typed))
        return true;
    prompter.message(kCaption, QStringLiteral("密码错!"), MessageIcon::Warning);
    return false;
}

bool changeAdminPassword(foundation::Prompter& prompter)
{
    if (!askAdminPassword(prompter))
        return false;
    const std::optional<QString> first = prompter.input(kCaption, QStringLiteral("请输入新的管理员密码："), {}, true);
    if (!first)
        return false;
    if (first->isEmpty()) {
        prompter.message(kCaption, QStringLiteral("[新密码]还没有填写呢！"), MessageIcon::Warning);
        return false;
    }
    const std::optional<QString> second =
        prompter.input(kCaption, QStringLiteral("请再输入一次新的管理员密码："), {}, true);
    if (!second)
        return false;
    if (*second != *first) {
        prompter.message(kCaption, QStringLiteral("[新密码]与[验证密码]不一致，请重新填写！"), MessageIcon::Warning);
        return false;
    }
    // Nothing is written until both entries agree. Once a hash is stored the key is no longer
    // empty, so `isAdminPassword` stops consulting the initial password.
    if (!storeHash(*first)) {
        prompter.message(kCaption, QStringLiteral("管理员密码保存失败！无法写入") + defaultIni().path(),
                         MessageIcon::Warning);
        return false;
    }
    prompter.message(kCaption, QStringLiteral("管理员密码修改成功！"));
    return true;
}

} // namespace administration
