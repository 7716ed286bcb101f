// The print-format designer driven through its handlers and the mouse: open, add, move, edit,
// save, and the saved file printed; refusals and the unsaved-changes question through the prompter.

#include "foundation/db/data_set.h"
#include "foundation/print/report_format.h"
#include "foundation/windows/report_designer.h"
#include "foundation/windows/report_print.h"
#include "tests/support/scripted_prompter.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <gtest/gtest.h>

using namespace foundation;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

namespace {

// Extracts a PDF's text with the external pdftotext tool, where "-" sends the result to standard
// output. A tool that does not start or finish marks the test failed, and the text found so far,
// possibly none, is returned.
QString pdfText(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished()) << "pdftotext did not run";
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Builds an item 6 mm high and leaves its other fields, such as y, at their defaults. Several
// expected positions below depend on that height.
ReportItem text(double x, double width, const QString& content)
{
    ReportItem item;
    item.x = x;
    item.width = width;
    item.height = 6;
    item.text = content;
    return item;
}

// Gives each test a fresh format file on disk, with one text item in a 20 mm master band and one
// in an 8 mm detail band, plus the data to print it with. The prompter is installed for the whole
// test, so a question the designer asks is answered by the script.
class ReportDesignerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_master.setFields({QStringLiteral("ID"), QStringLiteral("BZ")});
        int row = m_master.append();
        m_master.setValue(row, QStringLiteral("ID"), QStringLiteral("RK0001"));
        m_master.setValue(row, QStringLiteral("BZ"), QStringLiteral("加急"));
        m_lines.setFields({QStringLiteral("SPBM"), QStringLiteral("SPMC")});
        for (int i = 1; i <= 2; ++i) {
            row = m_lines.append();
            m_lines.setValue(row, QStringLiteral("SPBM"), QStringLiteral("BM%1").arg(i));
            m_lines.setValue(row, QStringLiteral("SPMC"), QStringLiteral("名称%1").arg(i));
        }
        ReportFormat format;
        format.bands.append(ReportBand{BandKind::Master,
                                       20,
                                       QStringLiteral("SQL_ZB"),
                                       {},
                                       {text(0, 60, QStringLiteral("单号：[SQL_ZB.\"ID\"]"))}});
        format.bands.append(ReportBand{
            BandKind::Detail, 8, QStringLiteral("SQL_MX"), {}, {text(0, 60, QStringLiteral("[SQL_MX.\"SPMC\"]"))}});
        ASSERT_TRUE(saveReportFormat(format, formatPath()));
    }

    QString formatPath() const { return m_dir.filePath(QStringLiteral("RKD.frf")); }

    // The job points at the fixture's own data sets, so it may be used only while the fixture
    // exists.
    PrintJob job() const
    {
        PrintJob j;
        j.formatPath = formatPath();
        j.sources = {{QStringLiteral("SQL_ZB"), &m_master}, {QStringLiteral("SQL_MX"), &m_lines}};
        return j;
    }

    // Finds the scene object of a format item by selecting it and reading the selection back, so
    // calling this changes what is selected in the designer. It returns null unless exactly one
    // scene object is selected.
    QGraphicsItem* itemView(ReportDesigner& designer, int band, int item)
    {
        designer.select(band, item);
        const QList<QGraphicsItem*> selected = designer.view()->scene()->selectedItems();
        return selected.size() == 1 ? selected.first() : nullptr;
    }

    QTemporaryDir m_dir;
    DataSet m_master;
    DataSet m_lines;
    ScriptedPrompter m_prompter;
    // Declared after m_prompter and therefore destroyed first, so the prompter outlives its
    // installation.
    ScopedPrompter m_scoped{m_prompter};
};

