/*
 * Shows one product's picture in a dialog and lets an operator with the right replace it from a
 * camera or a file, or delete it. The picture window owns the ProductPicture and lends it by
 * reference to the modal capture window, which stores a photo through it; the picture window then
 * reloads to see the result. Camera access goes through cameraProvider(), so both windows work
 * with whichever provider is installed. Each dialog does its closing work in FormClose, reached
 * once through done().
 */
#include "foundation/windows/product_picture_window.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/prompter.h"
#include "foundation/rules/rights.h"
#include "foundation/session/data_module.h"

#include <QCamera>
#include <QCameraDevice>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHBoxLayout>
#include <QImageCapture>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

namespace foundation {
namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kNoPicture = QStringLiteral("无图片(例)");
// Taking, choosing and deleting a picture each check this right before anything else; viewing
// needs no check here.
const QString kRightKey = QStringLiteral("SPTZ");
// A camera that neither saves nor fails within this time has stopped answering.
constexpr int kCaptureWaitMs = 10000;

QPushButton* button(const QString& text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

/// A short list to choose one line from; nullopt when cancelled.
std::optional<int> chooseFromList(QWidget* parent, const QString& title, const QStringList& items, int current)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    auto* list = new QListWidget(&dialog);
    list->addItems(items);
    // A current of -1 selects no row, so OK without a choice then counts as a cancel below.
    list->setCurrentRow(current);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(new QPushButton(QStringLiteral("确定[&O]")), QDialogButtonBox::AcceptRole);
    buttons->addButton(new QPushButton(QStringLiteral("取消[&C]")), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(list);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0)
        return std::nullopt;
    return list->currentRow();
}

/// The machine's camera through Qt Multimedia: a capture session with a video sink for the preview
/// and an image capture for the photo.
class QtPictureCamera final : public PictureCamera
{
public:
    explicit QtPictureCamera(const QCameraDevice& device) : m_camera(device)
    {
        // The session ties the three together: the one camera feeds both the preview sink and the
        // image capture. The camera starts last, once everything that receives its frames is
        // connected.
        m_session.setCamera(&m_camera);
        m_session.setImageCapture(&m_capture);
        m_session.setVideoSink(&m_sink);
        m_capture.setFileFormat(QImageCapture::JPEG);
        m_camera.start();
    }
    ~QtPictureCamera() override { m_camera.stop(); }

    void startPreview(std::function<void(const QImage&)> show) override
    {
        m_show = std::move(show);
        // Each call adds another connection, so call this once per camera; a second call would
        // show every frame twice.
        QObject::connect(&m_sink, &QVideoSink::videoFrameChanged, &m_sink, [this](const QVideoFrame& frame) {
            if (m_show)
                m_show(frame.toImage());
        });
    }

    bool captureToFile(const QString& path) override
    {
        if (!m_capture.isReadyForCapture())
            return false;
        // One capture at a time, so whatever the capture reports next is about this one.
        QEventLoop loop;
        // Set by either signal. If the capture reports before the loop below runs, quit() has no
        // effect on it, and without this flag the wait would last the full 10 seconds.
        bool finished = false;
        QString savedFile;
        // The local loop is the context object of both connections, so they end when this method
        // returns. A late signal after a timeout therefore cannot reach the lambdas, whose
        // captured locals are gone by then.
        QObject::connect(&m_capture, &QImageCapture::imageSaved, &loop, [&](int, const QString& file) {
            finished = true;
            savedFile = file;
            loop.quit();
        });
        QObject::connect(&m_capture, &QImageCapture::errorOccurred, &loop, [&] {
            finished = true;
            loop.quit();
        });
        // A negative id means the capture was not started, so there is nothing to wait for.
        if (m_capture.captureToFile(path) < 0)
            return false;
        if (!finished) {
            QTimer::singleShot(kCaptureWaitMs, &loop, &QEventLoop::quit);
            loop.exec();
        }
        // Still empty after an error and after a timeout; both count as a failed capture.
        if (savedFile.isEmpty())
            return false;
        // The capture may report a file name other than the one asked for. QFile::rename does not
        // overwrite, so a file already at the path has to go first.
        if (savedFile != path) {
            QFile::remove(path);
            return QFile::rename(savedFile, path);
        }
        return true;
    }

