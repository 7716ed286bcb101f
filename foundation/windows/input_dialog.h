#pragma once
// The one-line input dialog of the document and counter windows (a discount, a card password).

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace foundation {

/// The dialog itself: the caption, the prompt as its label and the text in its edit box. Mode 1
/// shows "*" for every typed character; mode 2 has no "取消[&C]" and puts "确定[&O]" in its place,
/// first in the tab order.
class TFormInputQuery : public QDialog
{
    Q_OBJECT
public:
    TFormInputQuery(const QString& caption, const QString& prompt, int mode, const QString& text,
                    QWidget* parent = nullptr);

    QString text() const;
    QLineEdit* edit() const { return m_edit; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QLabel* m_prompt;
    QLineEdit* m_edit;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

/// Asks for one line of text. True on OK, with `text` set to the edited text; false on Cancel,
/// with `text` unchanged. On the desktop the dialog is `TFormInputQuery`; under any other prompter
/// (tests) the question goes to the prompter's input box, masked for mode 1.
bool InputValue(const QString& caption, const QString& prompt, int mode, QString& text);

} // namespace foundation
