/*
 * Adds to the product document window a master part for one whole product, with its code and
 * quantity typed and its description read only. A finished edit goes through enterText to the
 * model, and showWhole then redraws all the boxes, so that they show what the model kept. Commands
 * that depend on the typed values call commitOwnEdits first, because an edit still in a box has
 * not reached the model.
 */
#include "inventory/windows/whole_product_window.h"

#include "documents/windows/panel_widgets.h"
#include "foundation/windows/data_grid.h"
#include "inventory/windows/product_definition_window.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScopedValueRollback>

namespace inventory {
namespace {

constexpr int kEditTag = 9;
const QString kWhole = QStringLiteral("SPBM");
const QString kQuantity = QStringLiteral("SL");

QLineEdit* box(const char* name, QWidget* parent, bool editable)
{
    return documents::panel::masterBox(name, parent, editable, kEditTag);
}

} // namespace

WholeProductWindow::WholeProductWindow(WholeProductDocumentModel* model, documents::ProductWindowLayout layout,
                                       QWidget* parent)
    : documents::ProductDocumentWindow(model, std::move(layout), parent), m_whole(model)
{
    DBEdit_SPBM = box("DBEdit_SPBM", this, true);
    DBEdit_SPBM->setMaxLength(30);
    DBEdit_SPMC = box("DBEdit_SPMC", this, false);
    DBEdit_SX01 = box("DBEdit_SX01", this, false);
    DBEdit_SX02 = box("DBEdit_SX02", this, false);
    DBEdit_JLDW = box("DBEdit_JLDW", this, false);
    DBEdit_SL = box("DBEdit_SL", this, true);
    DBEdit_SL->setAlignment(Qt::AlignRight);
    // editingFinished comes on Enter and on loss of focus, even when nothing was typed; enterText
    // sorts out the idle ones by the modified flag.
    connect(DBEdit_SPBM, &QLineEdit::editingFinished, this, &WholeProductWindow::SQL_ZBSPBMSetText);
    connect(DBEdit_SL, &QLineEdit::editingFinished, this, &WholeProductWindow::SQL_ZBSLSetText);
}

// Adding the boxes to this layout moves them into the new widget, so the row is meant to be built
// once for a window.
QWidget* WholeProductWindow::wholeProductRow()
{
    auto* whole = new QWidget(this);
    auto* row = new QHBoxLayout(whole);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(DBEdit_SPBM, 2);
    // The shared picker button, which these documents have no partner for, picks the whole product.
    row->addWidget(btTS, 0);
    row->addWidget(DBEdit_SPMC, 5);
    return whole;
}

void WholeProductWindow::afterShowMaster()
{
    showWhole();
}

void WholeProductWindow::showText(QLineEdit* box, const QString& text)
{
    // setText moves the cursor and clears the undo history and the modified flag, so a box already
    // showing the text is left alone.
    if (box->text() != text)
        box->setText(text);
}

// An empty field stays empty instead of showing 0. Negative decimals give the shortest exact form:
// 2.5 reads "2.5" with -1 and "2.50" with 2.
QString WholeProductWindow::numberText(const QString& field, int decimals) const
{
    if (!m_whole->isOpen() || m_whole->masterText(field).isEmpty())
        return QString();
    const double value = m_whole->masterNumber(field);
    return decimals < 0 ? QString::number(value, 'f', QLocale::FloatingPointShortest)
                        : QString::number(value, 'f', decimals);
}

void WholeProductWindow::showWhole()
{
    showText(DBEdit_SPBM, m_whole->masterText(kWhole));
    showText(DBEdit_SPMC, m_whole->masterText(QStringLiteral("SPMC")));
    showText(DBEdit_SX01, m_whole->masterText(QStringLiteral("SX01")));
    showText(DBEdit_SX02, m_whole->masterText(QStringLiteral("SX02")));
    showText(DBEdit_JLDW, m_whole->masterText(QStringLiteral("JLDW")));
    showText(DBEdit_SL, numberText(kQuantity, -1));
}

QWidget* WholeProductWindow::ownControl(const QString& field) const
{
    if (field.compare(kWhole, Qt::CaseInsensitive) == 0)
        return DBEdit_SPBM;
    if (field.compare(kQuantity, Qt::CaseInsensitive) == 0)
        return DBEdit_SL;
    return nullptr;
}

// The row is ignored, since the values added here belong to the document as a whole.
std::optional<QString> WholeProductWindow::printValue(const QString& variable, int)
{
    return frReport1GetValue(variable);
}

std::optional<QString> WholeProductWindow::frReport1GetValue(const QString& variable) const
{
    return m_whole->frReport1GetValue(variable);
}

// Takes over text still in the boxes, the product before the quantity; a box without changes is
// passed over by enterText.
void WholeProductWindow::commitOwnEdits()
{
    SQL_ZBSPBMSetText();
    SQL_ZBSLSetText();
}

void WholeProductWindow::enterText(QLineEdit* edit, const QString& field)
{
    if (m_entering || showing() || !edit->isModified())
        return;
    // Cleared before the model is called, so a second editingFinished for the same text finds
    // nothing to enter.
    edit->setModified(false);
    {
        // If setting the text moves the focus, for example through a message, editingFinished can
        // fire again; m_entering turns that nested call away.
        const QScopedValueRollback entering(m_entering, true);
        m_whole->setMasterText(field, field == kWhole ? edit->text().trimmed() : edit->text());
    }
    // A product not found or a refused number shows what stays.
    showWhole();
}

void WholeProductWindow::SQL_ZBSPBMSetText()
{
    enterText(DBEdit_SPBM, kWhole);
}

void WholeProductWindow::SQL_ZBSLSetText()
{
    enterText(DBEdit_SL, kQuantity);
}

// Returns true once the definition window has been shown, whatever was done in it, and false if
// there is no product or create gives no window.
bool WholeProductWindow::runDefinition(
    const std::function<std::unique_ptr<ProductDefinitionWindow>(const QString&)>& create)
{
    DBGridEh1->postEdit();
    commitOwnEdits();
    // Asked only after both edits are in, so a code just typed is the one whose definition opens.
    const QString product = m_whole->definitionProduct();
    if (product.isEmpty())
        return false;
    const std::unique_ptr<ProductDefinitionWindow> form = create(product);
    if (!form)
        return false;
    form->exec();
    return true;
}

} // namespace inventory
