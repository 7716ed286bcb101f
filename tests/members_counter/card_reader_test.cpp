/*
 * Runs seven card reader models against one fake vendor library that logs the calls it receives
 * and gives back scripted results. The fixture points each model's library setting at the fake,
 * and configure puts model and port into the data module's context, where the read and write
 * functions find them. Tests compare the complete call log as text, so order, arguments and the
 * closing call all count. Log and scripted answers are shared state inside the library: reset
 * first, then script the answers, configure, expect the message and make the call.
 */
#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/session/data_module.h"
#include "foundation/session/window_registry.h"
#include "members_counter/card_readers/card_reader.h"
#include "members_counter/member_card_entry.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

using members_counter::ReadMemberCard;
using members_counter::WriteMemberCard;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

// The two captions differ only by the full-width colon. The messages don't all use the same one,
// so they can't be swapped.
const QString kCaption = QStringLiteral("提示");
const QString kWarning = QStringLiteral("提示：");
// Each name serves both as the key in the Devices section and as the model in the context.
const char* const kModels[] = {"HCE300", "YLE300", "YLE4442", "URF-R330", "DKQ-116D", "DKQ-A16D", "JBC2900"};

/// The fake vendor library, as the test scripts it: loaded here by the same file as the readers load it,
/// so both see one log.
class FakeReader
{
public:
    // Loading a path that is already loaded gives the same library instance, which is how this
    // object and the readers share one log. RTLD_NOW resolves the symbols at once, so a broken
    // library fails here and not in the middle of a test.
    FakeReader() : m_handle(dlopen(FAKE_CARD_READER_PATH, RTLD_NOW)) {}
    ~FakeReader()
    {
        if (m_handle)
            dlclose(m_handle);
    }
    // A copy would close the same handle a second time.
    FakeReader(const FakeReader&) = delete;
    FakeReader& operator=(const FakeReader&) = delete;

    bool loaded() const { return m_handle != nullptr; }
    void reset() { call<void (*)()>("FakeReaderReset")(); }
    // Sets the result of the one entry point named; the others go on as they were. Call it after
    // reset, which drops earlier answers.
    void answer(const char* entry, int result) { call<void (*)(const char*, int)>("FakeReaderAnswer")(entry, result); }
    // Chooses the device number that answers the card clock search; -1 makes none answer.
    void clockDevice(int device) { call<void (*)(int)>("FakeReaderClockDevice")(device); }
    void card(const char* text) { call<void (*)(const char*)>("FakeReaderCard")(text); }
    // Copies the text out of the library, so later calls can't change a log already taken.
    std::string log() { return call<const char* (*)()>("FakeReaderLog")(); }

private:
    // Looks the entry point up by name and casts it to the type the caller gives. Nothing checks
    // that type, so it must match the function's signature in the library exactly.
    template <typename Function> Function call(const char* name)
    {
        return reinterpret_cast<Function>(dlsym(m_handle, name));
    }
    void* m_handle;
};

// Holds what a reader needs to run: settings, a data module with model and port, a prompter that
// takes the messages, and the fake library.
class CardReaderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first because each call to the fake below goes through its handle; dlerror tells
        // why loading failed.
        ASSERT_TRUE(m_fake.loaded()) << dlerror();
        m_fake.reset();
        foundation::setDataModule(&m_module);
        // Every model's library is the fake.
        foundation::IniFile& ini = foundation::defaultIni();
        for (const char* model : kModels)
            ini.writeString(QStringLiteral("Devices"), QString::fromLatin1(model),
                            QStringLiteral(FAKE_CARD_READER_PATH));
    }
    void TearDown() override
    {
        m_prompter.verifyAllUsed();
        // The global pointer is cleared before m_module is destroyed, so nothing is left pointing
        // at it.
        foundation::setDataModule(nullptr);
    }

    // Takes effect on the next read or write, since the tests switch models this way between calls
    // without setting up anything else.
    void configure(const char* model, const char* port)
    {
        m_module.context().cardModel = QString::fromLatin1(model);
        m_module.context().cardPort = QString::fromLatin1(port);
    }

    testing_support::TempProgramFolder m_folder;
    foundation::DataModule m_module;
    ScriptedPrompter m_prompter;
    // Refers to m_prompter and so must be declared after it: members are built in this order and
    // destroyed in reverse.
    ScopedPrompter m_scoped{m_prompter};
    FakeReader m_fake;
};

