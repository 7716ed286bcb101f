// The hot-key definition dialog: its range box and grid, editing a command's combination, saving
// under the right, the quick-table print, the unsaved-changes question, and the reopened hot keys.

#include "foundation/db/catalogue.h"
#include "foundation/db/data_set.h"
#include "foundation/display/hot_keys.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/hot_key_window.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"
#include "tests/support/widget_support.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using foundation::Answer;
using foundation::Buttons;
using foundation::Catalogue;
using foundation::Database;
using foundation::DataSet;
using foundation::TFormHotKeyDef;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;
using testing_support::TempProgramFolder;

namespace {

// Virtual-key numbers as GG_KEY_LIST holds them: 0x71 is 113 and 0x74 is 116, the values SetUp
// seeds for F2 and F5. They must stay equal to those rows, because the key names the tests expect
// are looked up by number.
constexpr int kF2 = 0x71;
constexpr int kF5 = 0x74;
const QString kTip = QStringLiteral("提示：");

/// An account set with a few commands, keys and document kinds, and the operator "zhang".
class HotKeyWindowTest : public ::testing::Test
{
protected:
    // The order matters: db() dereferences the module's main connection, so the connection is
    // handed over before a table is made, and the tables exist before rows go in. A failed ASSERT
    // here leaves SetUp at once, while one inside createTable ends just that helper.
    void SetUp() override
    {
        auto opened = Database::openSqlite(m_folder.filePath(QStringLiteral("data/hotkeys.db")));
        ASSERT_TRUE(opened) << opened.message().toStdString();
        m_module.setMainConnection(std::move(opened).value());
        foundation::setDataModule(&m_module);
        const auto catalogue = Catalogue::fromTsvFolder(m_folder.filePath(QStringLiteral("catalogue")));
        ASSERT_TRUE(catalogue) << catalogue.message().toStdString();
        for (const char* table : {"GG_KEY_HOT", "GG_KEY_LIST", "GG_PZ", "GG_QX"})
            createTable(*catalogue, QString::fromLatin1(table));

        for (const char* row : {"1|112|F1", "2|113|F2", "3|116|F5", "4|46|Del"}) {
            const QStringList c = QString::fromUtf8(row).split(u'|');
            db().exec(QStringLiteral("insert into GG_KEY_LIST (XH,KEY_VALUE,KEY_NAME) values (:xh,:k,:n)"),
                      {{"xh", c.at(0).toInt()}, {"k", c.at(1).toInt()}, {"n", c.at(2)}});
        }
        // The three commands are laid out so that a range shows by its rows: RKD gives 101 and
        // 102, XSD gives 101 and 501, and without a range there are three. Just 101 starts with a
        // key, and its parts agree with one another: CTRL 'T' is modifier value 2, and F2 under it
        // reads Ctrl+F2.
        addCommand(101, QStringLiteral("定位单号"), QStringLiteral("T"), kF2, QStringLiteral("Ctrl+F2"), 2,
                   QStringLiteral("RKD,XSD,"));
        addCommand(102, QStringLiteral("定位日期"), QStringLiteral("F"), QVariant(), QString(), 0,
                   QStringLiteral("RKD,"));
        addCommand(501, QStringLiteral("审核"), QStringLiteral("F"), QVariant(), QString(), 0, QStringLiteral("XSD,"));
        db().exec(QStringLiteral("insert into GG_PZ (ID,ShortName,FullName) values (1,'RKD','采购入库单')"));
        db().exec(QStringLiteral("insert into GG_PZ (ID,ShortName,FullName) values (2,'XSD','销售出库单')"));
        db().exec(QStringLiteral("insert into GG_QX (BM,MC,ZJF) values ('28','热键设置权','SetupHotKey')"));
        // An ordinary operator, who starts without the right to save. Tests that are about
        // something else than the right switch to admin, whose saves go through with otherRights
        // untouched.
        m_module.context().loginName = QStringLiteral("zhang");
    }
    // m_module is a member and dies with the fixture, after TearDown, so the global pointer is
    // cleared first and is not left dangling.
    void TearDown() override { foundation::setDataModule(nullptr); }

    Database& db() { return *m_module.mainConnection(); }

