/*
 * A run starts here by reading its brand from the settings file and taking a lock that keeps a
 * second copy out. The brand comes first because the lock's name is derived from the product
 * title. The lock belongs to the `ProgramInstance`, so that object must live as long as the
 * program should stay guarded.
 */
#include "foundation/session/program_instance.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/prompter.h"
#include "foundation/session/data_module.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>

namespace foundation {

// Constructor and destructor are defined here because the header only forward-declares
// `QLockFile`, and `unique_ptr` needs the complete type to delete it. Destruction releases the
// lock.
ProgramInstance::ProgramInstance() = default;
ProgramInstance::~ProgramInstance() = default;

bool readBrand(Brand& brand)
{
    IniFile& ini = defaultIni();
    const QString pub = QStringLiteral("Public");
    // A missing entry counts as brand 2. For a value such as 3 the function fails with only
    // `number` filled in, so the other fields must not be used then.
    brand.number = ini.readInt(pub, QStringLiteral("SoftType"), 2);
    if (brand.number != 1 && brand.number != 2)
        return false;
    // Name and edition have separate keys per brand, so one settings file can hold both. The
    // company and contact texts below share one set of keys.
    const bool first = brand.number == 1;
    brand.word = first ? QStringLiteral("Kestrin") : QStringLiteral("Torvane");
    // The brand texts are the installation's own; these defaults serve an unconfigured one.
    brand.softwareName = ini.readString(pub, first ? QStringLiteral("SoftName1") : QStringLiteral("SoftName2"),
                                        QStringLiteral("商业管理系统"));
    // Joined without a space. The title also feeds `mutexName`, so copies configured with
    // different software names do not block each other.
    brand.productTitle = brand.word + brand.softwareName;
    brand.editionWord = ini.readString(pub, first ? QStringLiteral("VerType1") : QStringLiteral("VerType2"),
                                       first ? QStringLiteral("标准版") : QStringLiteral("专业版"));
    brand.company = ini.readString(pub, QStringLiteral("BrandCompany"), brand.word + QStringLiteral("软件"));
    brand.address = ini.readString(pub, QStringLiteral("BrandAddress"));
    brand.phone = ini.readString(pub, QStringLiteral("BrandPhone"));
    brand.web = ini.readString(pub, QStringLiteral("BrandWeb"));
    brand.slogan = ini.readString(pub, QStringLiteral("BrandSlogan"));
    brand.supportContacts = ini.readString(pub, QStringLiteral("BrandSupport"));
    brand.chatAddress = ini.readString(pub, QStringLiteral("BrandChatAddress"));
    return true;
}

QString ProgramInstance::mutexName(const Brand& brand, const QString& programPartWord)
{
    // The part word lets the back office and the counter run side by side, while two copies of the
    // same part collide.
    return brand.productTitle + QLatin1Char('-') + programPartWord;
}

bool ProgramInstance::StartProgramInstance(const QString& programPartWord, Brand& brand)
{
    if (!readBrand(brand))
        return false;
    // The lock file name must be a plain file name whatever the title holds.
    const QByteArray digest =
        QCryptographicHash::hash(mutexName(brand, programPartWord).toUtf8(), QCryptographicHash::Sha1).toHex();
    // Sixteen of the digest's 40 hex digits are enough to tell titles apart, and they keep path
    // separators and non-ASCII characters of the title out of the file name.
    m_lock = std::make_unique<QLockFile>(
        QDir::temp().filePath(QStringLiteral("korrin-%1.lock").arg(QString::fromLatin1(digest.left(16)))));
    // By default a lock older than 30 seconds may be taken for stale. This one is held for the
    // whole run, so its age must not count.
    m_lock->setStaleLockTime(0);
    // A timeout of 0 answers at once instead of waiting for the other copy to finish.
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        prompter().message(QStringLiteral("提示"), QStringLiteral("程序已经运行!"));
        return false;
    }
    return true;
}

QString brandStyleSheet(const Brand& brand)
{
    // Brand 2 reads `skins/brand2.qss`. A file that cannot be opened yields an empty style sheet,
    // not an error.
    QFile file(ProgramFolder::filePath(QStringLiteral("skins/brand%1.qss").arg(brand.number)));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace foundation
