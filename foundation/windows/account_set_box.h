#pragma once
// The account-set list box, the connection progress label and its timer, which the log-in window and
// the account-set switch window share; each window lays the two controls out itself.

#include <QObject>
#include <QTimer>

class QComboBox;
class QLabel;
class QWidget;

namespace foundation {

class AccountSetChoice;

class AccountSetBox : public QObject
{
    Q_OBJECT
public:
    /// Creates the two controls on `window`.
    AccountSetBox(QWidget* window, AccountSetChoice& model);
    ~AccountSetBox() override;

    QComboBox* const ComboBox_ZT;
    QLabel* const lbMsg;

    /// Opens the chosen account set unless it is open, counting the seconds on the label; false when
    /// it could not be opened, with the label stopped where the attempt failed.
    bool connectChosen();
    void stopTimer() { m_timer.stop(); }

    /// True when account-set administration has registered its window `TFormZT_Setup`.
    static bool canOpenSetup();
    /// Shows the registered account-set window modally, frees it, and lists the account sets again.
    void openSetup(QWidget* owner);

public slots:
    /// Lists the account sets again with the model's choice selected.
    void ShowZT();
    void ComboBox_ZTChange(int index);
    /// A tick of the timer counts one second; any other call ends the count at 100%.
    void Timer1Timer();

private:
    void showCount();

    AccountSetChoice& m_model;
    QTimer m_timer;
    int m_count = 0;
};

} // namespace foundation