    void createTable(const Catalogue& catalogue, const QString& name)
    {
        const foundation::CatalogueTable* table = catalogue.table(name);
        ASSERT_NE(table, nullptr) << name.toStdString();
        QStringList columns;
        for (const foundation::CatalogueColumn& column : table->columns)
            columns << db().dialect().identifier(column.name) + u' ' +
                           db().dialect().columnType(column.type, column.width, column.decimals);
        db().exec(QStringLiteral("create table %1 (%2)").arg(name, columns.join(QStringLiteral(", "))));
    }

    // ALT and SHIFT are fixed at 'F', so the caller keeps modifierValue in step with ctrl alone: 2
    // with 'T', 0 with 'F'. An empty QVariant goes in as a database null, which is how a command
    // without a key is stored.
    void addCommand(int xh, const QString& item, const QString& ctrl, const QVariant& key, const QString& text,
                    int modifierValue, const QString& range)
    {
        db().exec(QStringLiteral("insert into GG_KEY_HOT (XH,ITEM,CTRL,ALT,SHIFT,KEY_VALUE,KEY_LIST,MOD_VALUE,RANGE) "
                                 "values (:xh,:item,:ctrl,'F','F',:k,:text,:m,:r)"),
                  {{"xh", xh},
                   {"item", item},
                   {"ctrl", ctrl},
                   {"k", key},
                   {"text", text},
                   {"m", modifierValue},
                   {"r", range}});
    }

    static QStringList column(QAbstractItemModel* model, int column, int role = Qt::DisplayRole)
    {
        QStringList values;
        for (int row = 0; row < model->rowCount(); ++row)
            values << model->index(row, column).data(role).toString();
        return values;
    }

    static QModelIndex cell(TFormHotKeyDef& form, int row, int column)
    {
        return form.grid()->model()->index(row, column);
    }

    // Asks the database and not the form's data set, which tells a saved value from one merely
    // edited. The field is put into the statement's text because a column name cannot be a bound
    // parameter.
    QVariant stored(const char* field, int xh)
    {
        return db().scalar(QStringLiteral("select %1 from GG_KEY_HOT where XH=:xh").arg(QLatin1String(field)),
                           {{"xh", xh}});
    }

