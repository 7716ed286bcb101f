#pragma once
// "短信帐户设置": the gateway account and the two notice templates of section `SMS`. Opened only by
// the bulk SMS window and by a sending that finds no account id; it writes every key back however it
// is closed.

#include "members_counter/sms/sms_gateway.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;

namespace members_counter {

class TFormSendSMS_Option : public QDialog
{
    Q_OBJECT
public:
    explicit TFormSendSMS_Option(QWidget* parent = nullptr);

    /// Inserts the double-clicked placeholder (shown with three leading blanks) at the caret of the
    /// template that last had the focus.
    void ListBox_FieldsDblClick(QListWidgetItem* item);

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void writeSettings();

    QLineEdit* m_userId = nullptr;
    QLineEdit* m_userName = nullptr;
    QLineEdit* m_password = nullptr;
    QButtonGroup* m_providerType = nullptr;
    QPlainTextEdit* m_topUpTemplate = nullptr;
    QPlainTextEdit* m_spendTemplate = nullptr;
    QComboBox* m_topUpWay = nullptr;
    QComboBox* m_spendWay = nullptr;
    QListWidget* m_placeholders = nullptr;
    QPlainTextEdit* m_terms = nullptr;
    QPlainTextEdit* m_lastTemplate = nullptr;
    bool m_written = false;
};

} // namespace members_counter