struct ReadCase
{
    const char* model;
    const char* card; ///< what the card gives back
    // The complete expected log, each call ended by a semicolon.
    const char* calls;
    const char* number;
};

TEST_F(CardReaderTest, EachModelIsReadWithItsCallsInOrder)
{
    // The port COM3 reaches the readers in different forms: as 3, as 2 where devices count from 0,
    // or as the full name for the card clock. In the clock's record, date and time fill the first
    // 19 characters, and the code H00042 ends at the blank before IN.
    const ReadCase cases[] = {
        {"HCE300", "6200123456789",
         "HCE300_Open(3);HCE300_SetTrack2Density(0);HCE300_SetRecordFormat(0);HCE300_SetShowDialog(1);"
         "HCE300_Read(2);HCE300_Close();",
         "6200123456789"},
        {"YLE300", "6200123456789",
         "YLE300_Open(3);YLE300_SetTrack2Density(0);YLE300_SetRecordFormat(0);YLE300_SetShowDialog(1);"
         "YLE300_Read(2);YLE300_Close();",
         "6200123456789"},
        // A 15-character number on the memory card reads back whole; the device port is the port less one.
        {"YLE4442", "880000000000123",
         "auto_init(2,9600);get_status(7);chk_4442(7);asc_hex(\"9c4e17\",3);csc_4442(7,3,9c4e17);"
         "srd_4442(7,32,15);dv_beep(7,20);ic_exit(7);",
         "880000000000123"},
        // The contactless reader ignores the port; the number ends at the padding.
        {"URF-R330", "88001234FFFFFFFFFFFFFFFFFFFFFFFF",
         "rf_init(0,9600);rf_get_status(9);rf_load_key_hex(9,0,1,\"5d2a81c7e30b\");rf_card(9,1);"
         "rf_authentication(9,0,1);rf_read_hex(9,4);rf_beep(9,20);rf_exit(9);",
         "88001234"},
        // The identity number is trimmed of the blanks around it in its field.
        {"DKQ-116D", " 11010119900307123X ",
         "Syn_OpenPort(3);Syn_StartFindIDCard(3,0);Syn_SelectIDCard(3,0);Syn_ReadMsg(3,0);Syn_SendSound(0);"
         "Syn_ClosePort(3);",
         "11010119900307123X"},
        {"DKQ-A16D", "11010119900307123X",
         "Syn_FindReader();Syn_OpenPort(1001);Syn_SetSexType(1);Syn_SetNationType(1);Syn_SetBornType(2);"
         "Syn_SetUserLifeBType(3);Syn_SetUserLifeEType(4,1);Syn_SetMaxRFByte(1001,80,0);"
         "Syn_StartFindIDCard(1001,0);Syn_SelectIDCard(1001,0);Syn_ReadMsg(1001,0);Syn_ClosePort(1001);",
         "11010119900307123X"},
        // The card clock gives the member code at the 20th character of its oldest record.
        {"JBC2900", "2026-12-17 09:30:00H00042 IN",
         "Open_ComX(\"COM3\",9600);SearchAR(0);SearchAR(1);SearchAR(2);StorageMode(2,0);ReadRamOne(2);"
         "ClearRam(2);Close_ComX();",
         "H00042"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.model);
        m_fake.reset();
        // With device 2 answering, the clock search logs SearchAR for 0, 1 and 2 and then stops.
        // The other models make no such call.
        m_fake.clockDevice(2);
        m_fake.card(c.card);
        // Set anew for each case, because a read can change the port kept in the context.
        configure(c.model, "COM3");
        EXPECT_EQ(ReadMemberCard(), QString::fromLatin1(c.number));
        EXPECT_EQ(m_fake.log(), c.calls);
        // A successful read shows no message.
        EXPECT_TRUE(m_prompter.messages().isEmpty());
    }
    // The port lost its "COM" for the rest of the run; the DKQ-A16D's found port takes its place.
    configure("DKQ-A16D", "COM3");
    ReadMemberCard();
    EXPECT_EQ(m_module.context().cardPort, QStringLiteral("1001"));
}

