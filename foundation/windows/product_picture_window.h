#pragma once
// The product picture window "商品图片(例)" with its capture window, and the camera they use. The
// rules of the picture row are in product_picture.h; these windows bind them.

#include "foundation/display/product_picture.h"

#include <QDialog>
#include <QImage>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace foundation {

/// The camera behind the capture window.
class PictureCamera
{
public:
    virtual ~PictureCamera() = default;
    /// Starts the live preview; every frame is handed to `show`.
    virtual void startPreview(std::function<void(const QImage&)> show) = 0;
    /// Saves the current frame to the file `path`; false when no frame could be saved.
    virtual bool captureToFile(const QString& path) = 0;
    /// The camera's video-format dialog.
    virtual void chooseFormat(QWidget* parent) = 0;
    /// The camera's video-source dialog.
    virtual void chooseSource(QWidget* parent) = 0;
};

/// Where the windows get their camera: the desktop provider uses the machine's cameras through Qt
/// Multimedia; tests install their own.
class CameraProvider
{
public:
    virtual ~CameraProvider() = default;
    /// True when the machine has a camera.
    virtual bool hasCamera() const = 0;
    /// Opens the default camera; null when there is none.
    virtual std::unique_ptr<PictureCamera> openCamera() = 0;
};

/// The provider of the run; the desktop one unless another is installed.
CameraProvider& cameraProvider();
/// Installs a provider (tests); null returns to the desktop one.
void setCameraProvider(CameraProvider* provider);

/// The picture window: one product's picture, optionally with its stock in one warehouse; an
/// operator with the other right `SPTZ` loads, takes or deletes the picture.
class TFormShowPicture : public QDialog
{
    Q_OBJECT
public:
    /// Opens on the product's picture; with a warehouse the caption may carry the stock quantity.
    /// Not `opened` when the picture row or the stock cannot be read.
    TFormShowPicture(const QString& warehouseCode, const QString& productCode, QWidget* parent = nullptr);
    ~TFormShowPicture() override;

    /// False when opening failed: the failure was shown, and the window is not to be shown.
    bool opened() const { return m_opened; }

    ProductPicture& picture() { return m_picture; }
    /// The image shown; null when none.
    const QImage& shownImage() const { return m_shown; }
    QLabel* imagePanel() const { return m_panel; }

    /// (Re)loads the picture from the picture row; a failed read keeps the image shown.
    void ShowPicture();
    /// "拍摄图片[&F]": the capture window, then the picture again.
    void BitBtn1Click();
    /// "选择图片[&C]": a JPEG file becomes the picture.
    void BitBtn2Click();
    /// "删除图片[&D]": the picture row goes.
    void BitBtn3Click();
    /// "退出[&E]"
    void BitBtn4Click() { reject(); }
    /// Esc closes; true when the key was used.
    bool FormKeyDown(int key);
    /// A resize after the last activation makes the size remembered on close.
    void FormResize();
    void FormActivate();
    /// Remembers the size when it was changed since the last activation.
    void FormClose();

    /// Every close (退出, Esc, the close box) runs `FormClose`.
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showImage(const QImage& image);
    void updatePanel();

    ProductPicture m_picture;
    bool m_opened = true;
    QImage m_shown;
    QLabel* m_panel;
    QPushButton* m_bitBtn1;
    QPushButton* m_bitBtn2;
    QPushButton* m_bitBtn3;
    QPushButton* m_bitBtn4;
    bool m_resized = false;
    bool m_closing = false;
};

/// The capture window: the camera's live preview, a photo taken from it, and the photo saved into
/// the picture row (or a file, in file mode). Without a camera its camera buttons are disabled.
class TFormCapture : public QDialog
{
    Q_OBJECT
public:
    explicit TFormCapture(ProductPicture& picture, QWidget* parent = nullptr);
    ~TFormCapture() override;

    /// The photo taken; null before.
    const QImage& photo() const { return m_photo; }

    /// "拍照(&C)": the current frame becomes the photo; "拍照片失败" when none could be taken.
    void BitBtn11Click();
    /// "保存(&S)": the photo into the row, or in file mode into a chosen file named in the row.
    void BitBtn12Click();
    /// "视频格式"
    void BitBtn21Click();
    /// "视频来源"
    void BitBtn22Click();
    /// "退出(&E)"
    void BitBtn13Click() { reject(); }
    /// "照片自动缩放": scales the photo to its frame or not, and remembers the choice.
    void CheckBox1Click();
    /// Closes the camera.
    void FormClose();

    void done(int result) override;

private:
    void showPhoto();

    ProductPicture& m_picture;
    std::unique_ptr<PictureCamera> m_camera;
    QTemporaryDir m_captureFolder;
    QImage m_photo;
    QLabel* m_preview;
    QLabel* m_photoLabel;
    QScrollArea* m_photoArea;
    QCheckBox* m_checkBox1;
    bool m_closing = false;
};

/// `ShowProductPicture`: shows the picture window modally for the product and warehouse; nothing
/// happens for an empty product code. A database failure is shown.
void ShowProductPicture(const QString& productCode, const QString& warehouseCode, QWidget* parent = nullptr);

} // namespace foundation
