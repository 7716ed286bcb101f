#pragma once
// `TFormHY_POS` "VIP会员管理", the counter's member window: the back office's member window `TFormHY`
// with its rules, rights, messages and member windows, here as a sizeable modal window, opened
// maximised, whose grid style, column layout and page size are kept under "FormHY_POS".

#include <QDialog>

namespace members_counter {
class TFormHY;
}

namespace pos_program {

class TFormHY_POS : public QDialog
{
    Q_OBJECT
public:
    explicit TFormHY_POS(QWidget* parent = nullptr);

    /// False when the member list could not be read: the failure was shown, and the caller shows
    /// nothing.
    bool opened() const;
    members_counter::TFormHY& members() { return *m_members; }

    /// Shows the window maximised and runs it.
    int exec() override;
    /// Closing asks about unsaved edits as the member window does; No keeps the window open.
    void reject() override;

protected:
    /// Esc in the member list closes this window, not only the list inside it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    members_counter::TFormHY* m_members = nullptr;
};

} // namespace pos_program