struct RefusalCase
{
    const char* model;
    const char* port;
    // Entry points and the results they are made to return. Empty where the port alone causes the
    // refusal.
    std::vector<std::pair<const char*, int>> answers;
    // Shows where the read stopped and whether the device was closed afterwards.
    const char* calls;
    const char* caption;
    const char* message;
};

// Fails the read at one chosen step per case and expects one message, an empty number and no
// further calls except the one that closes the device.
TEST_F(CardReaderTest, RefusalsShowTheirMessageAndReadNothing)
{
    // Which result means failure depends on the entry point: HCE300_Open fails with 1, auto_init
    // and Syn_FindReader with 0. When opening fails nothing is closed, but a failure at a later
    // step is followed by the closing call. The card clock's ClearRam comes after the record has
    // been read, and the number is still withheld when it fails.
    const RefusalCase cases[] = {
        {"HCE300", "COM1", {{"HCE300_Open", 1}}, "HCE300_Open(1);", "提示", "打开读卡器失败,请检查设备！"},
        // A port that is not a number opens nothing.
        {"HCE300", "USB", {}, "", "提示", "打开读卡器失败,请检查设备！"},
        {"YLE4442", "COM1", {{"auto_init", 0}}, "auto_init(0,9600);", "提示", "打开读卡器失败,请检查设备！"},
        {"YLE4442",
         "COM1",
         {{"get_status", 1}},
         "auto_init(0,9600);get_status(7);ic_exit(7);",
         "提示：",
         "读卡器无卡！"},
        {"YLE4442",
         "COM1",
         {{"csc_4442", 3}},
         "auto_init(0,9600);get_status(7);chk_4442(7);asc_hex(\"9c4e17\",3);csc_4442(7,3,9c4e17);ic_exit(7);",
         "提示：",
         "密码错误！"},
        {"URF-R330",
         "COM1",
         {{"rf_authentication", 1}},
         "rf_init(0,9600);rf_get_status(9);rf_load_key_hex(9,0,1,\"5d2a81c7e30b\");rf_card(9,1);"
         "rf_authentication(9,0,1);rf_exit(9);",
         "提示：",
         "验证IC卡密码失败！"},
        {"URF-R330",
         "COM1",
         {{"rf_read_hex", 1}},
         "rf_init(0,9600);rf_get_status(9);rf_load_key_hex(9,0,1,\"5d2a81c7e30b\");rf_card(9,1);"
         "rf_authentication(9,0,1);rf_read_hex(9,4);rf_exit(9);",
         "提示",
         "读取会员卡号失败！"},
        {"DKQ-116D",
         "COM1",
         {{"Syn_ReadMsg", 1}},
         "Syn_OpenPort(1);Syn_StartFindIDCard(1,0);Syn_SelectIDCard(1,0);Syn_ReadMsg(1,0);Syn_ClosePort(1);",
         "提示",
         "读取会员身份证失败！"},
        {"DKQ-A16D", "COM1", {{"Syn_FindReader", 0}}, "Syn_FindReader();", "提示", "没有找到读卡器,请检查设备！"},
        {"JBC2900",
         "COM1",
         {{"ClearRam", 1}},
         "Open_ComX(\"COM1\",9600);SearchAR(0);StorageMode(0,0);ReadRamOne(0);ClearRam(0);Close_ComX();",
         "提示",
         "清除卡钟数据失败,请检查设备！"},
    };
    for (const RefusalCase& c : cases) {
        // Models occur more than once in the table, so the message is added to tell the cases
        // apart.
        SCOPED_TRACE(std::string(c.model) + " " + c.message);
        m_fake.reset();
        // The card holds a number in each case, so an empty result comes from the refusal and not
        // from an empty card.
        m_fake.card("8800");
        for (const auto& [entry, result] : c.answers)
            m_fake.answer(entry, result);
        configure(c.model, c.port);
        // Caption and message are Chinese text in UTF-8, which fromLatin1 would garble.
        m_prompter.expectMessage(QString::fromUtf8(c.caption), QString::fromUtf8(c.message));
        EXPECT_TRUE(ReadMemberCard().isEmpty());
        EXPECT_EQ(m_fake.log(), c.calls);
        // Checked inside the loop so that a message that didn't appear is reported under its own
        // case.
        m_prompter.verifyAllUsed();
    }
}

