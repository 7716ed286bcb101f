#pragma once
// The permission groups (`BM_QXZ`) as the group definition window `TFormZL_QXZ` edits them: code,
// name and enabled flag. A new group is created with empty lists; its rights are set in the
// permission window's group mode. Deleting a group leaves its members' `QXZ` as it is.

#include "foundation/db/catalogue.h"
#include "foundation/db/data_set.h"

#include <memory>

namespace foundation {
class Prompter;
} // namespace foundation

namespace administration {

class PermissionGroups
{
public:
    explicit PermissionGroups(foundation::Prompter& prompter);
    ~PermissionGroups();

    /// Opens every group by code; false after the failure was shown.
    bool open();
    /// `BM`, `MC`, `QY_FLAG` and the four lists; edited in memory until `save`.
    foundation::DataSet& groups() { return m_groups; }

    /// A new row at the end: the next free code after the larger of the last row's code and the
    /// stored ones (the first is "01"), enabled. Returns its row.
    int appendGroup();
    /// `SQL_ZBBMSetText`: an empty text is ignored; a code already stored shows "该编码已存在!" and
    /// is not taken. True when the row took the code.
    bool setCode(int row, const QString& code);
    /// Deletes the row; no question is asked.
    void deleteGroup(int row);

    bool hasPendingChanges() const { return m_groups.hasPendingChanges(); }
    /// `tbSaveClick`: a row without a code stops the save with "当前行[编码]还没有填呢！"; otherwise
    /// every change is written in one transaction and "保存成功！" shown. A failure shows
    /// "保存失败！原因：" and the database's message, and keeps the edits.
    bool save();

private:
    foundation::Prompter& m_prompter;
    std::unique_ptr<foundation::Catalogue> m_catalogue;
    foundation::DataSet m_groups;
};

} // namespace administration
