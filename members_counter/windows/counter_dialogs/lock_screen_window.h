#pragma once
// `TFormLockScreen`, the screen lock 屏幕锁定: a small window without title-bar buttons over the main
// window that only the log-in password of the operator logged in closes. The rule is `UnlockScreen`'s.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace members_counter {

class TFormLockScreen : public QDialog
{
    Q_OBJECT
public:
    /// Locks the program: the lock over `owner`, modally, until the right password is typed.
    static void LockScreen(QWidget* owner);

    explicit TFormLockScreen(QWidget* owner = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* Edit_MM = nullptr;
    QPushButton* btOK = nullptr;

    /// 确定[&O] (and Enter anywhere): closes on the right password; a wrong one is refused and the
    /// password box takes the focus again.
    void btOKClick();

protected:
    /// Esc and the window system's close do nothing: only the password unlocks.
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_unlocked = false;
};

} // namespace members_counter
