// The widget side of the shared window services: the period combo and pickers, combos filled from
// the account set, keys posted to the focused control, and the user-defined grid columns.

#include "foundation/db/data_set.h"
#include "foundation/db/data_set_model.h"
#include "foundation/rules/form_routines.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/form_widgets.h"
#include "tests/support/widget_support.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using foundation::Database;
using foundation::DataSet;

namespace {

/// A data module whose account set is a temporary SQLite file, working on Sunday 16 March 2025.
class FormWidgetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        auto opened = Database::openSqlite(m_dir.filePath(QStringLiteral("widgets.db")));
        ASSERT_TRUE(opened) << opened.message().toStdString();
        // Moves the connection into the module, which holds it from here on; opened must not be
        // used for it afterwards.
        m_module.setMainConnection(std::move(opened).value());
        m_module.context().workingDate = QDate(2025, 3, 16);
        foundation::setDataModule(&m_module);
    }
    // Runs before the members are destroyed, so the global pointer does not outlive the module.
    void TearDown() override { foundation::setDataModule(nullptr); }

    Database& db() { return *m_module.mainConnection(); }

    // Declared before the module, so it is destroyed after it: the connection to the database file
    // goes before its folder is removed.
    QTemporaryDir m_dir;
    foundation::DataModule m_module;
};

TEST_F(FormWidgetsTest, PeriodComboStartsOnNoChoice)
{
    QComboBox combo;
    // An item left from before, to show that filling replaces the list.
    combo.addItem(QStringLiteral("旧项"));
    foundation::FillPeriodCombo(&combo);
    EXPECT_EQ(testing_support::comboTexts(combo), foundation::periodNames());
    EXPECT_EQ(combo.currentIndex(), 0);
    // Above the fifteen period names, so the list needs no scrolling.
    EXPECT_EQ(combo.maxVisibleItems(), 20);
}

TEST_F(FormWidgetsTest, ApplyPeriodSetsBothPickersFromTheWorkingDate)
{
    // The last row is the entry for no choice: periodRange gives no range for it, and both pickers
    // have to keep their dates.
    const struct
    {
        const char* period;
        QDate from;
        QDate to;
    } cases[] = {
        {"本周", QDate(2025, 3, 10), QDate(2025, 3, 16)},
        {"上月", QDate(2025, 2, 1), QDate(2025, 2, 28)},
        {"时段选择", QDate(2000, 1, 1), QDate(2000, 1, 2)},
    };
    for (const auto& c : cases) {
        // Fresh pickers in each pass, set to dates that no real period here yields, so an
        // untouched picker is noticed.
        QDateEdit from(QDate(2000, 1, 1));
        QDateEdit to(QDate(2000, 1, 2));
        foundation::ApplyPeriod(QString::fromUtf8(c.period), &from, &to);
        EXPECT_EQ(from.date(), c.from) << c.period;
        EXPECT_EQ(to.date(), c.to) << c.period;
    }
}

TEST_F(FormWidgetsTest, DistinctItemsReplaceTheComboItems)
{
    db().exec(QStringLiteral("create table T (DXNR varchar(50))"));
    // A duplicate, an empty text and a null, none of which may add an item to the combo.
    for (const QVariant& v : {QVariant(QStringLiteral("毛巾")), QVariant(QStringLiteral("雨伞")),
                              QVariant(QStringLiteral("毛巾")), QVariant(QString()), QVariant()})
        db().exec(QStringLiteral("insert into T (DXNR) values (:v)"), {{"v", v}});

    QComboBox combo;
    combo.addItem(QStringLiteral("旧项"));
    foundation::FillDistinctItems(QStringLiteral("DXNR from T order by DXNR"), &combo);
    EXPECT_EQ(testing_support::comboTexts(combo), (QStringList{QStringLiteral("毛巾"), QStringLiteral("雨伞")}));

    // ALL puts 全部 in front, and the items of the first call are replaced. The bound value removes
    // 毛巾, which leaves one entry.
    foundation::FillDistinctItemsAll(QStringLiteral("DXNR from T where DXNR<>:not order by DXNR"), &combo,
                                     QStringLiteral("ALL"), {{"not", QStringLiteral("毛巾")}});
    EXPECT_EQ(testing_support::comboTexts(combo), (QStringList{QStringLiteral("全部"), QStringLiteral("雨伞")}));
}