TEST_F(CardReaderTest, OnlyTheLow16BitsOfTheMemoryCardStatusCount)
{
    m_fake.card("8800123");
    // 0x10000 isn't zero as an int, but its low 16 bits are, so the read goes on. A status of 1,
    // as in the refusals above, stops it.
    m_fake.answer("get_status", 0x10000);
    configure("YLE4442", "COM2");
    EXPECT_EQ(ReadMemberCard(), QStringLiteral("8800123"));
}

TEST_F(CardReaderTest, ACardClockThatNoDeviceAnswersIsClosedAgain)
{
    m_fake.clockDevice(-1);
    configure("JBC2900", "COM2");
    m_prompter.expectMessage(kCaption, QStringLiteral("搜索卡钟失败,请检查设备！"));
    // True is expected although no clock answered; the failure shows in the message and in the
    // closing call at the end of the log.
    EXPECT_TRUE(members_counter::OpenCardReader());
    std::string calls = "Open_ComX(\"COM2\",9600);";
    // The search tries devices 0 to 10, eleven calls in all, before it gives up.
    for (int device = 0; device <= 10; ++device)
        calls += "SearchAR(" + std::to_string(device) + ");";
    EXPECT_EQ(m_fake.log(), calls + "Close_ComX();");
}

TEST_F(CardReaderTest, ALibraryThatCannotBeLoadedIsNamedAsTheVendorNamesIt)
{
    // Replaces the path to the fake that SetUp wrote for this model. The message names
    // HCE300_Api.dll, not the path configured here.
    foundation::defaultIni().writeString(QStringLiteral("Devices"), QStringLiteral("HCE300"),
                                         QStringLiteral("missing/libHCE300_Api.so"));
    configure("HCE300", "COM1");
    m_prompter.expectMessage(kCaption, QStringLiteral("打开读卡器接口(HCE300_Api.dll)失败！"));
    EXPECT_TRUE(ReadMemberCard().isEmpty());
    // The fake wasn't reached in place of the missing library.
    EXPECT_EQ(m_fake.log(), "");
}

struct WriteCase
{
    const char* model;
    const char* number;
    // A std::string, unlike the other texts, because one case joins its expected log from parts.
    std::string calls;
    const char* message;
    const char* readBack; ///< what a read of the written card gives; null for no read
};

TEST_F(CardReaderTest, WritesRunTheModelsStepsAndReadBack)
{
    // On the memory card each digit is written as its character code, 8 as 38 in hex: 17 digits
    // make 17 bytes, and four zero bytes fill them up to 21. The contactless card gets the number
    // followed by 32 f digits, and the read stops where they begin. The second argument, 20001,
    // appears only in the card clock's call. The identity-card reader is opened and closed again
    // without a write.
    const WriteCase cases[] = {
        {"HCE300", "6200123456789",
         "HCE300_Open(3);HCE300_SetTrack2Density(0);HCE300_SetRecordFormat(0);HCE300_SetShowDialog(1);"
         "HCE300_Write(2,\"6200123456789\");HCE300_Close();",
         "写卡成功！", "6200123456789"},
        // 21 bytes are written: the number, then zero bytes; only the first 15 come back.
        {"YLE4442", "88000000001234567",
         "auto_init(2,9600);get_status(7);chk_4442(7);asc_hex(\"9c4e17\",3);csc_4442(7,3,9c4e17);"
         "swr_4442(7,32,21,383830303030303030303132333435363700000000);dv_beep(7,20);ic_exit(7);",
         "写卡成功！", "880000000012345"},
        {"URF-R330", "88001234",
         "rf_init(0,9600);rf_load_key_hex(9,0,1,\"5d2a81c7e30b\");rf_card(9,1);rf_authentication(9,0,1);"
         "rf_write_hex(9,4,\"88001234" +
             std::string(32, 'f') + "\");rf_beep(9,20);rf_exit(9);",
         "写卡成功！", "88001234"},
        {"JBC2900", "8800",
         "Open_ComX(\"COM3\",9600);SearchAR(0);SetMode(0,1);WriteCardIDRegister(0,\"8800\",\"20001\",\"581204\",\"D\","
         "1);"
         "Close_ComX();",
         "写卡成功！", nullptr},
        // The identity-card readers cannot write.
        {"DKQ-116D", "8800", "Syn_OpenPort(3);Syn_ClosePort(3);", "写卡失败！", nullptr},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.model);
        m_fake.reset();
        configure(c.model, "COM3");
        m_prompter.expectMessage(kCaption, QString::fromUtf8(c.message));
        // Success is expected exactly where the success message is. Wrapping the text in
        // std::string compares its content, not the addresses of two literals.
        EXPECT_EQ(WriteMemberCard(QString::fromLatin1(c.number), QStringLiteral("20001")),
                  std::string(c.message) == "写卡成功！");
        // Compared before the read back, which adds its own calls to the same log.
        EXPECT_EQ(m_fake.log(), c.calls);
        if (c.readBack) {
            // No card text is scripted in this test, so the number read is what the write left on
            // the fake card.
            EXPECT_EQ(ReadMemberCard(), QString::fromLatin1(c.readBack));
        }
        m_prompter.verifyAllUsed();
    }
}