    void chooseFormat(QWidget* parent) override
    {
        const QList<QCameraFormat> formats = m_camera.cameraDevice().videoFormats();
        QStringList items;
        int current = -1;
        for (const QCameraFormat& format : formats) {
            // Taken before the line is appended, the size is the index this format will get: with
            // two lines in the list, a match on the third format gives 2.
            if (format == m_camera.cameraFormat())
                current = static_cast<int>(items.size());
            items << QStringLiteral("%1x%2, %3 fps")
                         .arg(format.resolution().width())
                         .arg(format.resolution().height())
                         .arg(static_cast<double>(format.maxFrameRate()));
        }
        // The list lines were built in the order of formats, so the chosen row indexes it
        // directly; keep both in step when filtering or sorting.
        if (const std::optional<int> chosen = chooseFromList(parent, QStringLiteral("视频格式"), items, current))
            m_camera.setCameraFormat(formats.at(*chosen));
    }

    void chooseSource(QWidget* parent) override
    {
        const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
        QStringList items;
        int current = -1;
        for (const QCameraDevice& device : devices) {
            if (device == m_camera.cameraDevice())
                current = static_cast<int>(items.size());
            items << device.description();
        }
        const std::optional<int> chosen = chooseFromList(parent, QStringLiteral("视频来源"), items, current);
        // Choosing the camera already in use leaves it running, without interrupting the preview.
        if (!chosen || devices.at(*chosen) == m_camera.cameraDevice())
            return;
        // Only the device behind m_camera changes. The session keeps the same camera object, so
        // the preview and the capture go on with the new device without being connected again.
        m_camera.stop();
        m_camera.setCameraDevice(devices.at(*chosen));
        m_camera.start();
    }

private:
    QMediaCaptureSession m_session;
    QCamera m_camera;
    QImageCapture m_capture;
    QVideoSink m_sink;
    std::function<void(const QImage&)> m_show;
};

class DesktopCameraProvider final : public CameraProvider
{
public:
    bool hasCamera() const override { return !QMediaDevices::videoInputs().isEmpty(); }
    std::unique_ptr<PictureCamera> openCamera() override
    {
        const QCameraDevice device = QMediaDevices::defaultVideoInput();
        // The default device is null when the machine has no camera; callers must be ready for a
        // null result.
        if (device.isNull())
            return nullptr;
        return std::make_unique<QtPictureCamera>(device);
    }
};

// Not owned: an installed provider must outlive its use, or be replaced with null before it is
// destroyed.
CameraProvider* g_cameraProvider = nullptr;

/// The image scaled into the label's frame, keeping its proportions.
QPixmap fitted(const QImage& image, const QSize& frame)
{
    // A 640x480 image in a 400x400 frame becomes 400x300; the label's centring leaves the rest of
    // the frame empty.
    return QPixmap::fromImage(image.scaled(frame, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace

CameraProvider& cameraProvider()
{
    // Built on the first call and kept for the run, so passing null to setCameraProvider brings
    // back this same object.
    static DesktopCameraProvider desktop;
    return g_cameraProvider ? *g_cameraProvider : desktop;
}

void setCameraProvider(CameraProvider* provider)
{
    g_cameraProvider = provider;
}

// ---------------------------------------------------------------------------------------------
// The picture window

TFormShowPicture::TFormShowPicture(const QString& warehouseCode, const QString& productCode, QWidget* parent)
    : QDialog(parent), m_picture(productCode), m_panel(new QLabel(this)),
      m_bitBtn1(button(QStringLiteral("拍摄图片[&F]"), "BitBtn1", this)),
      m_bitBtn2(button(QStringLiteral("选择图片[&C]"), "BitBtn2", this)),
      m_bitBtn3(button(QStringLiteral("删除图片[&D]"), "BitBtn3", this)),
      m_bitBtn4(button(QStringLiteral("退出[&E]"), "BitBtn4", this))
{
    m_panel->setObjectName(QStringLiteral("Image1"));
    m_panel->setAlignment(Qt::AlignCenter);
    // A label showing a pixmap normally asks for the pixmap's size, which would keep the window
    // from being made smaller than its picture. Ignoring the size hints lets the layout alone
    // decide, and the picture is scaled to fit.
    m_panel->setMinimumSize(1, 1);
    m_panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_bitBtn1->setEnabled(cameraProvider().hasCamera());
    connect(m_bitBtn1, &QPushButton::clicked, this, &TFormShowPicture::BitBtn1Click);
    connect(m_bitBtn2, &QPushButton::clicked, this, &TFormShowPicture::BitBtn2Click);
    connect(m_bitBtn3, &QPushButton::clicked, this, &TFormShowPicture::BitBtn3Click);
    connect(m_bitBtn4, &QPushButton::clicked, this, &TFormShowPicture::BitBtn4Click);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {m_bitBtn1, m_bitBtn2, m_bitBtn3, m_bitBtn4})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_panel, 1);
    layout->addLayout(buttons);

    resize(pictureWindowSize(defaultIni()));
    // The placeholder comes first, so a product without a picture, or a failed open, never leaves
    // the panel blank.
    showImage({});
    const Result<QString> caption = m_picture.open(warehouseCode);
    m_opened = caption.ok();
    if (m_opened) {
        setWindowTitle(*caption);
        showImage(m_picture.picture());
    }
    // Opening is not the operator's resizing.
    m_resized = false;
}

TFormShowPicture::~TFormShowPicture() = default;

void TFormShowPicture::ShowPicture()
{
    if (m_picture.load())
        showImage(m_picture.picture());
}

void TFormShowPicture::BitBtn1Click()
{
    // The button's state was set when the window was built; the camera may have been unplugged
    // since, so it is asked for again.
    if (LacksOtherRight(this, kRightKey) || !cameraProvider().hasCamera())
        return;
    {
        // The inner block destroys the capture window before the picture is read again. The reload
        // happens however that window was closed, as it may have stored a photo earlier.
        TFormCapture capture(m_picture, this);
        capture.exec();
    }
    ShowPicture();
}

void TFormShowPicture::BitBtn2Click()
{
    if (LacksOtherRight(this, kRightKey))
        return;
    const std::optional<QString> file =
        prompter().openFileName(QString(), QString(), QStringLiteral("JPG files (*.JPG)"));
    if (!file)
        return;
    // A null image means nothing was stored, and the picture on display stays.
    const QImage image = m_picture.storeChosenFile(*file);
    if (!image.isNull())
        showImage(image);
}

void TFormShowPicture::BitBtn3Click()
{
    if (LacksOtherRight(this, kRightKey))
        return;
    // Loading first makes hasRow() reflect the current data. With no row there is nothing to
    // delete and the panel is just cleared; a failed load or a failed delete keeps the image
    // shown.
    if (m_picture.load() && (!m_picture.hasRow() || m_picture.remove()))
        showImage({});
}

bool TFormShowPicture::FormKeyDown(int key)
{
    if (key != Qt::Key_Escape)
        return false;
    reject();
    return true;
}

void TFormShowPicture::FormResize()
{
    m_resized = true;
    updatePanel();
}

void TFormShowPicture::FormActivate()
{
    // Qt delivers the resize of a hidden window only when it is first shown, after the constructor
    // has cleared the mark. The activation that follows clears it again, so merely opening the
    // window does not count as resizing.
    m_resized = false;
}

void TFormShowPicture::FormClose()
{
    if (!m_resized)
        return;
    IniFile& ini = defaultIni();
    rememberPictureWindowSize(ini, size());
    ini.save();
}

void TFormShowPicture::done(int result)
{
    // The exit button, Esc and the close box all end in done(). The flag keeps the closing work to
    // one run should done() be called again.
    if (!m_closing) {
        m_closing = true;
        FormClose();
    }
    QDialog::done(result);
}

void TFormShowPicture::keyPressEvent(QKeyEvent* event)
{
    if (!FormKeyDown(event->key()))
        QDialog::keyPressEvent(event);
}

void TFormShowPicture::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

void TFormShowPicture::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // This event comes both when the window gains and when it loses activation; only gaining it
    // counts.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TFormShowPicture::showImage(const QImage& image)
{
    // The full-size image is kept, so every resize scales from the original and quality is not
    // lost step by step.
    m_shown = image;
    updatePanel();
}

void TFormShowPicture::updatePanel()
{
    if (m_shown.isNull()) {
        m_panel->setPixmap({});
        // Setting a pixmap or a text replaces the label's other content, so the text has to be set
        // last.
        m_panel->setText(kNoPicture);
        return;
    }
    m_panel->setPixmap(fitted(m_shown, m_panel->size()));
}

// ---------------------------------------------------------------------------------------------
// The capture window

TFormCapture::TFormCapture(ProductPicture& picture, QWidget* parent)
    : QDialog(parent), m_picture(picture), m_camera(cameraProvider().openCamera()), m_preview(new QLabel),
      m_photoLabel(new QLabel), m_photoArea(new QScrollArea), m_checkBox1(new QCheckBox(QStringLiteral("照片自动缩放")))
{
    setWindowTitle(QStringLiteral("拍照(为了确保视频与照片一致，建议点击[视频格式]按钮，将图像分辨率设为640x480)"));
    m_preview->setObjectName(QStringLiteral("VideoCap1"));
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setMinimumSize(320, 240);
    m_photoLabel->setObjectName(QStringLiteral("Image1"));
    m_photoLabel->setAlignment(Qt::AlignCenter);
    m_photoArea->setWidget(m_photoLabel);
    m_photoArea->setAlignment(Qt::AlignCenter);
    m_checkBox1->setObjectName(QStringLiteral("CheckBox1"));
    m_checkBox1->setChecked(captureStretch());
    // clicked is not emitted by setChecked, so restoring the remembered choice above does not
    // write it back.
    connect(m_checkBox1, &QCheckBox::clicked, this, &TFormCapture::CheckBox1Click);

    auto* tabs = new QTabWidget;
    tabs->addTab(m_preview, QStringLiteral("视频"));
    tabs->addTab(m_photoArea, QStringLiteral("照片"));

    auto* bitBtn11 = button(QStringLiteral("拍照(&C)"), "BitBtn11", this);
    auto* bitBtn12 = button(QStringLiteral("保存(&S)"), "BitBtn12", this);
    auto* bitBtn21 = button(QStringLiteral("视频格式"), "BitBtn21", this);
    auto* bitBtn22 = button(QStringLiteral("视频来源"), "BitBtn22", this);
    auto* bitBtn13 = button(QStringLiteral("退出(&E)"), "BitBtn13", this);
    // The save button stays enabled without a camera; its handler does nothing until there is a
    // photo.
    for (QPushButton* b : {bitBtn11, bitBtn21, bitBtn22})
        b->setEnabled(m_camera != nullptr);
    connect(bitBtn11, &QPushButton::clicked, this, &TFormCapture::BitBtn11Click);
    connect(bitBtn12, &QPushButton::clicked, this, &TFormCapture::BitBtn12Click);
    connect(bitBtn21, &QPushButton::clicked, this, &TFormCapture::BitBtn21Click);
    connect(bitBtn22, &QPushButton::clicked, this, &TFormCapture::BitBtn22Click);
    connect(bitBtn13, &QPushButton::clicked, this, &TFormCapture::BitBtn13Click);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_checkBox1);
    buttons->addStretch(1);
    for (QPushButton* b : {bitBtn11, bitBtn12, bitBtn21, bitBtn22, bitBtn13})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addLayout(buttons);

    // The callback uses the preview label, so the camera must go before the widgets do. FormClose
    // releases it, and at the latest it is destroyed as a member, before the QDialog base deletes
    // its children.
    if (m_camera)
        m_camera->startPreview([this](const QImage& frame) { m_preview->setPixmap(fitted(frame, m_preview->size())); });
    showPhoto();
}

TFormCapture::~TFormCapture() = default;

void TFormCapture::BitBtn11Click()
{
    if (!m_camera)
        return;
    // Frames go to a file of this window's own temporary folder.
    const QString file = m_captureFolder.filePath(QStringLiteral("Capture.jpg"));
    // Removing the last photo's file ensures that a capture that fails cannot load the earlier
    // frame as if it were new.
    QFile::remove(file);
    QImage frame;
    if (m_captureFolder.isValid() && m_camera->captureToFile(file))
        frame.load(file);
    // Covers an unusable temporary folder, a failed capture and an unreadable file alike. The
    // earlier photo, if any, is kept and can still be saved.
    if (frame.isNull()) {
        prompter().message(kNotice, QStringLiteral("拍照片失败"), MessageIcon::Warning);
        return;
    }
    m_photo = frame;
    showPhoto();
}

void TFormCapture::BitBtn12Click()
{
    if (m_photo.isNull())
        return;
    // Outside file mode the photo goes straight into the picture row, with no file dialog.
    if (!picturesStoredAsFiles()) {
        m_picture.storePhotoInRow(m_photo);
        return;
    }
    QDir().mkpath(pictureFolder());
    const std::optional<QString> file =
        prompter().saveFileName(QStringLiteral("保存照片"), m_picture.photoFileProposal(),
                                QStringLiteral("JPEG (*.jpg *.jpeg);;Bitmap (*.bmp)"));
    // Cancelling stores nothing; the photo stays in the window and can be saved again.
    if (file)
        m_picture.storePhotoAsFile(m_photo, *file);
}

void TFormCapture::BitBtn21Click()
{
    if (m_camera)
        m_camera->chooseFormat(this);
}

void TFormCapture::BitBtn22Click()
{
    if (m_camera)
        m_camera->chooseSource(this);
}

void TFormCapture::CheckBox1Click()
{
    showPhoto();
    setCaptureStretch(m_checkBox1->isChecked());
}

void TFormCapture::FormClose()
{
    // Released on closing rather than on destruction, so the device is free as soon as the window
    // closes. From here on m_camera is null, which the button handlers check for.
    m_camera.reset();
}

void TFormCapture::done(int result)
{
    if (!m_closing) {
        m_closing = true;
        FormClose();
    }
    QDialog::done(result);
}

void TFormCapture::showPhoto()
{
    // Scaled, the photo fills the tab; unscaled, it keeps its own size and the tab scrolls.
    const bool stretch = m_checkBox1->isChecked();
    // Both settings must change together: the scroll area resizes the label to the tab, and the
    // label stretches its pixmap over itself. A 320x240 photo thus fills a larger tab, without
    // regard to its proportions.
    m_photoLabel->setScaledContents(stretch);
    m_photoArea->setWidgetResizable(stretch);
    m_photoLabel->setPixmap(m_photo.isNull() ? QPixmap() : QPixmap::fromImage(m_photo));
    // When the scroll area does not resize the label, nothing else does; without this it would
    // keep the size it had for the previous photo or mode.
    if (!stretch)
        m_photoLabel->adjustSize();
}

void ShowProductPicture(const QString& productCode, const QString& warehouseCode, QWidget* parent)
{
    if (productCode.isEmpty())
        return;
    TFormShowPicture form(warehouseCode, productCode, parent);
    // A failed open was already reported, so the window is dropped without being shown.
    if (form.opened())
        form.exec();
}

} // namespace foundation
