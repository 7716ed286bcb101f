// The picture window and the capture window: the right on the three changing buttons, the caption
// with the stock, the remembered size, loading and deleting a picture, and capture with and
// without a camera.

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/product_picture_window.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/scripted_prompter.h"

#include <QApplication>
#include <QCameraDevice>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMediaDevices>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using foundation::TFormCapture;
using foundation::TFormShowPicture;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kCaption = QStringLiteral("商品图片(例)");
const QString kRefusal = QStringLiteral("对不起，您没有[商品图片调整]！\n\n请在[系统维护->权限设置->其它]中设置！");
const QString kJpegFilter = QStringLiteral("JPG files (*.JPG)");

/// A camera that hands out a fixed frame, or fails.
class FakeCamera final : public foundation::PictureCamera
{
public:
    explicit FakeCamera(bool works) : m_works(works) {}
    void startPreview(std::function<void(const QImage&)>) override {}
    // A failing camera returns before it touches the path, so no file appears. A working one
    // writes a 64 x 48 JPEG, a size no other picture in these tests has, so a photo can be told
    // from a chosen file.
    bool captureToFile(const QString& path) override
    {
        if (!m_works)
            return false;
        QImage frame(64, 48, QImage::Format_RGB32);
        frame.fill(Qt::red);
        return frame.save(path, "JPEG");
    }
    void chooseFormat(QWidget*) override {}
    void chooseSource(QWidget*) override {}

private:
    bool m_works;
};

// Installs itself as the camera provider for as long as it lives and leaves a null provider
// behind. The tests declare it before their window, so it is destroyed after the window that may
// still use it.
class FakeCameras final : public foundation::CameraProvider
{
public:
    enum class Kind { None, Working, Failing };
    explicit FakeCameras(Kind kind) : m_kind(kind) { foundation::setCameraProvider(this); }
    ~FakeCameras() override { foundation::setCameraProvider(nullptr); }
    // Failing counts as having a camera: the failure then comes from taking the photo, not from a
    // missing device.
    bool hasCamera() const override { return m_kind != Kind::None; }
    std::unique_ptr<foundation::PictureCamera> openCamera() override
    {
        if (m_kind == Kind::None)
            return nullptr;
        return std::make_unique<FakeCamera>(m_kind == Kind::Working);
    }

private:
    Kind m_kind;
};

class PictureWindowTest : public testing_support::SqliteCatalogueTablesTest
{
protected:
    void SetUp() override
    {
        // When the tables cannot be set up, the seeding below is skipped, because it needs GG_QX
        // to exist.
        if (!setUpTables(QStringLiteral("data/pictures.db"), {"SP_PIC", "GG_QX"}))
            return;
        // The stock table is not among the names passed to setUpTables, so it is created here with
        // just the four columns the caption test fills.
        db().exec(QStringLiteral("create table KC_KCDTB (CKBM varchar(10), SPBM varchar(30), KCSL numeric(18,4), "
                                 "KYSL numeric(18,4))"));
        // ZJF holds the code that otherRights below repeats, and MC is the name that appears in
        // kRefusal.
        db().exec(QStringLiteral("insert into GG_QX (BM,MC,ZJF) values ('31','商品图片调整','SPTZ')"));
        m_module.context().loginName = QStringLiteral("zhang");
        // The single quotes belong to the value: the rights are kept as quoted codes, and a test
        // that swaps in another right must quote it the same way.
        m_module.context().otherRights = QStringLiteral("'SPTZ'");
        // Two decimals are why a stock of 5.5 is expected as 5.50 in the caption.
        m_module.context().quantityDecimals = 2;
    }

    // Tests call this before they build a window: 1 keeps pictures as files and 0 keeps them in
    // the row.
    void setFileMode(bool files) { m_module.context().pictureStorage = files ? 1 : 0; }
    int rows() { return db().scalar(QStringLiteral("select count(*) from SP_PIC")).toInt(); }
    QVariant stored(const char* column)
    {
        // A column name cannot be bound as a value, so it is put into the SQL text. Only P001 is
        // looked at, the product the tests store pictures for.
        return db().scalar(QStringLiteral("select %1 from SP_PIC where SPBM='P001'").arg(QString::fromLatin1(column)));
    }
    // Creates the parent folders first, because QImage::save does not. A failed save is reported
    // with EXPECT, since ASSERT cannot be used in a function that returns a value.
    QString jpeg(const char* relative, QSize size)
    {
        const QString path = m_folder.filePath(QString::fromLatin1(relative));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkYellow);
        EXPECT_TRUE(image.save(path, "JPEG"));
        return path;
    }
    static QPushButton* button(const QWidget& form, const char* name)
    {
        return form.findChild<QPushButton*>(QString::fromLatin1(name));
    }

    ScriptedPrompter m_prompter;
    // Must stay below m_prompter: it takes a reference to it, so it has to be built after it and
    // destroyed before it.
    ScopedPrompter m_scoped{m_prompter};
};

