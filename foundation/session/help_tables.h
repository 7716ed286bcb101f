#pragma once
// The tables behind the help menu's editing windows, apart from those windows: the tips of
// "日积月累" (`GG_RJYL`) and the announcement of the settings row (`GG_XTBL.MSG`). Each reads and
// writes the current account set and warns of its own database failures.

#include "foundation/db/catalogue.h"
#include "foundation/db/data_set.h"

#include <memory>

namespace foundation {

/// The questions and answers of `GG_RJYL`, in `ID` order; the account set's catalogue copy gives
/// the widths checked before writing.
class TipList
{
public:
    TipList();
    ~TipList();
    TipList(const TipList&) = delete;
    TipList& operator=(const TipList&) = delete;

    DataSet& rows() { return m_rows; }

    /// (Re)reads the catalogue and the rows. False after a database failure's warning.
    bool open();
    /// Writes the pending edits. False after the database's message; the edits stay pending.
    bool post();

private:
    DataSet m_rows;
    std::unique_ptr<Catalogue> m_catalogue;
};

/// The settings row of `GG_XTBL`, whose `MSG` is the announcement the counter windows show.
class Announcement
{
public:
    DataSet& settings() { return m_settings; }

    /// Reads the settings row. False after a database failure's warning.
    bool open();
    /// Writes the row in one transaction and says how it went: "保存成功！" or "保存失败！原因："
    /// + the database's message. True once written.
    bool save();

private:
    DataSet m_settings;
};

} // namespace foundation
