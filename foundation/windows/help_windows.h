#pragma once
// The small windows of the help and auxiliary menus: the About dialog, the tips list "日积月累",
// the announcement editor and the mini analyser (its rules are in sql_console.h).

#include "foundation/db/data_set.h"
#include "foundation/session/help_texts.h"
#include "foundation/session/sql_console.h"

#include <QDialog>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace foundation {

class DataGrid;

/// "关于本软件": the application's title and version, the brand's texts and web address; a brand
/// text the settings leave empty leaves its line out.
class TFormAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* parent = nullptr);

    /// Opens "http://" + the brand's web address; nothing happens when that fails.
    void lbWebClick();
    QLabel* lbTitle = nullptr;
    QLabel* lbVersion = nullptr;
    QLabel* lbCompany = nullptr;
    QLabel* lbAddress = nullptr;
    QLabel* lbPhone = nullptr;
    QLabel* lbSystem = nullptr;
    QLabel* lbDatabase = nullptr;
    QLabel* lbWeb = nullptr;
    QLabel* lbSlogan = nullptr;
    QPushButton* btOk = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

/// "日积月累": the questions and answers of `GG_RJYL`, an MDI child. A row is written as soon as
/// it is posted: by the navigator's post button, or by moving to another row.
class TFormRjyl : public QWidget
{
    Q_OBJECT
public:
    /// The record navigator's buttons, in their order on the bar.
    enum class NavigatorButton { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };

    /// Opens the table; a database failure is shown and leaves the list empty.
    explicit TFormRjyl(QWidget* parent = nullptr);
    ~TFormRjyl() override;

    /// A navigator button. Delete asks nothing and writes at once; a failed write is shown.
    void nbClick(NavigatorButton button);
    /// "退出(&E)".
    void BitBtn1Click();

    DataSet& rows() { return m_tips.rows(); }
    QToolButton* navigatorButton(NavigatorButton button) const;

    DataGrid* DBGridEh1 = nullptr;
    QPlainTextEdit* DBMemo1 = nullptr;
    QWidget* DBNavigator1 = nullptr;
    QPushButton* BitBtn1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    /// Closes the table: edits not posted yet are dropped.
    void closeEvent(QCloseEvent* event) override;

private:
    void openTable();
    /// Writes the pending edits; false (with the database's message shown) when that fails.
    bool post();
    void moveTo(int row);
    void showAnswer();
    void answerEdited();

    TipList m_tips;
    QList<QToolButton*> m_navigatorButtons;
    int m_moving = 0;  ///< rows change by the window's own doing: no post on the way
    int m_showing = 0; ///< the answer box is being filled from the row
    bool m_placed = false;
};

/// "公告信息": the announcement of the settings row (`GG_XTBL.MSG`) that the counter windows show.
class TFormMsg : public QDialog
{
    Q_OBJECT
public:
    /// Reads the settings row; a database failure is shown and leaves the memo read-only.
    explicit TFormMsg(QWidget* parent = nullptr);

    /// "保存[&S]": writes the row in a transaction and says how it went.
    void tbSaveClick();
    /// "清空[&C]": empties the announcement in the window; only "保存[&S]" writes it.
    void tbClearClick();
    /// "退出[&E]" (also Esc): closes, dropping what was not saved.
    void tbExitClick();

    DataSet& settings() { return m_announcement.settings(); }

    QPlainTextEdit* DBMemo1 = nullptr;
    QPushButton* tbSave = nullptr;
    QPushButton* tbClear = nullptr;
    QPushButton* tbExit = nullptr;

    /// Every way of closing ends here; unsaved edits are dropped.
    void done(int result) override;

private:
    void memoEdited();

    Announcement m_announcement;
    bool m_showing = false;
};

/// "迷你分析器": a statement box and an output box, an MDI child. Enter runs, Esc closes.
class TFormFxq : public QWidget
{
    Q_OBJECT
public:
    explicit TFormFxq(QWidget* parent = nullptr);

    /// "打开[&O]": a text file of the program folder into the statement box.
    void tbOpenClick();
    /// "保存[&S]": the statement box into the kept file, chosen first when there is none.
    void tbSaveClick();
    /// "执行[&R]".
    void tbJSClick();
    /// "删除[&D]": clears the statement box when it has the focus, else the output box.
    void tbDeleteClick();
    /// "退出[&E]".
    void tbExitClick();

    SqlConsole& console() { return m_console; }
    /// The text file last opened or saved; empty at first.
    const QString& fileName() const { return m_fileName; }

    QPlainTextEdit* Memo1 = nullptr; ///< statements
    QPlainTextEdit* Memo2 = nullptr; ///< output
    QPushButton* tbOpen = nullptr;
    QPushButton* tbSave = nullptr;
    QPushButton* tbJS = nullptr;
    QPushButton* tbDelete = nullptr;
    QPushButton* tbExit = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    SqlConsole m_console;
    QString m_fileName;
    bool m_placed = false;
};

} // namespace foundation