/// Records the key events a widget receives as "press Key modifiers" lines.
class KeyRecorder : public QObject
{
public:
    QStringList events;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Key and modifiers are written in hexadecimal, so Key_A appears as 41 and Key_Control
            // as 1000021.
            events << QStringLiteral("%1 %2 %3")
                          .arg(event->type() == QEvent::KeyPress ? QStringLiteral("press") : QStringLiteral("release"))
                          .arg(key->key(), 0, 16)
                          .arg(key->modifiers().toInt(), 0, 16);
        }
        // The base class returns false, so the event still reaches the widget and recording does
        // not change what the keys do.
        return QObject::eventFilter(watched, event);
    }
};

/// A shown, active window with three edit boxes, the second one focused.
class SimulateKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&m_window);
        // A reference to the pointer, so that the loop fills the array itself.
        for (QLineEdit*& edit : m_edits) {
            edit = new QLineEdit(&m_window);
            layout->addWidget(edit);
        }
        m_window.show();
        m_window.activateWindow();
        // A widget gets the application's focus only in an active window, and SimulateKeys aims at
        // the focused control.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
        m_edits[1]->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), m_edits[1]);
    }

    QWidget m_window;
    // Owned by m_window as its children, so they are not deleted here.
    QLineEdit* m_edits[3] = {};
};

TEST_F(SimulateKeysTest, PressesInOrderThenReleasesInOrder)
{
    KeyRecorder recorder;
    m_edits[1]->installEventFilter(&recorder);
    foundation::SimulateKeys(Qt::Key_Control, Qt::Key_A);
    EXPECT_TRUE(recorder.events.isEmpty()); // posted, not sent
    // Delivers the queued key events at once, without running an event loop.
    QCoreApplication::sendPostedEvents();
    const QString control = QString::number(Qt::ControlModifier, 16);
    // Both presses carry the Control modifier, even that of Control itself, and both releases
    // carry none. The releases follow the order of the presses, so Control is let go before A.
    EXPECT_EQ(recorder.events,
              (QStringList{QStringLiteral("press 1000021 ") + control, QStringLiteral("press 41 ") + control,
                           QStringLiteral("release 1000021 0"), QStringLiteral("release 41 0")}));
}

TEST_F(SimulateKeysTest, TypesIntoTheFocusedControl)
{
    const struct
    {
        // A zero is an unused slot and is skipped, also between two keys: A, 0, B, 1 types "ab1".
        // Letters come out in lower case unless Shift is among the keys.
        int keys[4];
        const char* text;
    } cases[] = {
        {{Qt::Key_A, 0, 0, 0}, "a"},
        {{Qt::Key_Shift, Qt::Key_A, 0, 0}, "A"},
        {{Qt::Key_A, 0, Qt::Key_B, Qt::Key_1}, "ab1"},
    };
    for (const auto& c : cases) {
        m_edits[1]->clear();
        foundation::SimulateKeys(c.keys[0], c.keys[1], c.keys[2], c.keys[3]);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(m_edits[1]->text(), QString::fromLatin1(c.text));
    }
}

TEST_F(SimulateKeysTest, ShiftTabMovesTheFocusBack)
{
    foundation::SimulateKeys(Qt::Key_Shift, Qt::Key_Tab);
    // The keys are only queued until this call, so the focus cannot have moved before it.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(QApplication::focusWidget(), m_edits[0]);
    foundation::SimulateKeys(Qt::Key_Tab);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(QApplication::focusWidget(), m_edits[1]);
}

/// A grid over lines with the user-defined fields DEF1 (text of 4) and DEF2 (number, 2 decimals).
class CustomFieldsTest : public FormWidgetsTest
{
protected:
    void SetUp() override
    {
        FormWidgetsTest::SetUp();
        db().exec(QStringLiteral("create table GG_ZD (XH integer, MC varchar(20), SM varchar(50), LX varchar(10), "
                                 "KD integer, XSW integer)"));
        // The values follow the column order: number, field name, caption, type, width and
        // decimals.
        db().exec(QStringLiteral("insert into GG_ZD values (1,'DEF1','产地','字符型',4,0)"));
        db().exec(QStringLiteral("insert into GG_ZD values (2,'DEF2','重量','数值型',12,2)"));
        db().exec(QStringLiteral("create table MX (ID varchar(16), DEF1 varchar(4), DEF2 numeric(12,2))"));
        db().exec(QStringLiteral("insert into MX values ('A1','江西',3.5)"));
        // The order of the select fixes the column numbers used by the tests: ID is 0, DEF1 is 1
        // and DEF2 is 2.
        m_lines.open(db(), QStringLiteral("select ID,DEF1,DEF2 from MX"));
        m_grid.setModel(&m_model);
    }

