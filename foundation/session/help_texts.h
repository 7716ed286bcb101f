#pragma once
// The rows behind two small windows of the help and auxiliary menus: the tips "日积月累" (`GG_RJYL`)
// and the announcement of the settings row (`GG_XTBL.MSG`) that the counter windows show. Both read
// and write the current account set and report their failures through the prompter.

#include "foundation/db/data_set.h"

#include <QString>

#include <memory>

namespace foundation {

class Catalogue;

/// The questions and answers of `GG_RJYL`, edited in place; a row is written once it is posted.
class TipList
{
public:
    TipList();
    ~TipList();
    TipList(const TipList&) = delete;
    TipList& operator=(const TipList&) = delete;

    DataSet& rows() { return m_rows; }

    /// Reads the rows in `ID` order, with the account set's own catalogue for the width checks. A
    /// database failure is shown and leaves the rows as they were; false then.
    bool open();
    /// Writes the pending edits; false (with the database's message shown) when that fails.
    bool post();

private:
    DataSet m_rows;
    std::unique_ptr<Catalogue> m_catalogue;
};

/// The announcement `MSG` of the settings row, written only by an explicit save.
class Announcement
{
public:
    DataSet& settings() { return m_settings; }

    /// Reads the settings row; a database failure is shown and leaves it unread (false).
    bool open();
    /// The row was read and has the announcement column.
    bool editable() const;
    QString text() const;
    /// Changes the announcement in memory when it differs.
    void setText(const QString& text);
    /// Writes the row and says how it went ("保存成功！" or the failure with its reason).
    bool save();

private:
    DataSet m_settings;
};

} // namespace foundation