TEST_F(PictureWindowTest, TheThreeChangingButtonsNeedTheRight)
{
    // Without a camera a missing refusal cannot end in a modal capture window.
    FakeCameras cameras(FakeCameras::Kind::None);
    // This row is the witness for the delete button: a delete that got past the refusal would
    // bring the count to 0.
    db().exec(QStringLiteral("insert into SP_PIC (SPBM,FileName) values ('P001','a.jpg')"));
    m_module.context().otherRights.clear();
    TFormShowPicture form(QString(), QStringLiteral("P001"));
    // The handlers are called through member pointers instead of clicks, because a click on a
    // disabled button does nothing and BitBtn1 is disabled when there is no camera.
    const std::pair<const char*, void (TFormShowPicture::*)()> handlers[] = {
        {"BitBtn1", &TFormShowPicture::BitBtn1Click},
        {"BitBtn2", &TFormShowPicture::BitBtn2Click},
        {"BitBtn3", &TFormShowPicture::BitBtn3Click},
    };
    for (const auto& [name, handler] : handlers) {
        SCOPED_TRACE(name);
        m_prompter.expectMessage(kNotice, kRefusal);
        (form.*handler)();
        // Checked within the loop, so a missing refusal is reported under the name of the button
        // that caused it.
        m_prompter.verifyAllUsed();
    }
    // No file was asked for and the row is still there.
    EXPECT_EQ(m_prompter.messages().size(), 3);
    EXPECT_EQ(rows(), 1);
}

// The stock is the sum of KCSL over the product's rows: 4 + 1.5 = 5.5, shown as 5.50. KYSL adds up
// to 5, so reading the wrong column would show 5.00 and fail.
TEST_F(PictureWindowTest, CaptionShowsTheStockOnlyWithTheRight)
{
    db().exec(
        QStringLiteral("insert into KC_KCDTB (CKBM,SPBM,KCSL,KYSL) values ('01','P001',4,4),('01','P001',1.5,1)"));
    {
        // The fixture grants only SPTZ, so the stock stays out of the caption although the rows
        // exist.
        TFormShowPicture form(QStringLiteral("01"), QStringLiteral("P001"));
        EXPECT_EQ(form.windowTitle(), kCaption);
    }
    m_module.context().otherRights = QStringLiteral("'POS_SEE_KCSL'");
    TFormShowPicture withStock(QStringLiteral("01"), QStringLiteral("P001"));
    EXPECT_EQ(withStock.windowTitle(), kCaption + QStringLiteral(" - 库存数量:5.50"));
    // P009 has no stock rows. The caption then says so in words, which keeps "no record" apart
    // from a stock of zero.
    TFormShowPicture noStock(QStringLiteral("01"), QStringLiteral("P009"));
    EXPECT_EQ(noStock.windowTitle(), kCaption + QStringLiteral(" - 库存数量:无"));
}

TEST_F(PictureWindowTest, OpensAtLeastAtTheMinimumAndRemembersAResize)
{
    foundation::IniFile& ini = foundation::defaultIni();
    // The stored 200 x 100 is smaller than the window's minimum in both directions, so the opening
    // size checked below must come from the minimum.
    foundation::rememberPictureWindowSize(ini, QSize(200, 100));
    // Needed because reloadDefaultIni reads the settings from disk again; an unsaved size would be
    // lost there.
    ini.save();
    {
        TFormShowPicture form(QString(), QStringLiteral("P001"));
        EXPECT_EQ(form.size(), QSize(512, 391));
        EXPECT_EQ(form.imagePanel()->text(), QStringLiteral("无图片(例)"));
        // Closed without a resize since its activation: the stored size stays.
        form.show();
        // Called directly so that the activation happens even where show() does not activate the
        // window. It is the point from which a resize counts.
        form.FormActivate();
        form.BitBtn4Click();
    }
    // Still 200, not 512: opening at the minimum does not overwrite the remembered size.
    EXPECT_EQ(foundation::reloadDefaultIni().readInt(QStringLiteral("FormShowPicture"), QStringLiteral("width")), 200);
    {
        TFormShowPicture form(QString(), QStringLiteral("P001"));
        form.show();
        form.FormActivate();
        form.resize(700, 520);
        // Escape closes the window by a different route from BitBtn4, and the new size has to be
        // stored on this route too.
        EXPECT_TRUE(form.FormKeyDown(Qt::Key_Escape));
    }
    const foundation::IniFile& reread = foundation::reloadDefaultIni();
    EXPECT_EQ(reread.readInt(QStringLiteral("FormShowPicture"), QStringLiteral("width")), 700);
    EXPECT_EQ(reread.readInt(QStringLiteral("FormShowPicture"), QStringLiteral("height")), 520);
}

