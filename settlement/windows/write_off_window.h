#pragma once
// `TFormJS_HXD` (核销单): the settlement document window with the kind box, the upper side's items in
// the shared grid and the lower side's in a second grid below it, each with "自动分配" and "刷新" and
// its total in the footer; no settlement line, amount box or export.

#include "settlement/windows/settlement_document_window.h"

class QComboBox;

namespace settlement {

class WriteOffModel;

class TFormJS_HXD : public SettlementDocumentWindow
{
    Q_OBJECT
public:
    explicit TFormJS_HXD(QWidget* parent = nullptr);

    WriteOffModel& writeOff() const { return *m_writeOff; }

    QComboBox* ComboBox1 = nullptr;
    foundation::DataGrid* DBGridEh2 = nullptr;
    QToolButton* tbAuto1 = nullptr;
    QToolButton* tbRefresh1 = nullptr;
    QToolButton* tbAuto2 = nullptr;
    QToolButton* tbRefresh2 = nullptr;

    /// The kind box changed.
    void ComboBox1Change();
    void tbAuto1Click();
    void tbAuto2Click();
    void tbRefresh1Click();
    void tbRefresh2Click();
    /// The rows of the model's lines a grid shows (1 upper, 2 lower), in their order.
    QList<int> shownRows(int side) const;

protected:
    void afterFormCreate() override;
    void afterShowMaster() override;
    void afterSetState(bool approved) override;
    QWidget* ownControl(const QString& field) const override;
    /// 311, 331, 341 and 361 have no effect here.
    bool runFocusKey(int code) override;
    /// Nor has 801.
    bool runOwnHotKey(int code) override;

private:
    void setUpLowerGrid();
    /// Each grid shows the lines of its side only.
    void showSides();

    WriteOffModel* m_writeOff;
};

} // namespace settlement
