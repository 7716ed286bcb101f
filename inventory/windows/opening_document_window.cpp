/*
 * Lets the user open or start a document by its number in an editable list. A change of text only
 * hands the number to the model; the load follows when an item is picked, editing ends or focus
 * leaves the list. openNumber runs both steps in that order for a number that comes from code.
 * When a document is shown, afterShowMaster copies the saved numbers and the current one back into
 * the list. The edit handlers test showing() so that a value being displayed is not taken for
 * input.
 */
#include "inventory/windows/opening_document_window.h"

#include "foundation/db/data_set.h"
#include "foundation/windows/data_grid.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace inventory {

OpeningDocumentWindow::OpeningDocumentWindow(OpeningDocumentModel* model, const documents::ProductWindowLayout& layout,
                                             QWidget* parent)
    : documents::ProductDocumentWindow(model, layout, parent), m_document(model)
{
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // A number typed in is a document to open or start, not an item to add to the list.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->lineEdit()->setMaxLength(16);
    tbPrint->hide();

    connect(ComboBox1, &QComboBox::editTextChanged, this, &OpeningDocumentWindow::ComboBox1Change);
    // Picking an item and then leaving the box can both end here, so ComboBox1Exit may run more
    // than once for the same number.
    connect(ComboBox1, &QComboBox::activated, this, &OpeningDocumentWindow::ComboBox1Exit);
    connect(ComboBox1->lineEdit(), &QLineEdit::editingFinished, this, &OpeningDocumentWindow::ComboBox1Exit);
}

void OpeningDocumentWindow::ComboBox1Change()
{
    if (!showing())
        m_document->chooseNumber(ComboBox1->currentText());
}

void OpeningDocumentWindow::ComboBox1Exit()
{
    m_document->loadChosenNumber();
}

void OpeningDocumentWindow::openNumber(const QString& number)
{
    {
        // With the signal blocked, ComboBox1Change runs once, by the call below, even when the
        // text equals the one already shown and no signal would come.
        const QSignalBlocker quiet(ComboBox1);
        ComboBox1->setEditText(number);
    }
    ComboBox1Change();
    ComboBox1Exit();
}

void OpeningDocumentWindow::makeSummaryEditable()
{
    DBEdit_ZY->setReadOnly(false);
    DBEdit_ZY->setFocusPolicy(Qt::StrongFocus);
    DBEdit_ZY->setProperty("tag", 9);
    DBEdit_ZY->setMaxLength(50);
    connect(DBEdit_ZY, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!showing())
            m_document->setMasterValue(QStringLiteral("ZY"), text);
    });
}

void OpeningDocumentWindow::addBelowGrid(QWidget* widget)
{
    auto* column = qobject_cast<QVBoxLayout*>(layout());
    QWidget* buttons = findChild<QWidget*>(QStringLiteral("Panel_JS"), Qt::FindDirectChildrenOnly);
    if (!column || !buttons)
        return;
    // The widget takes the panel's index and pushes the panel down: with the panel at 3, the
    // widget gets 3 and the panel 4. Repeated calls therefore stack in call order.
    column->insertWidget(column->indexOf(buttons), widget);
}

void OpeningDocumentWindow::focusLineColumn(const QString& field)
{
    const int column = DBGridEh1->columnOfField(field);
    const int rows = m_document->lines().rowCount();
    if (column >= 0 && rows > 0) {
        // With 5 rows, a current line of -1 becomes 0 and 7 becomes 4. The test for rows above
        // keeps the upper bound from falling below the lower one, which std::clamp does not allow.
        const int row = std::clamp(m_document->currentLine(), 0, rows - 1);
        DBGridEh1->setCurrentIndex(DBGridEh1->model()->index(row, column));
    }
    DBGridEh1->setFocus();
}

void OpeningDocumentWindow::afterShowMaster()
{
    showNumberList();
}

void OpeningDocumentWindow::showNumberList()
{
    QStringList shown;
    for (int item = 0; item < ComboBox1->count(); ++item)
        shown << ComboBox1->itemText(item);
    if (shown != m_document->numberList()) {
        ComboBox1->clear();
        ComboBox1->addItems(m_document->numberList());
    }
    // Refilling the items changes the edit text, so the number is set after it. Equal text is left
    // alone, because setting it would move the cursor to its end.
    if (ComboBox1->currentText() != m_document->numberText())
        ComboBox1->setEditText(m_document->numberText());
}

QWidget* OpeningDocumentWindow::ownControl(const QString& field) const
{
    return field == documents::kFocusNumber ? ComboBox1 : nullptr;
}

bool OpeningDocumentWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the list loads its number, as leaving the number box does; opening its drop-down does not.
    if (watched == ComboBox1 && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        ComboBox1Exit();
    return documents::ProductDocumentWindow::eventFilter(watched, event);
}

} // namespace inventory
