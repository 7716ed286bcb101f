/*
 * Drives the configured card reader through a whole read or write: open, the model's own sequence
 * of library calls, close. The public routines take the model from the operator context and branch
 * to a helper for that kind of reader. A successful open leaves the handle, port or device number
 * in one shared state, which the read and write helpers use and the close resets. Those helpers
 * use the library without a null check, so they count on a successful open of the same model just
 * before. The opens answer true for failure, the unlocking steps true for success.
 */
#include "members_counter/card_readers/card_reader.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/prompter.h"
#include "foundation/session/data_module.h"
#include "foundation/session/window_registry.h"
#include "members_counter/card_readers/reader_libraries.h"
#include "members_counter/member_card_entry.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace members_counter {
namespace {

using foundation::MessageIcon;
using foundation::prompter;

const QString kCaption = QStringLiteral("提示");
const QString kWarningCaption = QStringLiteral("提示：");
const QString kReadFailed = QStringLiteral("读取会员卡号失败！");
const QString kOpenFailed = QStringLiteral("打开读卡器失败,请检查设备！");
constexpr int kBaudRate = 9600;
constexpr int kBeepTime = 20;
constexpr int kCardClockDevices = 11;

// Where the SLE4442 card keeps the number, and how much is written and read back.
constexpr int kMemoryCardOffset = 32;
constexpr int kMemoryCardWriteLength = 21;
constexpr int kMemoryCardReadLength = 15;
constexpr int kContactlessBlock = 4;
constexpr int kContactlessSector = 1;
constexpr int kContactlessDigits = 32;
// The identity number's field in the identity-card record.
constexpr int kIdentityRecordSize = 559;
constexpr int kIdentityNumberOffset = 148;
constexpr int kIdentityNumberSize = 38;
constexpr int kCardClockRecordSize = 251;
constexpr int kMaxCardNumber = 20;

/// What the reader holds between open and close: the device handle (`auto_init`, `rf_init`), the port
/// of the identity-card readers and the card clock's device number.
struct ReaderState
{
    int handle = 0;
    int port = 0;
    int device = 0;
};

// One state for the whole program, so one reader session at a time. A successful open fills it and
// CloseCardReader puts it back to zeros.
ReaderState& state()
{
    static ReaderState reader;
    return reader;
}

/// Whether a write ran to its result or a step's own refusal ended it.
enum class WriteOutcome { Written, Failed, Refused };

const QString kSection = QStringLiteral("CardReader");

QByteArray cardKey(const char* key, const char* builtIn)
{
    return foundation::defaultIni()
        .readString(kSection, QString::fromLatin1(key), QString::fromLatin1(builtIn))
        .toLatin1();
}

// Worked out from the context's text at each call. Nothing here keeps the model, so open, read and
// close agree only while that text stays the same.
CardReaderModel configuredModel()
{
    return cardReaderModel(foundation::dm().context().cardModel);
}

/// The port without its leading "COM", which stays removed in the context for the rest of the run.
QString portText()
{
    // A reference, so the cut below changes the context itself: "COM3" or "com3" becomes "3", and
    // a later call finds no prefix to cut.
    QString& port = foundation::dm().context().cardPort;
    if (port.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
        port = port.mid(3);
    return port;
}

/// The text of a byte buffer up to its first zero byte, within `size` bytes.
QString bufferText(const char* buffer, int size)
{
    // Stops at `size` when there is no zero byte, so a field that fills its buffer is returned
    // whole and nothing beyond it is read.
    int length = 0;
    while (length < size && buffer[length] != '\0')
        ++length;
    return QString::fromLatin1(buffer, length);
}

QString bufferText(const unsigned char* buffer, int size)
{
    return bufferText(reinterpret_cast<const char*>(buffer), size);
}

bool warn(const QString& text)
{
    prompter().message(kWarningCaption, text, MessageIcon::Warning);
    return false;
}

bool tell(const QString& text)
{
    prompter().message(kCaption, text);
    return false;
}

/// True when the open failed, after its message.
bool refuseBinding(CardReaderModel model)
{
    tell(QStringLiteral("打开读卡器接口(") + vendorLibraryName(model) + QStringLiteral(")失败！"));
    return true;
}

bool refuseOpen()
{
    tell(kOpenFailed);
    return true;
}

// The opens return true when they failed.

bool openMagneticStripe(CardReaderModel model, const QString& port)
{
    const MagneticStripeApi* api = magneticStripeApi(model);
    if (!api)
        return refuseBinding(model);
    bool ok = false;
    const int number = port.toInt(&ok);
    // The port number goes in as configured, without the shift by one that the memory card reader
    // needs. The settings below are made only on an open port.
    if (!ok || api->open(number) != 0)
        return refuseOpen();
    api->setTrack2Density(0);
    api->setRecordFormat(0);
    api->setShowDialog(1);
    return false;
}

bool openMemoryCard(const QString& port)
{
    const Mwic32Api* api = mwic32Api();
    if (!api)
        return refuseBinding(CardReaderModel::YLE4442);
    bool ok = false;
    const int number = port.toInt(&ok);
    if (!ok)
        return refuseOpen();
    // This library counts ports from 0: "COM1" was cut to "1" and is passed as 0.
    const int handle = api->autoInit(number - 1, kBaudRate);
    if (handle <= 0)
        return refuseOpen();
    state().handle = handle;
    return false;
}

// Takes no port: the text in the context only has to be non-empty for OpenCardReader to come here,
// and its value is not used.
bool openContactless()
{
    const Mwrf32Api* api = mwrf32Api();
    if (!api)
        return refuseBinding(CardReaderModel::URF_R330);
    // The contactless reader finds its own port.
    const int handle = api->rfInit(0, kBaudRate);
    if (handle <= 0)
        return refuseOpen();
    state().handle = handle;
    return false;
}

bool openIdentityCard(CardReaderModel model, const QString& port)
{
    const IdentityCardApi* api = identityCardApi(model);
    if (!api)
        return refuseBinding(model);
    int number = 0;
    if (model == CardReaderModel::DKQ_A16D) {
        number = api->findReader();
        if (number == 0) {
            tell(QStringLiteral("没有找到读卡器,请检查设备！"));
            return true;
        }
    } else {
        bool ok = false;
        number = port.toInt(&ok);
        if (!ok)
            return refuseOpen();
    }
    if (api->openPort(number) != 0)
        return refuseOpen();
    state().port = number;
    if (model == CardReaderModel::DKQ_A16D)
        foundation::dm().context().cardPort = QString::number(number);
    return false;
}

bool openCardClock(const QString& port)
{
    const CardClockApi* api = cardClockApi();
    if (!api)
        return refuseBinding(CardReaderModel::JBC2900);
    bool ok = false;
    // Only tests that the text is a number; the library gets the name rebuilt from it, "3" as
    // "COM3".
    port.toInt(&ok);
    if (!ok || api->openComX(QByteArray("COM" + port.toLatin1()).constData(), kBaudRate) != 0)
        return refuseOpen();
    // Device numbers 0 to 10 are tried in turn and the first clock that answers is kept, so among
    // several clocks the lowest number wins.
    for (int device = 0; device < kCardClockDevices; ++device) {
        if (api->searchAR(device) == 0) {
            state().device = device;
            return false;
        }
    }
    // The port is open although no clock answered: it is closed again so that the next open finds it free.
    api->closeComX();
    tell(QStringLiteral("搜索卡钟失败,请检查设备！"));
    return true;
}

// The reads.

QString readMagneticStripe(CardReaderModel model)
{
    const MagneticStripeApi* api = magneticStripeApi(model);
    std::array<char, 25> buffer{};
    if (api->read(2, buffer.data()) != 0) {
        tell(kReadFailed);
        return {};
    }
    return bufferText(buffer.data(), 24);
}

/// The MWIC_32 library answers in 16 bits.
bool mwicRefused(int status)
{
    // Only the low half of the status counts: 0x00010000 is a success, 0x0000FFFF a refusal. A
    // test of the full int would let stray upper bits turn a success into a refusal.
    return static_cast<int16_t>(status & 0xFFFF) != 0;
}

/// The checks before the memory card is read or written: a card on the reader, of the right type,
/// opened with its security code. False after the refusal's message.
bool unlockMemoryCard(const Mwic32Api& api, int handle)
{
    int16_t status = 0;
    if (mwicRefused(api.getStatus(handle, &status)))
        return warn(QStringLiteral("读卡器无卡！"));
    // The type check comes before the security code because an SLE4442 counts wrong codes and
    // locks after three in a row; a card of another type must not get that far.
    if (mwicRefused(api.chk4442(handle)))
        return warn(QStringLiteral("IC卡类型不正确!"));
    const QByteArray securityCode = cardKey("SecurityCode", "9c4e17");
    std::array<unsigned char, 3> code{};
    // Two hexadecimal characters make one byte, so the 6 characters of the setting fill the 3
    // bytes of `code`. The size passed is that of the result, not of the text.
    api.ascHex(securityCode.constData(), code.data(), static_cast<int>(code.size()));
    if (mwicRefused(api.csc4442(handle, static_cast<int>(code.size()), code.data())))
        return warn(QStringLiteral("密码错误！"));
    return true;
}

QString readMemoryCard()
{
    const Mwic32Api* api = mwic32Api();
    const int handle = state().handle;
    if (!unlockMemoryCard(*api, handle))
        return {};
    std::array<unsigned char, kMemoryCardReadLength + 1> buffer{};
    if (mwicRefused(api->srd4442(handle, kMemoryCardOffset, kMemoryCardReadLength, buffer.data()))) {
        tell(kReadFailed);
        return {};
    }
    api->dvBeep(handle, kBeepTime);
    return bufferText(buffer.data(), kMemoryCardReadLength);
}

/// The steps before the contactless block is read or written; false after the refusal's message.
bool selectContactlessBlock(const Mwrf32Api& api, int handle)
{
    const QByteArray sectorKey = cardKey("SectorKey", "5d2a81c7e30b");
    // The order is key, card, authentication: the key has to be loaded and a card found before the
    // authentication can use them. Each step has its own message, which tells the operator how far
    // the sequence came.
    if (api.rfLoadKeyHex(handle, 0, kContactlessSector, sectorKey.constData()) != 0)
        return warn(QStringLiteral("加载密码失败！"));
    uint32_t serial = 0;
    if (api.rfCard(handle, 1, &serial) != 0)
        return warn(QStringLiteral("获取IC卡系列号失败！"));
    if (api.rfAuthentication(handle, 0, kContactlessSector) != 0)
        return warn(QStringLiteral("验证IC卡密码失败！"));
    return true;
}

QString readContactless()
{
    const Mwrf32Api* api = mwrf32Api();
    const int handle = state().handle;
    std::array<char, 64> version{};
    // The version text is not used; the call tests that the reader answers before a card is looked
    // for. The write goes without this step.
    if (api->rfGetStatus(handle, version.data()) != 0) {
        warn(QStringLiteral("获取硬件版本号失败！"));
        return {};
    }
    if (!selectContactlessBlock(*api, handle))
        return {};
    std::array<char, kContactlessDigits * 2 + 1> buffer{};
    if (api->rfReadHex(handle, kContactlessBlock, buffer.data()) != 0) {
        tell(kReadFailed);
        return {};
    }
    api->rfBeep(handle, kBeepTime);
    // The write pads with "f"; a library may give the digits back in either case.
    const QString digits = bufferText(buffer.data(), kContactlessDigits * 2);
    // With "1234" on the card the padding starts at index 4, and left(4) gives back "1234". Text
    // without padding is returned whole.
    const qsizetype padding = digits.indexOf(QLatin1Char('F'), 0, Qt::CaseInsensitive);
    return padding < 0 ? digits : digits.left(padding);
}

QString readIdentityCard(CardReaderModel model)
{
    const IdentityCardApi* api = identityCardApi(model);
    const int port = state().port;
    // These setters are looked up only in the A16D library, so the calls have to stay behind this
    // test.
    if (model == CardReaderModel::DKQ_A16D) {
        api->setSexType(1);
        api->setNationType(1);
        api->setBornType(2);
        api->setUserLifeBType(3);
        api->setUserLifeEType(4, 1);
        api->setMaxRFByte(port, 80, 0);
    }
    std::array<unsigned char, 4> found{};
    api->startFindIDCard(port, found.data(), 0);
    api->selectIDCard(port, found.data(), 0);
    std::array<unsigned char, kIdentityRecordSize> record{};
    if (api->readMsg(port, 0, record.data()) != 0) {
        tell(QStringLiteral("读取会员身份证失败！"));
        return {};
    }
    const QString number = bufferText(record.data() + kIdentityNumberOffset, kIdentityNumberSize).trimmed();
    if (model == CardReaderModel::DKQ_116D)
        api->sendSound(0);
    return number;
}

QString readCardClock()
{
    const CardClockApi* api = cardClockApi();
    const int device = state().device;
    api->storageMode(device, 0);
    std::array<char, kCardClockRecordSize + 1> record{};
    if (api->readRamOne(device, record.data()) != 0) {
        tell(QStringLiteral("读取记录失败,请检查设备！"));
        return {};
    }
    // The clock's memory is cleared before the code is handed out. If that fails, the record just
    // read is dropped and the caller gets an empty text.
    if (api->clearRam(device) != 0) {
        tell(QStringLiteral("清除卡钟数据失败,请检查设备！"));
        return {};
    }
    // The member code is the 6 characters at positions 19 to 24, counted from 0. A record of 19
    // characters or fewer gives an empty text.
    return bufferText(record.data(), kCardClockRecordSize).mid(19, 6);
}

// The writes.

WriteOutcome writeMemoryCard(const QString& cardNumber)
{
    const Mwic32Api* api = mwic32Api();
    const int handle = state().handle;
    if (!unlockMemoryCard(*api, handle))
        return WriteOutcome::Refused;
    std::array<unsigned char, kMemoryCardWriteLength> buffer{};
    // At most 20 bytes go into the zero-filled 21, so the copy stays in bounds. All 21 are
    // written, and the zeros wipe what a longer, older number left in that range.
    const QByteArray number = cardNumber.left(kMaxCardNumber).toLatin1();
    std::copy(number.cbegin(), number.cend(), buffer.begin());
    if (mwicRefused(api->swr4442(handle, kMemoryCardOffset, kMemoryCardWriteLength, buffer.data())))
        return WriteOutcome::Failed;
    api->dvBeep(handle, kBeepTime);
    return WriteOutcome::Written;
}

WriteOutcome writeContactless(const QString& cardNumber)
{
    const Mwrf32Api* api = mwrf32Api();
    const int handle = state().handle;
    if (!selectContactlessBlock(*api, handle))
        return WriteOutcome::Refused;
    // "1234" becomes these 4 digits and 32 times "f". Whatever the number's length, at least 32
    // characters are there, a full block, so no digits of an older number remain and the read
    // finds where the new one ends.
    const QByteArray data = cardNumber.left(kContactlessDigits).toLatin1() + QByteArray(kContactlessDigits, 'f');
    if (api->rfWriteHex(handle, kContactlessBlock, data.constData()) != 0)
        return WriteOutcome::Failed;
    api->rfBeep(handle, kBeepTime);
    return WriteOutcome::Written;
}

WriteOutcome writeCardClock(const QString& cardNumber, const QString& memberCode)
{
    const CardClockApi* api = cardClockApi();
    const int device = state().device;
    api->setMode(device, 1);
    const QByteArray card = cardNumber.toLatin1();
    const QByteArray member = memberCode.toLatin1();
    const QByteArray registerText = cardKey("RegisterText", "581204");
    return api->writeCardIDRegister(device, card.constData(), member.constData(), registerText.constData(), "D", 1) == 0
               ? WriteOutcome::Written
               : WriteOutcome::Failed;
}

// Only the helpers that unlock a card answer Refused; with the other models a failed write is
// Failed and gets its message from WriteMemberCard.
WriteOutcome writeWithModel(CardReaderModel model, const QString& cardNumber, const QString& memberCode)
{
    switch (model) {
    case CardReaderModel::HCE300:
    case CardReaderModel::YLE300:
        return magneticStripeApi(model)->write(2, cardNumber.toLatin1().constData()) == 0 ? WriteOutcome::Written
                                                                                          : WriteOutcome::Failed;
    case CardReaderModel::YLE4442:
        return writeMemoryCard(cardNumber);
    case CardReaderModel::URF_R330:
        return writeContactless(cardNumber);
    case CardReaderModel::JBC2900:
        return writeCardClock(cardNumber, memberCode);
    case CardReaderModel::DKQ_116D:
    case CardReaderModel::DKQ_A16D:
    case CardReaderModel::None:
        break;
    }
    // The identity-card readers cannot write.
    return WriteOutcome::Failed;
}

/// The front as the card windows see it; the card clock reads member codes.
class CardReaderFront final : public MemberCardReader
{
public:
    // The qualified name matters: a plain ReadMemberCard() would find this method and call itself
    // without end.
    QString ReadMemberCard() override { return members_counter::ReadMemberCard(); }
    bool readsMemberCodes() const override { return configuredModel() == CardReaderModel::JBC2900; }
    bool WriteMemberCard(const QString& cardNumber, const QString& memberCode) override
    {
        return members_counter::WriteMemberCard(cardNumber, memberCode);
    }
};

} // namespace

bool OpenCardReader()
{
    const CardReaderModel model = configuredModel();
    // The prefix is cut before the test below, so a port of just "COM" counts as empty.
    const QString port = portText();
    if (model == CardReaderModel::None || port.isEmpty())
        return true;
    switch (model) {
    case CardReaderModel::HCE300:
    case CardReaderModel::YLE300:
        return openMagneticStripe(model, port);
    case CardReaderModel::YLE4442:
        return openMemoryCard(port);
    case CardReaderModel::URF_R330:
        return openContactless();
    case CardReaderModel::DKQ_116D:
    case CardReaderModel::DKQ_A16D:
        return openIdentityCard(model, port);
    case CardReaderModel::JBC2900:
        return openCardClock(port);
    case CardReaderModel::None:
        break;
    }
    return true;
}

QString ReadMemberCard()
{
    // No close is needed after a failed open: the state was not filled, and the card clock's open
    // has already closed its own port.
    if (OpenCardReader())
        return {};
    const CardReaderModel model = configuredModel();
    QString number;
    switch (model) {
    case CardReaderModel::HCE300:
    case CardReaderModel::YLE300:
        number = readMagneticStripe(model);
        break;
    case CardReaderModel::YLE4442:
        number = readMemoryCard();
        break;
    case CardReaderModel::URF_R330:
        number = readContactless();
        break;
    case CardReaderModel::DKQ_116D:
    case CardReaderModel::DKQ_A16D:
        number = readIdentityCard(model);
        break;
    case CardReaderModel::JBC2900:
        number = readCardClock();
        break;
    case CardReaderModel::None:
        break;
    }
    CloseCardReader();
    return number;
}

bool WriteMemberCard(const QString& cardNumber, const QString& memberCode)
{
    if (OpenCardReader())
        return false;
    const WriteOutcome outcome = writeWithModel(configuredModel(), cardNumber, memberCode);
    // A refused step has already shown its own message, so a general one is not added.
    if (outcome != WriteOutcome::Refused)
        tell(outcome == WriteOutcome::Written ? QStringLiteral("写卡成功！") : QStringLiteral("写卡失败！"));
    CloseCardReader();
    return outcome == WriteOutcome::Written;
}

void CloseCardReader()
{
    const CardReaderModel model = configuredModel();
    ReaderState& reader = state();
    switch (model) {
    case CardReaderModel::HCE300:
    case CardReaderModel::YLE300:
        if (const MagneticStripeApi* api = magneticStripeApi(model))
            api->close();
        break;
    case CardReaderModel::YLE4442:
        // Without a handle from a successful open there is no device to release, so a close
        // without an open skips the exit call.
        if (const Mwic32Api* api = mwic32Api(); api && reader.handle > 0)
            api->icExit(reader.handle);
        break;
    case CardReaderModel::URF_R330:
        if (const Mwrf32Api* api = mwrf32Api(); api && reader.handle > 0)
            api->rfExit(reader.handle);
        break;
    case CardReaderModel::DKQ_116D:
    case CardReaderModel::DKQ_A16D:
        if (const IdentityCardApi* api = identityCardApi(model))
            api->closePort(reader.port);
        break;
    case CardReaderModel::JBC2900:
        if (const CardClockApi* api = cardClockApi())
            api->closeComX();
        break;
    case CardReaderModel::None:
        break;
    }
    // Back to zeros, so that a second close does not pass the same handle to the library again.
    reader = ReaderState{};
}

void registerCardReader()
{
    // Decides only whether the windows get a reader at all; the front itself looks up the
    // configured model at each call.
    if (configuredModel() == CardReaderModel::None)
        foundation::windowRegistry().registerService<MemberCardReader>(nullptr);
    else
        foundation::windowRegistry().registerService<MemberCardReader>(std::make_shared<CardReaderFront>());
}

} // namespace members_counter