TEST_F(PictureWindowTest, AChosenFileIsStoredAndShownInBothModes)
{
    for (const bool files : {false, true}) {
        SCOPED_TRACE(files ? "file mode" : "row mode");
        // Removes the row left by the first pass, so the count of 1 below proves that this pass
        // added its own.
        db().exec(QStringLiteral("delete from SP_PIC"));
        setFileMode(files);
        const QString chosen = jpeg("in/a.jpg", QSize(40, 30));
        // A new window for each pass, built after the mode is set and the table emptied, so it
        // starts without a picture.
        TFormShowPicture form(QString(), QStringLiteral("P001"));
        EXPECT_TRUE(form.shownImage().isNull());
        m_prompter.expectOpenFile(QString(), kJpegFilter, chosen);
        form.BitBtn2Click();
        EXPECT_EQ(form.shownImage().size(), QSize(40, 30));
        EXPECT_FALSE(form.imagePanel()->pixmap().isNull());
        EXPECT_EQ(rows(), 1);
        // File mode stores the path exactly as it was chosen, without copying the picture
        // elsewhere; row mode stores the picture bytes in PIC.
        if (files)
            EXPECT_EQ(stored("FileName").toString(), chosen);
        else
            EXPECT_FALSE(stored("PIC").toByteArray().isEmpty());
        // Shown again from the row.
        form.ShowPicture();
        EXPECT_EQ(form.shownImage().size(), QSize(40, 30));
    }
}

TEST_F(PictureWindowTest, ACancelledChoiceChangesNothing)
{
    TFormShowPicture form(QString(), QStringLiteral("P001"));
    // An empty optional is the scripted answer for a cancelled file dialog.
    m_prompter.expectOpenFile(QString(), kJpegFilter, std::nullopt);
    form.BitBtn2Click();
    EXPECT_EQ(rows(), 0);
}

TEST_F(PictureWindowTest, DeleteRemovesTheRowAndClearsTheImage)
{
    setFileMode(true);
    const QString file = jpeg("Picture/P001.JPG", QSize(20, 20));
    // FileName is empty on purpose: the window then finds the picture under the product's own
    // name, Picture/P001.JPG.
    db().exec(QStringLiteral("insert into SP_PIC (SPBM,FileName) values ('P001','')"));
    TFormShowPicture form(QString(), QStringLiteral("P001"));
    EXPECT_FALSE(form.shownImage().isNull());
    form.BitBtn3Click();
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(form.shownImage().isNull());
    EXPECT_EQ(form.imagePanel()->text(), QStringLiteral("无图片(例)"));
    // Deleting removes the database row only; the picture file stays on disk.
    EXPECT_TRUE(QFileInfo::exists(file));
}

// No FakeCameras here, so the default provider is in use and the result depends on the machine.
// That is why the test skips itself where a camera exists.
TEST_F(PictureWindowTest, WithoutACameraTheCaptureButtonsAreDisabled)
{
    // The machine's own cameras, through Qt Multimedia.
    if (!QMediaDevices::videoInputs().isEmpty())
        GTEST_SKIP() << "this machine has a camera";
    TFormShowPicture form(QString(), QStringLiteral("P001"));
    EXPECT_FALSE(button(form, "BitBtn1")->isEnabled());
    EXPECT_TRUE(button(form, "BitBtn2")->isEnabled());
    // Called anyway, it opens nothing.
    form.BitBtn1Click();

    foundation::ProductPicture picture(QStringLiteral("P001"));
    TFormCapture capture(picture);
    for (const char* name : {"BitBtn11", "BitBtn21", "BitBtn22"})
        EXPECT_FALSE(button(capture, name)->isEnabled()) << name;
    // This button needs no camera; the photo test uses it to leave the capture window.
    EXPECT_TRUE(button(capture, "BitBtn13")->isEnabled());
    capture.BitBtn11Click();
    capture.BitBtn12Click();
    EXPECT_TRUE(capture.photo().isNull());
    EXPECT_EQ(rows(), 0);
}