// Follows one format through each way of editing it, then saves it and prints from the file. The
// steps build on each other: the resize, for instance, expects the position that the drag has
// left.
TEST_F(ReportDesignerTest, EditsOfTheDesignerAreSavedAndPrinted)
{
    ReportDesigner designer(job());
    ASSERT_TRUE(designer.openFormat(formatPath()));
    EXPECT_EQ(designer.format().bands.size(), 2);

    // A new text item on the master band, its text typed into the property panel.
    designer.select(0);
    designer.addItem(ItemType::Text);
    ASSERT_EQ(designer.selectedBand(), 0);
    ASSERT_EQ(designer.selectedItem(), 1);
    // setText does not emit textEdited, so the format must also follow a change that is made by
    // code and not by typing.
    designer.findChild<QLineEdit*>(QStringLiteral("textEdit"))->setText(QStringLiteral("备注：[SQL_ZB.\"BZ\"]"));
    EXPECT_EQ(designer.format().bands[0].items[1].text, QStringLiteral("备注：[SQL_ZB.\"BZ\"]"));

    // Moved with the arrow-key handler, and kept inside its band.
    const double x = designer.format().bands[0].items[1].x;
    designer.moveSelected(20, 5);
    EXPECT_DOUBLE_EQ(designer.format().bands[0].items[1].x, x + 20);
    EXPECT_DOUBLE_EQ(designer.format().bands[0].items[1].y, 5);
    designer.moveSelected(0, 100);
    // The move would end at 5 + 100 mm, but the item stops where its lower edge meets the band's:
    // 20 mm of band less 6 mm of item is 14.
    EXPECT_DOUBLE_EQ(designer.format().bands[0].items[1].y, 20 - 6);

    // The detail item dragged 10 mm right and 1 mm down with the mouse.
    designer.resize(1200, 800);
    designer.show();
    QGraphicsItem* detail = itemView(designer, 1, 0);
    ASSERT_NE(detail, nullptr);
    QGraphicsView* view = designer.view();
    // The grab point is given in the item's own coordinates, well away from the corner handle, and
    // mapped through the scene to view pixels. The events go to the viewport because that is the
    // widget in which a graphics view receives the mouse.
    const QPoint from = view->mapFromScene(detail->mapToScene(QPointF(30, 10)));
    // Millimetres are turned directly into pixels here, which holds as long as the view shows the
    // scene unscaled.
    const QPoint to = from + QPoint(qRound(10 * ReportDesigner::dotsPerMm), qRound(1 * ReportDesigner::dotsPerMm));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view->viewport(), from + QPoint(4, 0));
    QTest::mouseMove(view->viewport(), to);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
    EXPECT_DOUBLE_EQ(designer.format().bands[1].items[0].x, 10);
    EXPECT_DOUBLE_EQ(designer.format().bands[1].items[0].y, 1);

    // Made 8 mm wider by its corner handle; its height stays inside the band.
    const QPoint corner = view->mapFromScene(detail->mapToScene(QPointF(60, 6) * ReportDesigner::dotsPerMm));
    // The pull is 8 mm wide and 4 mm high, but the item now starts at y 1 in a band of 8 mm, so
    // its height stops at 7 instead of reaching 10. The width has room and grows from 60 to 68.
    const QPoint wider = corner + QPoint(qRound(8 * ReportDesigner::dotsPerMm), qRound(4 * ReportDesigner::dotsPerMm));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, corner);
    QTest::mouseMove(view->viewport(), wider);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, wider);
    EXPECT_DOUBLE_EQ(designer.format().bands[1].items[0].width, 68);
    EXPECT_DOUBLE_EQ(designer.format().bands[1].items[0].height, 7);
    EXPECT_DOUBLE_EQ(designer.format().bands[1].items[0].x, 10);

    // Its field changed in the field box.
    designer.select(1, 0);
    // Choosing a field replaces the item's whole text with that field in brackets, so the product
    // name no longer prints.
    designer.findChild<QComboBox*>(QStringLiteral("fieldBox"))->setCurrentText(QStringLiteral("SQL_MX.\"SPBM\""));
    EXPECT_EQ(designer.format().bands[1].items[0].text, QStringLiteral("[SQL_MX.\"SPBM\"]"));

    EXPECT_TRUE(designer.isModified());
    ASSERT_TRUE(designer.saveClicked());
    EXPECT_FALSE(designer.isModified());
    designer.close();

    const Result<ReportFormat> saved = loadReportFormat(formatPath());
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, designer.format());
    const QString pdf = m_dir.filePath(QStringLiteral("out.pdf"));
    // The job carries just the path of the format, so this prints what was saved and not what the
    // designer holds in memory.
    ASSERT_TRUE(writeReportPdf(job(), pdf));
    const QString printed = pdfText(pdf);
    for (const QString& expected :
         {QStringLiteral("单号：RK0001"), QStringLiteral("备注：加急"), QStringLiteral("BM1"), QStringLiteral("BM2")})
        EXPECT_TRUE(printed.contains(expected)) << expected.toStdString() << "\n" << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("名称1")));
}