// A step that fails has already shown its own warning, so neither the success nor the general
// failure message may follow it. The device is still closed.
TEST_F(CardReaderTest, AWriteRefusedByAStepEndsWithoutTheResultMessage)
{
    m_fake.answer("chk_4442", 1);
    configure("YLE4442", "COM1");
    m_prompter.expectMessage(kWarning, QStringLiteral("IC卡类型不正确!"));
    EXPECT_FALSE(WriteMemberCard(QStringLiteral("8800"), QStringLiteral("20001")));
    EXPECT_EQ(m_fake.log(), "auto_init(0,9600);get_status(7);chk_4442(7);ic_exit(7);");
    EXPECT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(m_prompter.messages().front().icon, foundation::MessageIcon::Warning);
}

TEST_F(CardReaderTest, WithoutAModelNothingIsCalledOrSaid)
{
    // An empty model and an unknown one are treated alike: the read gives nothing, the write gives
    // false, and no message appears.
    for (const char* model : {"", "XYZ"}) {
        configure(model, "COM1");
        EXPECT_TRUE(ReadMemberCard().isEmpty());
        EXPECT_FALSE(WriteMemberCard(QStringLiteral("8800"), QStringLiteral("20001")));
    }
    // A model without a port is not opened either.
    configure("HCE300", "");
    EXPECT_TRUE(ReadMemberCard().isEmpty());
    // One check covers all the calls above, since the log isn't reset in between.
    EXPECT_EQ(m_fake.log(), "");
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

TEST_F(CardReaderTest, TheCardWindowsGetTheReaderOnlyWhenAModelIsConfigured)
{
    foundation::WindowRegistry& registry = foundation::windowRegistry();
    configure("", "COM1");
    // With no model configured, registering leaves the service unset, and the lookup gives null.
    members_counter::registerCardReader();
    EXPECT_EQ(registry.service<members_counter::MemberCardReader>(), nullptr);

    configure("JBC2900", "COM1");
    members_counter::registerCardReader();
    members_counter::MemberCardReader* reader = registry.service<members_counter::MemberCardReader>();
    ASSERT_NE(reader, nullptr);
    // The card clock gives member codes; the other models card numbers.
    EXPECT_TRUE(reader->readsMemberCodes());
    // Here nothing follows the code, so it runs to the end of the record.
    m_fake.card("2026-12-17 09:30:00H00042");
    EXPECT_EQ(reader->ReadMemberCard(), QStringLiteral("H00042"));
    configure("HCE300", "COM1");
    // The reader object is the same as before; it goes by the model now in the context, not the
    // one it was registered with.
    EXPECT_FALSE(reader->readsMemberCodes());
    m_prompter.expectMessage(kCaption, QStringLiteral("写卡成功！"));
    EXPECT_TRUE(reader->WriteMemberCard(QStringLiteral("8800"), QStringLiteral("20001")));
    // Searched for and not compared whole, because the log still holds the card clock's calls from
    // the read above.
    EXPECT_NE(m_fake.log().find("HCE300_Write(2,\"8800\");"), std::string::npos);
    // The registry is global and outlives the test, so the reader is taken out of it again.
    registry.registerService<members_counter::MemberCardReader>(nullptr);
}

} // namespace
