#pragma once
// What the windows of the three opening documents share over the document window: the number is
// chosen (or typed) in the list of saved numbers `ComboBox1` in the place of the number box, and
// there is neither print command nor voucher.

#include "documents/windows/product_document_window.h"
#include "inventory/opening_document.h"

class QComboBox;

namespace inventory {

class OpeningDocumentWindow : public documents::ProductDocumentWindow
{
    Q_OBJECT
public:
    OpeningDocumentModel& openingDocument() const { return *m_document; }

    /// The number list: the saved numbers; a number typed into it is loaded or started as a new one.
    QComboBox* ComboBox1 = nullptr;

    /// The list's text changed: the document closes and the number waits to be loaded.
    void ComboBox1Change();
    /// The list was left or a number chosen from it: loads the number when it changed.
    void ComboBox1Exit();
    /// The document opener's number goes into the number list instead of a number box.
    void openNumber(const QString& number) override;

protected:
    /// Takes ownership of the model.
    OpeningDocumentWindow(OpeningDocumentModel* model, const documents::ProductWindowLayout& layout, QWidget* parent);

    /// The summary is typed here (tag 9), not only taken from the first line.
    void makeSummaryEditable();
    /// Places a control between the grid and the approval buttons.
    void addBelowGrid(QWidget* widget);
    /// Moves to the cell of a line field on the current line and focuses the grid.
    void focusLineColumn(const QString& field);

    void afterShowMaster() override;
    QWidget* ownControl(const QString& field) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showNumberList();

    OpeningDocumentModel* m_document;
};

} // namespace inventory