    // Members are destroyed in reverse order, and the order here is needed: the ScopedPrompter
    // goes before the prompter it refers to, and the module with its connection goes before the
    // folder that holds the database file.
    TempProgramFolder m_folder;
    foundation::DataModule m_module;
    ScriptedPrompter m_prompter;
    ScopedPrompter m_installed{m_prompter};
};

TEST_F(HotKeyWindowTest, OpensOnTheRangeOfItsDocumentKind)
{
    TFormHotKeyDef form(QStringLiteral("RKD"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("热键(快捷键)定义"));
    EXPECT_EQ(form.rangeBox()->currentData().toString(), QStringLiteral("RKD"));
    EXPECT_EQ(form.rangeBox()->currentText(), QStringLiteral("采购入库单"));
    QAbstractItemModel* model = form.grid()->model();
    QStringList headers;
    for (int c = 0; c < model->columnCount(); ++c)
        headers << model->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{QStringLiteral("序号"), QStringLiteral("命令"), QStringLiteral("Ctrl"),
                                    QStringLiteral("Alt"), QStringLiteral("Shift"), QStringLiteral("其它"),
                                    QStringLiteral("热键")}));
    EXPECT_EQ(column(model, TFormHotKeyDef::XhColumn), (QStringList{QStringLiteral("101"), QStringLiteral("102")}));
    EXPECT_EQ(column(model, TFormHotKeyDef::KeyColumn), (QStringList{QStringLiteral("F2"), QString()}));
    EXPECT_EQ(column(model, TFormHotKeyDef::KeyListColumn), (QStringList{QStringLiteral("Ctrl+F2"), QString()}));
    EXPECT_EQ(cell(form, 0, TFormHotKeyDef::CtrlColumn).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(cell(form, 0, TFormHotKeyDef::AltColumn).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(cell(form, 0, TFormHotKeyDef::ItemColumn).flags().testFlag(Qt::ItemIsEditable));
    // The export asks for its file first; a cancelled dialog writes nothing.
    m_prompter.expectSaveFile(QStringLiteral("另存为"), QStringLiteral("Excel files (*.xlsx)"), std::nullopt);
    form.findChild<QPushButton*>(QStringLiteral("export"))->click();

    // Selecting a range refills the grid by itself, with no further call. The model pointer taken
    // at the start is used on, so the form has to keep one model object across range changes.
    form.rangeBox()->setCurrentIndex(form.rangeBox()->findData(QStringLiteral("XSD")));
    EXPECT_EQ(column(model, TFormHotKeyDef::XhColumn), (QStringList{QStringLiteral("101"), QStringLiteral("501")}));
    form.rangeBox()->setCurrentIndex(form.rangeBox()->findData(QStringLiteral("%")));
    EXPECT_EQ(model->rowCount(), 3);
}

TEST_F(HotKeyWindowTest, CodeOutsideTheListStartsOnAllRows)
{
    // DBD is not among the document kinds SetUp puts in GG_PZ, so the box has no entry for it and
    // falls back to the choice without a range, which shows the three commands.
    TFormHotKeyDef form(QStringLiteral("DBD"));
    EXPECT_EQ(form.rangeBox()->currentText(), QStringLiteral("全部"));
    EXPECT_EQ(form.grid()->model()->rowCount(), 3);
}

TEST_F(HotKeyWindowTest, TickingModifiersAndChoosingTheKeyRecomputeTheRow)
{
    TFormHotKeyDef form(QStringLiteral("RKD"));
    QAbstractItemModel* model = form.grid()->model();
    ASSERT_TRUE(model->setData(cell(form, 1, TFormHotKeyDef::CtrlColumn), Qt::Checked, Qt::CheckStateRole));
    ASSERT_TRUE(model->setData(cell(form, 1, TFormHotKeyDef::ShiftColumn), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(cell(form, 1, TFormHotKeyDef::KeyListColumn).data().toString(), QString());

    // The key is chosen in the column's list, whose first entry is no key.
    QAbstractItemDelegate* chooser = form.grid()->itemDelegateForColumn(TFormHotKeyDef::KeyColumn);
    ASSERT_NE(chooser, nullptr);
    // The delegate is driven by hand, as the view would do it, so the test owns the editor. Being
    // declared after the form, the unique_ptr deletes it first, and the viewport, its parent, does
    // not delete it again.
    std::unique_ptr<QWidget> editor(chooser->createEditor(form.grid()->viewport(), QStyleOptionViewItem(),
                                                          cell(form, 1, TFormHotKeyDef::KeyColumn)));
    auto* box = qobject_cast<QComboBox*>(editor.get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(testing_support::comboTexts(*box), (QStringList{QString(), QStringLiteral("F1"), QStringLiteral("F2"),
                                                              QStringLiteral("F5"), QStringLiteral("Del")}));
    box->setCurrentIndex(box->findText(QStringLiteral("F5")));
    chooser->setModelData(box, model, cell(form, 1, TFormHotKeyDef::KeyColumn));

    EXPECT_EQ(cell(form, 1, TFormHotKeyDef::KeyColumn).data().toString(), QStringLiteral("F5"));
    EXPECT_EQ(cell(form, 1, TFormHotKeyDef::KeyListColumn).data().toString(), QStringLiteral("Ctrl+Shift+F5"));
    // Ctrl counts 2 and Shift 4, so both give 6. What is stored for the key is the number 116; the
    // name F5 is for display.
    EXPECT_EQ(form.keys().value(1, QStringLiteral("MOD_VALUE")).toInt(), 6);
    EXPECT_EQ(form.keys().value(1, QStringLiteral("KEY_VALUE")).toInt(), kF5);

    // The same editor now serves row 0: loading it turns 113 back into the entry F2. Choosing the
    // blank entry has to store null, not 0, and empties the text although nothing has unticked
    // Ctrl.
    chooser->setEditorData(box, cell(form, 0, TFormHotKeyDef::KeyColumn));
    EXPECT_EQ(box->currentText(), QStringLiteral("F2"));
    box->setCurrentIndex(0);
    chooser->setModelData(box, model, cell(form, 0, TFormHotKeyDef::KeyColumn));
    EXPECT_TRUE(form.keys().value(0, QStringLiteral("KEY_VALUE")).isNull());
    EXPECT_EQ(cell(form, 0, TFormHotKeyDef::KeyListColumn).data().toString(), QString());
}

TEST_F(HotKeyWindowTest, SavingAsksForTheRightOncePerDialog)
{
    TFormHotKeyDef form(QStringLiteral("RKD"));
    form.grid()->model()->setData(cell(form, 1, TFormHotKeyDef::KeyColumn), kF5, Qt::EditRole);

    // The refusal is a message and the edit stays in the form: the column is still null in the
    // database afterwards, and the save that follows the grant writes that same edit.
    m_prompter.expectMessage(kTip,
                             QStringLiteral("对不起，您没有[热键设置权]！\n\n请在[系统维护->权限设置->其它]中设置！"));
    form.saveKeys();
    m_prompter.verifyAllUsed();
    EXPECT_TRUE(stored("KEY_VALUE", 102).isNull());

    m_module.context().otherRights = QStringLiteral("'SetupHotKey'");
    m_prompter.expectMessage(kTip, QStringLiteral("保存成功！"));
    form.findChild<QPushButton*>(QStringLiteral("save"))->click();
    m_prompter.verifyAllUsed();
    EXPECT_EQ(stored("KEY_VALUE", 102).toInt(), kF5);
    EXPECT_EQ(stored("KEY_LIST", 102).toString(), QStringLiteral("F5"));

    // Granted once, the right is not asked again in this dialog.
    m_module.context().otherRights.clear();
    // With the right taken away again, the second save still succeeds, so the grant belongs to
    // this form object. Alt alone counts 1, and with F5 kept from the first save the text becomes
    // Alt+F5.
    form.grid()->model()->setData(cell(form, 1, TFormHotKeyDef::AltColumn), Qt::Checked, Qt::CheckStateRole);
    m_prompter.expectMessage(kTip, QStringLiteral("保存成功！"));
    form.saveKeys();
    EXPECT_EQ(stored("MOD_VALUE", 102).toInt(), 1);
    EXPECT_EQ(stored("KEY_LIST", 102).toString(), QStringLiteral("Alt+F5"));
}

TEST_F(HotKeyWindowTest, FailedSaveGivesTheReasonAndKeepsTheEdits)
{
    m_module.context().loginName = QStringLiteral("admin");
    TFormHotKeyDef form(QStringLiteral("RKD"));
    form.grid()->model()->setData(cell(form, 0, TFormHotKeyDef::ShiftColumn), Qt::Checked, Qt::CheckStateRole);
    form.grid()->model()->setData(cell(form, 1, TFormHotKeyDef::KeyColumn), kF5, Qt::EditRole);
    // Removed behind the form's back, so the update of the second edited row finds nothing to
    // change. The first row's update would succeed by itself.
    db().exec(QStringLiteral("delete from GG_KEY_HOT where XH=102"));

    m_prompter.expectMessage(kTip, QStringLiteral("保存失败！原因：表GG_KEY_HOT中要更新的记录已被他人修改或删除"));
    form.saveKeys();
    // The save is all or nothing: 101 keeps the stored 2 while the form holds Ctrl+Shift, which
    // would be 6. The edits stay pending, so the operator can try again without entering them
    // anew.
    EXPECT_EQ(stored("MOD_VALUE", 101).toInt(), 2);
    EXPECT_TRUE(form.keys().hasPendingChanges());
    EXPECT_EQ(cell(form, 0, TFormHotKeyDef::KeyListColumn).data().toString(), QStringLiteral("Ctrl+Shift+F2"));
}

TEST_F(HotKeyWindowTest, PrintGivesTheGridRowsUnderTheCaption)
{
    TFormHotKeyDef form(QStringLiteral("RKD"));
    QString title;
    QStringList fields;
    QList<QStringList> rows;
    form.printTable = [&](const QString& t, const DataSet& data) {
        title = t;
        fields = data.fieldNames();
        for (int row = 0; row < data.rowCount(); ++row) {
            QStringList values;
            for (int f = 0; f < data.fieldCount(); ++f)
                values << data.value(row, f).toString();
            rows << values;
        }
    };
    form.findChild<QPushButton*>(QStringLiteral("print"))->click();
    EXPECT_EQ(title, QStringLiteral("热键(快捷键)定义"));
    EXPECT_EQ(fields, (QStringList{QStringLiteral("序号"), QStringLiteral("命令"), QStringLiteral("Ctrl"),
                                   QStringLiteral("Alt"), QStringLiteral("Shift"), QStringLiteral("其它"),
                                   QStringLiteral("热键")}));
    ASSERT_EQ(rows.size(), 2);
    // The printed set follows the grid's columns, with texts in place of ticks and numbers: Ctrl
    // is T, Alt and Shift are F, and the stored key 113 is F2.
    EXPECT_EQ(rows.at(0),
              (QStringList{QStringLiteral("101"), QStringLiteral("定位单号"), QStringLiteral("T"), QStringLiteral("F"),
                           QStringLiteral("F"), QStringLiteral("F2"), QStringLiteral("Ctrl+F2")}));
}

TEST_F(HotKeyWindowTest, EscAsksOnlyWhileChangesAreUnsaved)
{
    // The closed member is what Esc must bring about. The answer of the unchanged case is not
    // used, because no question is scripted for it.
    const struct
    {
        const char* name;
        bool edit;
        Answer answer;
        bool closed;
    } cases[] = {
        {"unchanged", false, Answer::No, true},
        {"changed, stay", true, Answer::No, false},
        {"changed, leave", true, Answer::Yes, true},
    };
    for (const auto& c : cases) {
        TFormHotKeyDef form(QStringLiteral("RKD"));
        // Shown first, because a form that was never shown is not visible either and would pass
        // for closed.
        form.show();
        if (c.edit) {
            form.grid()->model()->setData(cell(form, 1, TFormHotKeyDef::CtrlColumn), Qt::Checked, Qt::CheckStateRole);
            m_prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据还没有保存，您确信要退出吗？"),
                                      c.answer);
        }
        QTest::keyClick(&form, Qt::Key_Escape);
        m_prompter.verifyAllUsed();
        EXPECT_EQ(!form.isVisible(), c.closed) << c.name;
        if (c.edit) {
            EXPECT_EQ(m_prompter.messages().last().buttons, Buttons::YesNo);
            EXPECT_EQ(m_prompter.messages().last().preselected, Answer::No);
        }
    }
    EXPECT_TRUE(stored("KEY_LIST", 102).toString().isEmpty());
}

TEST_F(HotKeyWindowTest, ChangedKeysApplyAtOnceAfterTheDialog)
{
    m_module.context().loginName = QStringLiteral("admin");
    DataSet query;
    foundation::OpenHotKeys(QStringLiteral("RKD"), query);
    const QKeyCombination f5(Qt::Key_F5);
    ASSERT_EQ(foundation::FindHotKey(f5, query), 0);

    m_prompter.expectMessage(kTip, QStringLiteral("保存成功！"));
    bool shown = false;
    // ShowHotKeyDefinition does not return until its dialog is closed, so the editing is queued
    // beforehand and runs inside the dialog's event loop. The dialog is created in there, which is
    // why it is searched for among the top-level windows.
    QTimer::singleShot(0, [&] {
        TFormHotKeyDef* form = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TFormHotKeyDef*>(w); f && f->isVisible())
                form = f;
        if (!form)
            return;
        shown = true;
        form->grid()->model()->setData(cell(*form, 1, TFormHotKeyDef::KeyColumn), kF5, Qt::EditRole);
        form->saveKeys();
        form->reject();
    });
    foundation::ShowHotKeyDefinition(QStringLiteral("RKD"), query);
    ASSERT_TRUE(shown);
    // The same query object finds the new key without being reopened here, so the call has
    // refreshed it. 102 is now on F5 without modifiers, and 101 keeps Ctrl+F2.
    EXPECT_EQ(foundation::FindHotKey(f5, query), 102);
    EXPECT_EQ(foundation::FindHotKey(QKeyCombination(Qt::ControlModifier, Qt::Key_F2), query), 101);
}

} // namespace
