#pragma once
// The source-document picker "参考单据 - <type>": a read-only list of the documents of one type
// that a document window may copy from, by period or by number prefix; the caller reads the chosen
// number afterwards. The rules are in source_document_picker.h; this window binds them.

#include "foundation/pickers/source_document_picker.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace foundation {

class DataGrid;
class DataSet;

class TFormCX_CKDJ : public QDialog
{
    Q_OBJECT
public:
    /// The picker over the caller's master query `documents` (which it leaves closed), for documents
    /// of master table `table` named `typeName`, with the caller's partner (may be empty). The list of
    /// the working date is loaded at once. The caller shows it modally and then reads `chosenNumber`.
    static std::unique_ptr<TFormCX_CKDJ> CreateForDocumentType(SourcePickerMode mode, DataSet& documents,
                                                               const QString& typeName, const QString& table,
                                                               const QString& partnerCode, QWidget* parent = nullptr);
    ~TFormCX_CKDJ() override;

    SourceDocumentPicker& picker() { return m_picker; }
    /// The number chosen with OK; empty when nothing was chosen.
    const QString& chosenNumber() const { return m_chosen; }

    QWidget* numberPanel() const { return m_numberPanel; }
    QWidget* datePanel() const { return m_datePanel; }
    QLineEdit* numberBox() const { return m_number; }
    QLabel* numberNote() const { return m_note; }
    QCheckBox* limitToPartnerBox() const { return m_limit; } ///< "限制往来单位"
    QComboBox* periodCombo() const { return m_period; }
    QDateEdit* fromDate() const { return m_from; }
    QDateEdit* toDate() const { return m_to; }
    DataGrid* grid() const { return m_grid; }

    /// "汇总[&H]": the number box cleared and the approved documents of the period listed.
    void tbHZClick();
    /// "选中[&O]", a double click or Ctrl+Enter: the current row's number, and the window closes with
    /// OK when there is one.
    void tbChoiceClick();
    void tbExitClick() { reject(); }
    /// A period chosen in the combo sets both dates; the list stays as it is.
    void periodChosen();
    /// The number box was typed into: the list closes.
    void numberTyped();
    /// The number box was left: a changed, non-empty box lists the documents whose number begins so.
    void numberLeft();

    /// Every close (OK, Esc, the close box) remembers the partner limit and closes the list.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TFormCX_CKDJ(SourcePickerMode mode, DataSet& documents, const QString& typeName, const QString& table,
                 const QString& partnerCode, QWidget* parent);

    void buildLayout();
    void applyMode(SourcePickerMode mode);
    /// The grid's current row; -1 when the list is empty.
    int currentRow() const;
    /// Runs a load (which warns of its own failure); the grid's cursor goes to the first row.
    void reload(const std::function<void()>& load);

    SourceDocumentPicker m_picker;
    QString m_chosen;
    QWidget* m_numberPanel;
    QWidget* m_datePanel;
    QLineEdit* m_number;
    QLabel* m_note;
    QCheckBox* m_limit;
    QComboBox* m_period;
    QDateEdit* m_from;
    QDateEdit* m_to;
    DataGrid* m_grid;
    bool m_closing = false;
};

/// The picker shown modally (`TFormCX_CKDJ.CreateForDocumentType`): the chosen number, or nullopt
/// when nothing was chosen. The master query is left closed either way; a database failure is shown
/// and chooses nothing.
std::optional<QString> showSourceDocumentPicker(SourcePickerMode mode, DataSet& documents, const QString& typeName,
                                                const QString& table, const QString& partnerCode,
                                                QWidget* parent = nullptr);

} // namespace foundation
