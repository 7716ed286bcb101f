#pragma once
// The rules of the template manager 记帐凭证模板管理, apart from its window: the templates
// (`BM_PZMB`) and the lines of the current one (`JZPZ_MB`), edited in memory and written by one save in
// one transaction. A template line is an account title and preset amounts, without auxiliary item.

#include "foundation/db/data_set.h"

#include <QString>
#include <QStringList>

namespace bookkeeping {

class VoucherTemplates
{
public:
    VoucherTemplates() = default;
    VoucherTemplates(const VoucherTemplates&) = delete;
    VoucherTemplates& operator=(const VoucherTemplates&) = delete;

    /// Opens the account list (names indented by level), the templates and the first one's lines.
    /// False, after its warning, when the account set cannot be read.
    bool open();

    foundation::DataSet& templates() { return m_templates; }
    foundation::DataSet& lines() { return m_lines; }
    const foundation::DataSet& accounts() const { return m_accounts; }

    int currentTemplate() const { return m_current; }
    /// Makes `row` the current template: its lines are read again, and line edits not saved for the
    /// template left are dropped (its header edits stay pending).
    void setCurrentTemplate(int row);
    QString currentCode() const;

    /// "增加[&A]": a template at the end of the list, coded after the larger of the last code listed
    /// and the largest stored one ("01" first), enabled; it becomes current. Its row, or -1.
    int addTemplate();
    /// A typed code: empty leaves the code as it was, and so does one already stored (after
    /// "该编码已存在!"). True when taken.
    bool setTemplateCode(int row, const QString& text);
    /// A typed summary: the phrase look-up of the voucher lines.
    void setTemplateSummary(int row, const QString& text);
    /// The summary's button: a phrase chosen from `BM_ZY`.
    void chooseTemplateSummary(int row);
    void setTemplateValue(int row, const QString& field, const QVariant& value);

    /// A new line of the current template; its row, or -1 when there is none.
    int appendLine();
    bool deleteLine(int row);
    /// A code picked from the account list: the name and path of that title.
    void setLineAccountCode(int row, const QString& code);
    /// The account picker (`ShowKM`): the chosen title's name, path and code; its auxiliary kind is
    /// not used.
    void chooseLineAccount(int row);
    /// Typed amounts get the numeric check of two decimals.
    void setLineAmountText(int row, const QString& field, const QString& text);

    /// "删除[&D]": after "您确信要删除当前行模板吗?" the current template leaves the list; it and its
    /// lines go from the database with the next save. True when removed.
    bool deleteTemplate();
    /// "保存[&S]": every template needs a code ("当前行[编码]还没有填呢！"), lines without an account go,
    /// the rest are numbered; then one transaction: "保存成功！", or "保存失败！原因：" with the
    /// edits kept. True once written.
    bool save();

    bool hasUnsavedChanges() const;
    /// Closing: false when the clerk keeps the dialog open after the unsaved-edits question.
    bool mayClose();

private:
    void openLines();
    bool CheckZB();
    bool CheckMX();

    foundation::DataSet m_templates;
    foundation::DataSet m_lines;
    foundation::DataSet m_accounts;
    QStringList m_deleted; ///< stored templates removed from the list, deleted with the next save
    int m_current = -1;
};

} // namespace bookkeeping