// A path without a file is no error: the designer starts with four standard bands and binds the
// detail band to the job's SQL_MX. The file itself appears on saving.
TEST_F(ReportDesignerTest, AMissingFileStartsANewFormatForTheJobsSources)
{
    PrintJob j = job();
    j.formatPath = m_dir.filePath(QStringLiteral("new.frf"));
    ReportDesigner designer(j);
    ASSERT_TRUE(designer.openFormat(j.formatPath));
    QList<BandKind> kinds;
    for (const ReportBand& band : designer.format().bands)
        kinds.append(band.kind);
    EXPECT_EQ(kinds, (QList<BandKind>{BandKind::PageHeader, BandKind::Master, BandKind::Detail, BandKind::PageFooter}));
    EXPECT_EQ(designer.format().bands[2].source, QStringLiteral("SQL_MX"));

    // The title goes to the front of the list, before the page header, and becomes the selected
    // band, which is why the barcode lands in it without another select call.
    designer.addBand(BandKind::Title);
    EXPECT_EQ(designer.format().bands[0].kind, BandKind::Title);
    designer.addItem(ItemType::Barcode);
    EXPECT_EQ(designer.format().bands[0].items.size(), 1);
    ASSERT_TRUE(designer.saveClicked());
    EXPECT_TRUE(loadReportFormat(j.formatPath));
}

/// The format's items, band by band, as text: what an edit and its undo are compared on.
QStringList itemsOf(const ReportFormat& format)
{
    // Sizes and band settings are left out. This list is for a readable failure message, and the
    // undo test also compares the complete formats.
    QStringList items;
    for (const ReportBand& band : format.bands)
        for (const ReportItem& item : band.items)
            items << QStringLiteral("%1@%2,%3").arg(item.text).arg(item.x).arg(item.y);
    return items;
}

struct UndoCase
{
    const char* edit;
    // Gets a newly opened designer and has to change its format, because the test stops if nothing
    // differs afterwards.
    std::function<void(ReportDesigner&)> apply;
};