    QStyledItemDelegate* delegate(int column)
    {
        // Gives null when the column has no delegate of its own or one of another type.
        return qobject_cast<QStyledItemDelegate*>(m_grid.itemDelegateForColumn(column));
    }

    QWidget* editor(int column)
    {
        // Asks the delegate directly, without starting an edit in the grid. A null result means
        // that the column cannot be edited. The grid is the parent of the editor and deletes it
        // unless the caller does so first.
        return delegate(column)->createEditor(&m_grid, QStyleOptionViewItem(), m_model.index(0, column));
    }

    DataSet m_lines;
    // The model points to the lines and the grid to the model, so the order of these members
    // matters: they are destroyed in reverse, users first.
    foundation::DataSetModel m_model{&m_lines};
    QTableView m_grid;
};

TEST_F(CustomFieldsTest, HiddenCaptionedReadOnlyColumns)
{
    // Mode 1 makes the fields read-only. ID is not listed in GG_ZD and stays visible.
    foundation::AddCustomFields(&m_grid, m_lines, QStringLiteral("1"));
    EXPECT_FALSE(m_grid.isColumnHidden(0));
    EXPECT_TRUE(m_grid.isColumnHidden(1));
    EXPECT_TRUE(m_grid.isColumnHidden(2));
    EXPECT_EQ(m_model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("产地"));
    EXPECT_EQ(m_model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("重量"));
    ASSERT_NE(delegate(2), nullptr);
    // The two decimals from GG_ZD turn 3.5 into 3.50.
    EXPECT_EQ(delegate(2)->displayText(m_lines.value(0, 2), QLocale::c()), QStringLiteral("3.50"));
    EXPECT_EQ(editor(1), nullptr);
    EXPECT_EQ(editor(2), nullptr);
}

TEST_F(CustomFieldsTest, ModeZeroKeepsThemEditableWithinTheirWidth)
{
    foundation::AddCustomFields(&m_grid, m_lines, QStringLiteral("1"));
    foundation::AddCustomFields(&m_grid, m_lines, QStringLiteral("0")); // replaces the first call
    EXPECT_TRUE(m_grid.isColumnHidden(1));
    // Deletes the editor at the end of the test, which also takes it off the grid's list of
    // children.
    std::unique_ptr<QWidget> text(editor(1));
    auto* line = qobject_cast<QLineEdit*>(text.get());
    ASSERT_NE(line, nullptr);
    // The width stored for DEF1 limits the input to what its varchar(4) column can hold.
    EXPECT_EQ(line->maxLength(), 4);
    std::unique_ptr<QWidget> number(editor(2));
    EXPECT_NE(number, nullptr);
}

TEST_F(CustomFieldsTest, ColumnsFollowTheSetWhenItIsOpenedAgain)
{
    foundation::AddCustomFields(&m_grid, m_lines, QStringLiteral("1"));
    // Reopening the set moves each field to another column, and AddCustomFields is not called
    // again: hiding, delegates and read-only state have to follow the field names.
    m_lines.open(db(), QStringLiteral("select DEF2,ID,DEF1 from MX"));
    EXPECT_TRUE(m_grid.isColumnHidden(0));
    // Column 1 held DEF1 before and now shows ID, so its hiding and its delegate both have to be
    // undone.
    EXPECT_FALSE(m_grid.isColumnHidden(1));
    EXPECT_TRUE(m_grid.isColumnHidden(2));
    EXPECT_EQ(m_grid.itemDelegateForColumn(1), nullptr);
    EXPECT_EQ(delegate(0)->displayText(m_lines.value(0, 0), QLocale::c()), QStringLiteral("3.50"));
    EXPECT_EQ(editor(2), nullptr);
}

} // namespace