TEST_F(PictureWindowTest, APhotoIsTakenAndSavedIntoTheRow)
{
    FakeCameras cameras(FakeCameras::Kind::Working);
    TFormShowPicture form(QString(), QStringLiteral("P001"));
    EXPECT_TRUE(button(form, "BitBtn1")->isEnabled());
    bool captured = false;
    // BitBtn1Click opens a modal window and returns only when that closes. The steps are therefore
    // queued beforehand and run inside the modal event loop.
    QTimer::singleShot(0, [&captured] {
        auto* capture = qobject_cast<TFormCapture*>(QApplication::activeModalWidget());
        // ASSERT leaves only the lambda, not the test. The flag captured then stays false, and the
        // check after the click fails as well.
        ASSERT_NE(capture, nullptr);
        // Saving before a photo is taken does nothing.
        capture->BitBtn12Click();
        capture->BitBtn11Click();
        captured = !capture->photo().isNull();
        capture->BitBtn12Click();
        // Ends the modal window; without it BitBtn1Click would not return and the test would hang.
        capture->BitBtn13Click();
    });
    form.BitBtn1Click();
    EXPECT_TRUE(captured);
    EXPECT_EQ(QImage::fromData(stored("PIC").toByteArray(), "JPEG").size(), QSize(64, 48));
    // The picture window has taken over the new photo without a call to ShowPicture from the test.
    EXPECT_EQ(form.shownImage().size(), QSize(64, 48));
}

TEST_F(PictureWindowTest, AFileModePhotoGoesToTheChosenFile)
{
    FakeCameras cameras(FakeCameras::Kind::Working);
    setFileMode(true);
    foundation::ProductPicture picture(QStringLiteral("P001"));
    TFormCapture capture(picture);
    capture.BitBtn11Click();
    ASSERT_FALSE(capture.photo().isNull());
    const QString filter = QStringLiteral("JPEG (*.jpg *.jpeg);;Bitmap (*.bmp)");
    // The first save is cancelled, which must leave the table empty.
    m_prompter.expectSaveFile(QStringLiteral("保存照片"), filter, std::nullopt);
    capture.BitBtn12Click();
    EXPECT_EQ(rows(), 0);

    const QString target = m_folder.filePath(QStringLiteral("Picture/P001.jpg"));
    m_prompter.expectSaveFile(QStringLiteral("保存照片"), filter, target);
    // Saves the same photo as the cancelled attempt: cancelling did not discard it, so no second
    // capture is needed.
    capture.BitBtn12Click();
    EXPECT_EQ(QImage(target).size(), QSize(64, 48));
    EXPECT_EQ(stored("FileName").toString(), target);
}

TEST_F(PictureWindowTest, AFailedCaptureKeepsThePreviousPhoto)
{
    FakeCameras cameras(FakeCameras::Kind::Failing);
    foundation::ProductPicture picture(QStringLiteral("P001"));
    TFormCapture capture(picture);
    m_prompter.expectMessage(kNotice, QStringLiteral("拍照片失败"));
    capture.BitBtn11Click();
    // The photo was null before the failed attempt and is null after it, so the save that follows
    // has nothing to write.
    EXPECT_TRUE(capture.photo().isNull());
    capture.BitBtn12Click();
    EXPECT_EQ(rows(), 0);
}

TEST_F(PictureWindowTest, TheStretchTickIsReadAndStored)
{
    FakeCameras cameras(FakeCameras::Kind::Working);
    // Set before the window is built, because the window takes the state of its tick from this
    // setting when it is created.
    foundation::setCaptureStretch(true);
    foundation::ProductPicture picture(QStringLiteral("P001"));
    TFormCapture capture(picture);
    auto* tick = capture.findChild<QCheckBox*>(QStringLiteral("CheckBox1"));
    ASSERT_NE(tick, nullptr);
    EXPECT_TRUE(tick->isChecked());
    tick->click();
    // Read back from disk with true as the default, so a missing key fails the check and only a
    // stored false passes.
    EXPECT_FALSE(
        foundation::reloadDefaultIni().readBool(QStringLiteral("Public"), QStringLiteral("Capture_Stretch"), true));
}

TEST_F(PictureWindowTest, ShowProductPictureOpensOnlyForAProduct)
{
    QStringList opened;
    // Closes whatever modal window is open when the timer fires and notes its title. With none
    // open it does nothing, so an empty list means that no window appeared.
    const auto closeAnyWindow = [&opened] {
        if (QWidget* window = QApplication::activeModalWidget()) {
            opened << window->windowTitle();
            window->close();
        }
    };
    QTimer::singleShot(0, closeAnyWindow);
    foundation::ShowProductPicture(QString(), QStringLiteral("01"));
    // For an empty product the call returns without running an event loop, so the queued check has
    // to be run here before the list is examined.
    QApplication::processEvents();
    EXPECT_TRUE(opened.isEmpty());

    QTimer::singleShot(0, closeAnyWindow);
    foundation::ShowProductPicture(QStringLiteral("P001"), QString());
    // One entry proves that one window opened, and the plain caption follows from the missing
    // stock right.
    EXPECT_EQ(opened, QStringList{kCaption});
}

} // namespace
