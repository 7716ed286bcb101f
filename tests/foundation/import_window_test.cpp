// The import window driven through its handlers on both engines: the mapping rows of a first import,
// their save and clearing, opening the source workbook, the ticks, the refusals before anything is
// added, a row that stops the import, and an import that fills the grid's rows.

#include "foundation/session/data_module.h"
#include "foundation/windows/import_window.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"
#include "tests/support/widget_support.h"
#include "tests/support/workbook.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QFile>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

using foundation::Answer;
using foundation::DataSet;
using foundation::DbKind;
using foundation::ExcelColumn;
using foundation::ExcelColumnKind;
using foundation::TFormImportData;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

namespace {

const QString kTip = QStringLiteral("提示");
const QString kConfirm = QStringLiteral("您确信要导入数据吗?");
const QString kFilter = QStringLiteral("Excel files (*.xlsx *.xls)");
const QDateTime kMarch6 = QDate(2015, 3, 6).startOfDay();
const QVariantList kCaptions{QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("数量"),
                             QStringLiteral("日期")};

class ImportWindowTest : public testing_support::CatalogueTablesTest
{
protected:
    void SetUp() override
    {
        if (!setUpTables({"GG_IMPORT"}))
            return;
        m_rows.setFields({QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("SL"), QStringLiteral("RQ"),
                          QStringLiteral("BZ")});
    }
    int stored()
    {
        return db()
            .scalar(QStringLiteral("select count(*) from GG_IMPORT where BBName=:t"), {{"t", QStringLiteral("RKD")}})
            .toInt();
    }

    /// A workbook whose sheet "Sheet1" holds the rows; dates are numbers shown as dates.
    QString workbook(const QList<QVariantList>& rows)
    {
        const QString path = m_files.filePath(QStringLiteral("book%1.xlsx").arg(++m_fileCount));
        testing_support::writeSheet1(path, rows);
        return path;
    }

    /// "浏览..." choosing the file; `message` is what opening it shows, if anything.
    void openSource(TFormImportData& form, const QString& path, const QString& message = {})
    {
        m_prompter.expectOpenFile(QStringLiteral("选择数据源"), kFilter, path);
        if (!message.isEmpty())
            m_prompter.expectMessage(kTip, message);
        form.browseSource();
    }

    /// Chooses the sheet column of a mapping row as the grid's editor does.
    static void choose(TFormImportData& form, int row, const QString& caption)
    {
        QAbstractItemModel* model = form.grid()->model();
        model->setData(model->index(row, TFormImportData::SourceColumn), caption, Qt::EditRole);
    }

    static QStringList ticks(TFormImportData& form)
    {
        QStringList values;
        QAbstractItemModel* model = form.grid()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            values << (model->index(row, TFormImportData::TickColumn).data(Qt::CheckStateRole).toInt() == Qt::Checked
                           ? QStringLiteral("T")
                           : QStringLiteral("F"));
        return values;
    }

    QVariantList rowValues(const QString& field) const
    {
        QVariantList values;
        for (int row = 0; row < m_rows.rowCount(); ++row)
            values << m_rows.value(row, field);
        return values;
    }

