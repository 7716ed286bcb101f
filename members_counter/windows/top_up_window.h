#pragma once
// `TFormJS_CZD` (充值单): the modal top-up window, with the top-up type, the amount (read-only while the
// type gives a bonus), the bonus and the settlement method in its settlement panel.

#include "members_counter/windows/member_document_window.h"

#include <memory>

class QComboBox;

namespace members_counter {

class TopUpModel;

class TFormJS_CZD : public MemberDocumentWindow
{
    Q_OBJECT
public:
    /// `FormCreate`: the window over `owner` with no document yet.
    explicit TFormJS_CZD(QWidget* owner = nullptr);

    /// A new top-up for `member`. The caller shows it (`exec`) and frees it.
    static std::unique_ptr<TFormJS_CZD> CreateForMember(QWidget* owner, const QString& member);
    /// The stored top-up `number`, read as if typed into the number box.
    static std::unique_ptr<TFormJS_CZD> CreateForDocument(QWidget* owner, const QString& number);

    TopUpModel& topUp() const { return *m_topUp; }

    QComboBox* DBLookupComboboxEh_LX = nullptr;
    QLineEdit* DBEdit_JE = nullptr;
    QLineEdit* DBEdit_ZS = nullptr;

protected:
    void afterFormCreate() override;
    void afterShowMaster() override;
    QWidget* ownControl(const QString& field) const override;
    /// 172 the type box.
    bool runFocusKey(int code) override;

private:
    TopUpModel* m_topUp;
};

} // namespace members_counter