TEST_F(ReportDesignerTest, UndoAndRedoGoOverEveryEditWithTheirKeys)
{
    // Each case gets its own designer on the same file. Typing and dragging reach the designer as
    // many events, yet one undo has to take back the whole edit.
    const UndoCase cases[] = {
        {"delete an item",
         [](ReportDesigner& d) {
             d.select(1, 0);
             d.deleteSelected();
         }},
        {"add an item",
         [](ReportDesigner& d) {
             d.select(0);
             d.addItem(ItemType::Text);
         }},
        {"type a text",
         [](ReportDesigner& d) {
             d.select(0, 0);
             auto* box = d.findChild<QLineEdit*>(QStringLiteral("textEdit"));
             box->setFocus();
             box->selectAll();
             // Sends one key event for each of the 8 characters. The old text is selected first,
             // so typing replaces it, and undo has to bring the old text back in one step.
             QTest::keyClicks(box, QStringLiteral("No. [ID]"));
         }},
        {"move with the keys",
         [](ReportDesigner& d) {
             d.select(0, 0);
             d.moveSelected(5, 2);
         }},
        {"drag with the mouse",
         [this](ReportDesigner& d) {
             // The lambda captures the fixture because itemView is one of its members; the other
             // cases need just the designer.
             QGraphicsItem* detail = itemView(d, 1, 0);
             QGraphicsView* view = d.view();
             const QPoint from = view->mapFromScene(detail->mapToScene(QPointF(30, 10)));
             const QPoint to = from + QPoint(40, 0);
             QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
             QTest::mouseMove(view->viewport(), to);
             QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
         }},
        {"add a band", [](ReportDesigner& d) { d.addBand(BandKind::Summary); }},
    };
    for (const UndoCase& c : cases) {
        SCOPED_TRACE(c.edit);
        ReportDesigner designer(job());
        ASSERT_TRUE(designer.openFormat(formatPath()));
        designer.resize(1200, 800);
        designer.show();
        QApplication::setActiveWindow(&designer);
        const ReportFormat before = designer.format();
        c.apply(designer);
        const ReportFormat after = designer.format();
        ASSERT_NE(after, before);
        EXPECT_TRUE(designer.isModified());
        // One step back, whatever the edit took (keystrokes, a drag), and forward again.
        designer.view()->setFocus();
        // The shortcut is sent to the view, which was given the focus above, because a line edit
        // has an undo of its own for Ctrl+Z.
        QTest::keyClick(designer.view(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(itemsOf(designer.format()), itemsOf(before));
        EXPECT_EQ(designer.format(), before);
        // Undoing back to the opened state clears the modified flag, so the flag follows the
        // content and not the number of edits. Redo sets it again.
        EXPECT_FALSE(designer.isModified());
        QTest::keyClick(designer.view(), Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(designer.format(), after);
        EXPECT_TRUE(designer.isModified());
        // Redo has left the format modified, so closing asks. Answering No keeps the file as it
        // was, which the next case depends on.
        m_prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("打印格式已修改，要保存吗？"), Answer::No);
        designer.close();
    }
}

TEST_F(ReportDesignerTest, NewItemsGoWhereClickedOrIntoFreeSpace)
{
    ReportDesigner designer(job());
    ASSERT_TRUE(designer.openFormat(formatPath()));
    designer.resize(1200, 800);
    designer.show();

    // Into free space of the selected band: nothing on top of another item, a full band grows.
    designer.select(1);
    // Eight rectangles are more than the 8 mm band can hold beside its text item, so the band has
    // to grow for them.
    for (int i = 0; i < 8; ++i)
        designer.addItem(ItemType::Rectangle);
    const ReportBand& detail = designer.format().bands[1];
    EXPECT_GT(detail.height, 8);
    for (qsizetype a = 0; a < detail.items.size(); ++a)
        for (qsizetype b = a + 1; b < detail.items.size(); ++b) {
            // Each pair is compared once. QRectF::intersects needs a shared area, so items that
            // merely touch at an edge are accepted.
            const ReportItem& p = detail.items[a];
            const ReportItem& q = detail.items[b];
            EXPECT_FALSE(QRectF(p.x, p.y, p.width, p.height).intersects(QRectF(q.x, q.y, q.width, q.height)))
                << a << " and " << b;
        }

    // A tool waits for the click, and its item goes where the band was clicked.
    const QList<FieldEntry> entries = {
        {QStringLiteral("SQL_ZB"), QStringLiteral("SQL_ZB.\"BZ\""), QStringLiteral("备注")},
        {QStringLiteral("SQL_MX"), QStringLiteral("SQL_MX.\"SPBM\""), QString()}};
    designer.setFieldEntries(entries);
    designer.armTool(ItemType::Text, true);
    ASSERT_TRUE(designer.armedTool());
    // The parent of an item's scene object is its band, whose coordinates begin at the page edge.
    // The left margin is therefore added to the click position, and the item ends up at x 100
    // within the band.
    QGraphicsItem* master = itemView(designer, 0, 0)->parentItem();
    const double left = designer.format().page.marginLeft;
    const QPoint at = designer.view()->mapFromScene(
        master->mapToScene(QPointF((left + 100) * ReportDesigner::dotsPerMm, 12 * ReportDesigner::dotsPerMm)));
    QTest::mouseClick(designer.view()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(designer.armedTool());
    ASSERT_EQ(designer.format().bands[0].items.size(), 2);
    const ReportItem& placed = designer.format().bands[0].items[1];
    EXPECT_DOUBLE_EQ(placed.x, 100);
    EXPECT_DOUBLE_EQ(placed.y, 12);
    // The new text item is not blank: it starts with a field from the source that feeds the
    // clicked band, here SQL_ZB.
    EXPECT_EQ(placed.text, QStringLiteral("[SQL_ZB.\"BZ\"]"));

    // A field of the list goes to the band its source feeds, in free space there.
    designer.select(-1);
    // With nothing selected, the band has to be found through the field's source. The list has one
    // top-level entry per source with its fields below, and a field without a caption shows its
    // bare name.
    ASSERT_EQ(designer.fieldList()->topLevelItemCount(), 2);
    QTreeWidgetItem* code = designer.fieldList()->topLevelItem(1)->child(0);
    EXPECT_EQ(code->text(0), QStringLiteral("SPBM"));
    emit designer.fieldList()->itemDoubleClicked(code, 0);
    EXPECT_EQ(designer.selectedBand(), 1);
    EXPECT_EQ(designer.format().bands[1].items.last().text, QStringLiteral("[SQL_MX.\"SPBM\"]"));
    m_prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("打印格式已修改，要保存吗？"), Answer::No);
    designer.close();
}

TEST_F(ReportDesignerTest, PreviewWithoutTheFormatsSourcesShowsThemEmpty)
{
    // A report's format designed from the format window, where no report hands its data.
    ReportDesigner designer{PrintJob()};
    ASSERT_TRUE(designer.openFormat(formatPath()));
    bool previewed = false;
    // The timer is queued before the preview opens, because the modal dialog blocks previewClicked
    // until it is closed. The callback runs in the dialog's own event loop, notes that a preview
    // is showing and closes it.
    QTimer::singleShot(0, [&previewed] {
        if (auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget())) {
            previewed = true;
            preview->close();
        }
    });
    designer.previewClicked();
    EXPECT_TRUE(previewed);
    // Sources that the format names but the job lacks are shown empty without any message to the
    // user.
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

// `saved` is checked against the file on disk and `stillOpen` against the window, since Cancel
// leaves the window open and saves nothing.
struct CloseCase
{
    Answer answer;
    bool saved;
    bool stillOpen;
};

class ReportDesignerCloseTest : public ReportDesignerTest, public ::testing::WithParamInterface<CloseCase>
{
};

TEST_P(ReportDesignerCloseTest, ClosingWithChangesAsksToSave)
{
    const CloseCase c = GetParam();
    ReportDesigner designer(job());
    ASSERT_TRUE(designer.openFormat(formatPath()));
    designer.show();
    designer.select(1);
    designer.addItem(ItemType::Line);
    m_prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("打印格式已修改，要保存吗？"), c.answer);
    designer.close();
    EXPECT_EQ(designer.isVisible(), c.stillOpen);
    // The file starts with one item in the detail band, so a count of 2 means that the added line
    // was written and 1 that it was dropped.
    EXPECT_EQ(loadReportFormat(formatPath())->bands[1].items.size(), c.saved ? 2 : 1);
    m_prompter.verifyAllUsed();
    // After Cancel the changes are still unsaved, so the next attempt to close asks again; No lets
    // the window go.
    if (c.stillOpen) {
        m_prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("打印格式已修改，要保存吗？"), Answer::No);
        designer.close();
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, ReportDesignerCloseTest,
                         ::testing::Values(CloseCase{Answer::Yes, true, false}, CloseCase{Answer::No, false, false},
                                           CloseCase{Answer::Cancel, false, true}));

class ReportRefusalActionTest : public ReportDesignerTest, public ::testing::WithParamInterface<PrintAction>
{
};

TEST_P(ReportRefusalActionTest, AFileThatIsNotOurFormatIsRefusedWithAMessage)
{
    const QString old = m_dir.filePath(QStringLiteral("old.frf"));
    QFile file(old);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("FRF\x02\x00\x10\x00binary", 13));
    // Closing flushes the buffered bytes, so the print job below reads the complete file.
    file.close();
    PrintJob j = job();
    j.formatPath = old;
    const QString message = QStringLiteral("打印格式文件[%1]不是本系统的格式，不能使用！").arg(old);
    m_prompter.expectMessage(QStringLiteral("提示"), message);
    // A refused file is reported twice, as a message to the user and as an error with the same
    // text to the caller.
    const Result<void> result = runPrintJob(j, GetParam(), m_dir.filePath(QStringLiteral("out.pdf")));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.message(), message);
}

// Opening the designer refuses such a file just as printing does, instead of starting a new format
// as it does for a missing one.
INSTANTIATE_TEST_SUITE_P(Actions, ReportRefusalActionTest,
                         ::testing::Values(PrintAction::Preview, PrintAction::Print, PrintAction::Pdf,
                                           PrintAction::Design));

} // namespace