    ScriptedPrompter m_prompter;
    ScopedPrompter m_installed{m_prompter};
    QTemporaryDir m_files;
    int m_fileCount = 0;
    DataSet m_rows;
    const QList<ExcelColumn> m_columns{
        {QStringLiteral("BM"), QStringLiteral("商品编码"), ExcelColumnKind::Text, 0, true},
        {QStringLiteral("MC"), QStringLiteral("商品名称"), ExcelColumnKind::Text, 0, true},
        {QStringLiteral("BZ"), QStringLiteral("备注"), ExcelColumnKind::Text, 0, false},
        {QStringLiteral("SL"), QStringLiteral("数量"), ExcelColumnKind::Number, 2, true},
        {QStringLiteral("RQ"), QStringLiteral("日期"), ExcelColumnKind::Date, 0, true},
    };
};

TEST_P(ImportWindowTest, FirstOpenOffersTheVisibleColumnsUntickedUntilSaved)
{
    TFormImportData form(QStringLiteral("RKD"), m_rows, m_columns);
    QAbstractItemModelTester tester(form.grid()->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("导入外部数据"));
    QAbstractItemModel* model = form.grid()->model();
    QStringList headers;
    QStringList items;
    QStringList order;
    for (int c = 0; c < model->columnCount(); ++c)
        headers << model->headerData(c, Qt::Horizontal).toString();
    for (int row = 0; row < model->rowCount(); ++row) {
        order << model->index(row, TFormImportData::XhColumn).data().toString();
        items << model->index(row, TFormImportData::ItemColumn).data().toString();
    }
    EXPECT_EQ(headers, (QStringList{QStringLiteral("序号"), QStringLiteral("导入项目"),
                                    QStringLiteral("数据源文件表栏"), QStringLiteral("选择")}));
    EXPECT_EQ(order, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
    EXPECT_EQ(items, (QStringList{QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("数量"),
                                  QStringLiteral("日期")}));
    EXPECT_EQ(ticks(form), QStringList(4, QStringLiteral("F")));
    EXPECT_FALSE(model->index(0, TFormImportData::ItemColumn).flags().testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(model->index(0, TFormImportData::SourceColumn).flags().testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(model->index(0, TFormImportData::TickColumn).flags().testFlag(Qt::ItemIsUserCheckable));
    EXPECT_EQ(stored(), 0);

    m_prompter.expectMessage(kTip, QStringLiteral("保存成功！"));
    form.saveDefinition();
    EXPECT_EQ(stored(), 4);
    EXPECT_EQ(db().scalar(QStringLiteral("select ZD from GG_IMPORT where BBName=:t and XH=4"),
                          {{"t", QStringLiteral("RKD")}}),
              QStringLiteral("RQ"));

    // The next opening reads the stored rows instead of making new ones.
    TFormImportData again(QStringLiteral("RKD"), m_rows, m_columns.mid(0, 2));
    EXPECT_EQ(again.mapping().rowCount(), 4);
    EXPECT_FALSE(again.mapping().hasPendingChanges());
}

TEST_P(ImportWindowTest, ClearedDefinitionIsDeletedBySaving)
{
    TFormImportData form(QStringLiteral("RKD"), m_rows, m_columns);
    m_prompter.expectMessage(kTip, QStringLiteral("保存成功！"));
    form.saveDefinition();
    form.clearDefinition();
    EXPECT_EQ(form.mapping().rowCount(), 0);
    EXPECT_EQ(stored(), 4);
    m_prompter.expectMessage(kTip, QStringLiteral("保存成功！"));
    form.saveDefinition();
    EXPECT_EQ(stored(), 0);
}

TEST_P(ImportWindowTest, OpeningTheSourceWorkbook)
{
    QFile text(m_files.filePath(QStringLiteral("notes.xls")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("编码,名称\n");
    text.close();
    struct Case
    {
        const char* name;
        QString path;
        QString message; // empty: opened
    };
    const QList<Case> cases{
        {"missing file", m_files.filePath(QStringLiteral("none.xlsx")), QStringLiteral("[数据源文件]不存在！")},
        {"no workbook", text.fileName(),
         QStringLiteral("打开数据源文件失败！\n\n失败原因：不是Excel文件\n\n解决方法：请先关闭[%1]，然后再尝试导入!")
             .arg(text.fileName())},
        {"empty sheet", workbook({}), QStringLiteral("[数据源文件]无数据！")},
        {"sheet with captions", workbook({kCaptions}), {}},
    };
    TFormImportData form(QStringLiteral("RKD"), m_rows, m_columns);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openSource(form, c.path, c.message);
        m_prompter.verifyAllUsed();
        EXPECT_EQ(form.sourceColumns().isEmpty(), !c.message.isEmpty());
    }
    EXPECT_EQ(form.sourceColumns(), (QStringList{QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("数量"),
                                                 QStringLiteral("日期")}));
    // The grid's editor offers an empty choice and the sheet's captions.
    QWidget parent;
    const QModelIndex cell = form.grid()->model()->index(0, TFormImportData::SourceColumn);
    auto* box = qobject_cast<QComboBox*>(form.grid()->itemDelegateForIndex(cell)->createEditor(&parent, {}, cell));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(testing_support::comboTexts(*box), QStringList{QString()} + form.sourceColumns());
}

TEST_P(ImportWindowTest, ChoosingASourceColumnTicksTheRow)
{
    TFormImportData form(QStringLiteral("RKD"), m_rows, m_columns);
    choose(form, 1, QStringLiteral("名称"));
    EXPECT_EQ(ticks(form),
              (QStringList{QStringLiteral("F"), QStringLiteral("T"), QStringLiteral("F"), QStringLiteral("F")}));
    EXPECT_EQ(form.mapping().value(1, QStringLiteral("BL")), QStringLiteral("名称"));
    choose(form, 1, QString());
    EXPECT_EQ(ticks(form), QStringList(4, QStringLiteral("F")));
    form.tickAll(true);
    EXPECT_EQ(ticks(form), QStringList(4, QStringLiteral("T")));
    form.tickAll(false);
    EXPECT_EQ(ticks(form), QStringList(4, QStringLiteral("F")));
    QAbstractItemModel* model = form.grid()->model();
    model->setData(model->index(2, TFormImportData::TickColumn), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(form.mapping().value(2, QStringLiteral("XZ")), QStringLiteral("T"));
}

TEST_P(ImportWindowTest, RefusalsAddNothing)
{
    const QList<QVariantList> sheet{kCaptions, {QStringLiteral("00789"), QStringLiteral("螺丝"), 12.0, kMarch6}};
    struct Case
    {
        const char* name;
        std::function<void(TFormImportData&)> prepare;
        std::optional<Answer> answer; // the confirmation, when it is asked
        QString message;              // empty: none
        int selectedRow = -1;
    };
    const QList<Case> cases{
        {"no source", [](TFormImportData& form) { choose(form, 0, QStringLiteral("编码")); }, std::nullopt,
         QStringLiteral("请先选择[数据源文件]！")},
        {"not confirmed",
         [&](TFormImportData& form) {
             openSource(form, workbook(sheet));
             choose(form, 0, QStringLiteral("编码"));
         },
         Answer::No,
         {}},
        {"sheet lacks a mapped column",
         [&](TFormImportData& form) {
             openSource(form, workbook(sheet));
             choose(form, 0, QStringLiteral("编码"));
             choose(form, 1, QStringLiteral("规格"));
         },
         Answer::Yes, QStringLiteral("当前行的[数据源文件表栏]在[数据源文件]中不存在！"), 1},
        {"nothing mapped",
         [&](TFormImportData& form) {
             openSource(form, workbook(sheet));
             choose(form, 0, QStringLiteral("编码"));
             form.tickAll(false);
         },
         Answer::Yes, QStringLiteral("请先设置[数据源文件表栏]，然后再导入！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFormImportData form(QStringLiteral("RKD"), m_rows, m_columns);
        c.prepare(form);
        if (c.answer)
            m_prompter.expectQuestion(kTip, kConfirm, *c.answer);
        if (!c.message.isEmpty())
            m_prompter.expectMessage(kTip, c.message);
        form.importData();
        m_prompter.verifyAllUsed();
        EXPECT_EQ(m_rows.rowCount(), 0);
        if (c.selectedRow >= 0) {
            EXPECT_EQ(form.grid()->currentIndex().row(), c.selectedRow);
        }
    }
}

TEST_P(ImportWindowTest, FailedRowStopsTheImportKeepingTheRowsBefore)
{
    const QList<QVariantList> sheet{
        kCaptions,
        {QStringLiteral("00789"), QStringLiteral("螺丝"), 12.0, kMarch6},
        {789.0, QStringLiteral("垫片"), 1.5, kMarch6},
        {QStringLiteral("00791"), QStringLiteral("垫圈"), QStringLiteral("十二"), kMarch6},
        {QStringLiteral("00792"), QStringLiteral("螺母"), 4.0, kMarch6},
    };
    struct Case
    {
        const char* name;
        foundation::ImportRowCheck check;
        QString reason;
        QVariantList codes;
    };
    const QList<Case> cases{
        {"value does not convert",
         {},
         QStringLiteral("第4行[数量]的值[十二]不是有效的数值"),
         {QStringLiteral("00789"), QStringLiteral("789")}},
        {"row check refuses",
         [](DataSet& rows, int row) -> foundation::Result<void> {
             if (!rows.value(row, QStringLiteral("BM")).toString().startsWith(u'0'))
                 return foundation::Result<void>::fail(QStringLiteral("商品编码必须以0开头"));
             return {};
         },
         QStringLiteral("商品编码必须以0开头"),
         {QStringLiteral("00789")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_rows.clear();
        TFormImportData form(QStringLiteral("RKD"), m_rows, m_columns);
        form.rowCheck = c.check;
        openSource(form, workbook(sheet));
        for (int row = 0; row < 3; ++row)
            choose(form, row, kCaptions.at(row).toString());
        m_prompter.expectQuestion(kTip, kConfirm, Answer::Yes);
        m_prompter.expectMessage(kTip, QStringLiteral("导入失败！原因：") + c.reason);
        form.importData();
        m_prompter.verifyAllUsed();
        EXPECT_EQ(rowValues(QStringLiteral("BM")), c.codes);
    }
}

TEST_P(ImportWindowTest, ImportFillsTheGridWithUnsavedRows)
{
    TFormImportData form(QStringLiteral("RKD"), m_rows, m_columns);
    openSource(form, workbook({kCaptions,
                               {QStringLiteral("00789"), QStringLiteral("螺丝"), 12.0, kMarch6},
                               {789.0, QStringLiteral("垫片"), QStringLiteral("1.5")}}));
    for (int row = 0; row < 4; ++row)
        choose(form, row, kCaptions.at(row).toString());
    m_prompter.expectQuestion(kTip, kConfirm, Answer::Yes);
    m_prompter.expectMessage(kTip, QStringLiteral("导入成功！"));
    form.importData();

    ASSERT_EQ(m_rows.rowCount(), 2);
    EXPECT_EQ(rowValues(QStringLiteral("BM")), (QVariantList{QStringLiteral("00789"), QStringLiteral("789")}));
    EXPECT_EQ(m_rows.value(1, QStringLiteral("BM")).typeId(), QMetaType::QString);
    EXPECT_EQ(rowValues(QStringLiteral("MC")), (QVariantList{QStringLiteral("螺丝"), QStringLiteral("垫片")}));
    EXPECT_EQ(rowValues(QStringLiteral("SL")), (QVariantList{12.0, 1.5}));
    EXPECT_EQ(m_rows.value(0, QStringLiteral("RQ")), kMarch6);
    EXPECT_TRUE(m_rows.value(1, QStringLiteral("RQ")).isNull());
    EXPECT_TRUE(m_rows.value(0, QStringLiteral("BZ")).isNull());
    EXPECT_EQ(m_rows.rowState(0), DataSet::RowState::Inserted);
    EXPECT_EQ(stored(), 0); // the mapping was not saved either
}

INSTANTIATE_TEST_SUITE_P(Engines, ImportWindowTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
