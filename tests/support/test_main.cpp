// The one main of every test program: a QApplication on the offscreen platform unless one is set.

#include "foundation/core/clock.h"
#include "foundation/security/secret_store.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every test starts on the system clock, whatever clock the one before installed and left.
class ClockReset : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo&) override { foundation::setClock(nullptr); }
};

} // namespace

int main(int argc, char** argv)
{
    // Windows are tested headless, dates in one fixed zone, texts in UTF-8.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "Asia/Shanghai");
    // Each test program gets a temporary folder of its own, so lock files of a running program or
    // of a parallel test never meet.
    QTemporaryDir runFolder;
    qputenv("TMPDIR", runFolder.path().toUtf8());
    qputenv("LC_ALL", "C.UTF-8");
    QApplication app(argc, argv);
    // Secrets protected by tests never touch the user's own key file.
    QTemporaryDir keyFolder;
    foundation::setSecretKeyFile(keyFolder.filePath(QStringLiteral("secret.key")));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ClockReset);
    return RUN_ALL_TESTS();
}
