#pragma once
// `TFormJS_ZZD` (取现.存款.转帐单): the modal transfer window over the shared document window, with
// the paying and receiving account drop-downs and their full names, the amount and the cheque number;
// no partner and no lines.

#include "documents/windows/document_window.h"

#include <QDialog>

#include <memory>

namespace settlement {

class TransferModel;

class TFormJS_ZZD : public documents::DocumentWindow
{
    Q_OBJECT
public:
    explicit TFormJS_ZZD(QWidget* parent = nullptr);

    /// `CreateForDocument`: the modal window over `owner`, on `number` when given, else on a new
    /// transfer as by "新增". The caller shows it (`exec`) and frees it.
    static std::unique_ptr<QDialog> CreateForDocument(QWidget* owner, const QString& number);
    /// The transfer window inside a dialog made by `CreateForDocument`; null for any other.
    static TFormJS_ZZD* of(QDialog* dialog);

    TransferModel& transfer() const { return *m_transfer; }

    QComboBox* DBLookupComboboxEh_ZCZH = nullptr;
    QLineEdit* DBEdit_ZCQC = nullptr;
    QComboBox* DBLookupComboboxEh_ZRZH = nullptr;
    QLineEdit* DBEdit_ZRQC = nullptr;
    QLineEdit* DBEdit_JE = nullptr;
    QLineEdit* DBEdit_ZPH = nullptr;

    /// `SQL_ZBZC_KMBMChange`, `SQL_ZBZR_KMBMChange`: an account chosen in a drop-down.
    void SQL_ZBZC_KMBMChange();
    void SQL_ZBZR_KMBMChange();

protected:
    void afterFormCreate() override;
    void afterShowMaster() override;
    QWidget* ownControl(const QString& field) const override;
    /// 142 and 143 go to the two accounts.
    bool runFocusKey(int code) override;
    void commitOwnEdits() override;
    /// The dialog around the window closes with it.
    void formClose() override;

private:
    TransferModel* m_transfer;
};

} // namespace settlement
