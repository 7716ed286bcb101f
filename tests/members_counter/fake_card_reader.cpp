// A stand-in for the seven card-reader vendor libraries in one: every entry the readers call is
// exported, keeps a log of its calls with their arguments, and answers as the test scripted it. The
// card's content is one text, given back in the form of each medium; the writes store into it, so a
// written card reads back. The test reads the log and scripts the answers through the same library.

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

// C linkage keeps each symbol under the plain name written here, so it can be looked up by that
// name, and default visibility keeps it exported even when the library is built with hidden
// symbols.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// One string in call order, with no line breaks: auto_init(0, 9600) adds auto_init(0,9600); to its
// end. It lives as long as the loaded library, so the calls of one test stay in it until
// FakeReaderReset.
std::string callLog;
// Keyed by the exported name of the entry. An answer is not used up by a call; it holds until it
// is replaced or the reader is reset.
std::map<std::string, int> results;
// Zero from the start, so SearchAR(0) succeeds without any scripting.
int clockDevice = 0;
// The memory card's bytes, the contactless block's digits and the text the other media give.
unsigned char memoryCard[256];
// The three media are stored apart. A write through swr_4442, rf_write_hex or a magnetic stripe
// changes only its own store, so the other media go on giving back the text set by FakeReaderCard.
std::string contactlessBlock;
std::string cardText;

const char hexDigits[] = "0123456789abcdef";

// The fallback is what an unscripted entry gives: 0 for most, but a handle or a port where the
// entry hands one out.
int answer(const char* entry, int fallback = 0)
{
    // find is used because operator[] would insert a zero for an unscripted entry, and the next
    // auto_init would then answer 0 instead of its fallback 7.
    const auto it = results.find(entry);
    return it == results.end() ? fallback : it->second;
}

// The caller joins the arguments with commas itself; an empty text gives empty brackets, as in
// Close_ComX();
void logCall(const char* entry, const std::string& arguments)
{
    callLog += entry;
    callLog += "(" + arguments + ");";
}

std::string n(int value)
{
    return std::to_string(value);
}

// The quotation marks keep an empty argument visible in the log. The text must be zero-terminated
// and is not escaped.
std::string quoted(const char* text)
{
    return std::string("\"") + text + "\"";
}

std::string hex(const unsigned char* bytes, int length)
{
    std::string text;
    for (int i = 0; i < length; ++i) {
        // The high half of the byte comes first and both digits are written even for small values:
        // 0x3F becomes 3f and 0x05 becomes 05.
        text += hexDigits[bytes[i] >> 4];
        text += hexDigits[bytes[i] & 0x0F];
    }
    return text;
}

// Copies at most size bytes and adds no terminator. A five-character card read into a 24-byte
// buffer changes five bytes and leaves the rest as the caller had them, so a buffer that is to be
// read as a string must be zeroed beforehand.
void copyText(char* buffer, const std::string& text, size_t size)
{
    std::memcpy(buffer, text.data(), text.size() < size ? text.size() : size);
}

} // namespace

/// Clears the log, the scripted answers and the card.
FAKE_EXPORT void FakeReaderReset()
{
    // Everything the entries share is put back to its starting value here; a new piece of shared
    // state has to be added, or it would leak from one test into the next.
    callLog.clear();
    results.clear();
    clockDevice = 0;
    std::memset(memoryCard, 0, sizeof memoryCard);
    contactlessBlock.clear();
    cardText.clear();
}

/// The answer of an entry from now on (a handle, a port, or a status).
FAKE_EXPORT void FakeReaderAnswer(const char* entry, int result)
{
    // Only entries that return through answer() obey this. Those with a fixed return value, such
    // as ic_exit or the setters, ignore it, and SearchAR follows FakeReaderClockDevice instead.
    results[entry] = result;
}

/// The card clock answers SearchAR only for this device number (-1: none answers).
FAKE_EXPORT void FakeReaderClockDevice(int device)
{
    clockDevice = device;
}

/// The card on the reader: the text every medium gives back (the memory card holds it at address 32).
FAKE_EXPORT void FakeReaderCard(const char* text)
{
    // The log and the scripted answers are left alone, so the card can be swapped in the middle of
    // a test.
    cardText = text;
    contactlessBlock = text;
    std::memset(memoryCard, 0, sizeof memoryCard);
    // The terminator is not copied; the zeroed bytes around the text end it and leave no tail of a
    // longer card before it. From address 32 there is room for 224 bytes.
    std::memcpy(memoryCard + 32, text, std::strlen(text));
}

// The pointer leads into the log itself. The next logged call or a reset may move or change the
// text, so copy it before going on.
FAKE_EXPORT const char* FakeReaderLog()
{
    return callLog.c_str();
}

// HCE300 and YLE300.
#define MAGNETIC_STRIPE(prefix)                                                                                        \
    FAKE_EXPORT int prefix##Open(int port)                                                                             \
    {                                                                                                                  \
        logCall(#prefix "Open", n(port));                                                                              \
        return answer(#prefix "Open");                                                                                 \
    }                                                                                                                  \
    FAKE_EXPORT int prefix##SetTrack2Density(int value)                                                                \
    {                                                                                                                  \
        logCall(#prefix "SetTrack2Density", n(value));                                                                 \
        return 0;                                                                                                      \
    }                                                                                                                  \
    FAKE_EXPORT int prefix##SetRecordFormat(int value)                                                                 \
    {                                                                                                                  \
        logCall(#prefix "SetRecordFormat", n(value));                                                                  \
        return 0;                                                                                                      \
    }                                                                                                                  \
    FAKE_EXPORT int prefix##SetShowDialog(int value)                                                                   \
    {                                                                                                                  \
        logCall(#prefix "SetShowDialog", n(value));                                                                    \
        return 0;                                                                                                      \
    }                                                                                                                  \
    FAKE_EXPORT int prefix##Read(int track, char* buffer)                                                              \
    {                                                                                                                  \
        logCall(#prefix "Read", n(track));                                                                             \
        copyText(buffer, cardText, 24);                                                                                \
        return answer(#prefix "Read");                                                                                 \
    }                                                                                                                  \
    FAKE_EXPORT int prefix##Write(int track, const char* data)                                                         \
    {                                                                                                                  \
        logCall(#prefix "Write", n(track) + "," + quoted(data));                                                       \
        cardText = data;                                                                                               \
        return answer(#prefix "Write");                                                                                \
    }                                                                                                                  \
    FAKE_EXPORT int prefix##Close()                                                                                    \
    {                                                                                                                  \
        logCall(#prefix "Close", "");                                                                                  \
        return 0;                                                                                                      \
    }

// The prefix is pasted into the function names and also turned into text for the log, so this line
// yields HCE300_Open, logged and scripted under that very name. Both devices share cardText: a
// card written through one reads back through the other. Only Open, Read and Write can be
// scripted, and Write stores its data even when its scripted answer is a failure.
MAGNETIC_STRIPE(HCE300_)
MAGNETIC_STRIPE(YLE300_)

// YLE4442 (MWIC_32).
FAKE_EXPORT int auto_init(int port, int baud)
{
    logCall("auto_init", n(port) + "," + n(baud));
    // The handle 7 differs from the 9 of rf_init, so the later calls in the log show which
    // device's handle was passed on.
    return answer("auto_init", 7);
}

FAKE_EXPORT int get_status(int handle, int16_t* status)
{
    logCall("get_status", n(handle));
    *status = 1;
    // The status is 1 whatever is scripted; only the return value can be changed.
    return answer("get_status");
}

FAKE_EXPORT int chk_4442(int handle)
{
    logCall("chk_4442", n(handle));
    return answer("chk_4442");
}

FAKE_EXPORT int asc_hex(const char* ascii, unsigned char* hexBytes, int length)
{
    // The length counts the bytes produced, not the digits, so the text must hold twice as many
    // characters.
    logCall("asc_hex", quoted(ascii) + "," + n(length));
    for (int i = 0; i < length; ++i) {
        // The zero in third place stops strtol after two digits. With the text 1aF0 and length 2
        // the pairs are 1a and F0, giving the bytes 0x1A and 0xF0; a pair that holds no
        // hexadecimal digits gives 0.
        char pair[3] = {ascii[2 * i], ascii[2 * i + 1], 0};
        hexBytes[i] = static_cast<unsigned char>(std::strtol(pair, nullptr, 16));
    }
    return 0;
}

FAKE_EXPORT int csc_4442(int handle, int length, unsigned char* code)
{
    // The code is logged as the bytes that arrive, after any conversion by asc_hex. It is compared
    // with nothing: the scripted answer alone decides whether it is accepted.
    logCall("csc_4442", n(handle) + "," + n(length) + "," + hex(code, length));
    return answer("csc_4442");
}

FAKE_EXPORT int srd_4442(int handle, int offset, int length, unsigned char* buffer)
{
    logCall("srd_4442", n(handle) + "," + n(offset) + "," + n(length));
    // The bytes are copied before the answer is looked up, so the buffer is filled even on a
    // scripted failure and only the return value tells the two apart. Offset and length together
    // must stay within the 256 bytes.
    std::memcpy(buffer, memoryCard + offset, static_cast<size_t>(length));
    return answer("srd_4442");
}

FAKE_EXPORT int swr_4442(int handle, int offset, int length, unsigned char* buffer)
{
    // The data appears in hexadecimal: writing the characters 123 at address 32 with handle 7 logs
    // swr_4442(7,32,3,313233);
    logCall("swr_4442", n(handle) + "," + n(offset) + "," + n(length) + "," + hex(buffer, length));
    // The store happens whatever the answer is, so a write scripted to fail still changes what
    // srd_4442 reads next.
    std::memcpy(memoryCard + offset, buffer, static_cast<size_t>(length));
    return answer("swr_4442");
}

FAKE_EXPORT int dv_beep(int handle, int time)
{
    logCall("dv_beep", n(handle) + "," + n(time));
    return 0;
}

FAKE_EXPORT int ic_exit(int handle)
{
    logCall("ic_exit", n(handle));
    return 0;
}

// URF-R330 (mwrf32).
FAKE_EXPORT int rf_init(int port, int baud)
{
    logCall("rf_init", n(port) + "," + n(baud));
    return answer("rf_init", 9);
}

FAKE_EXPORT int rf_get_status(int handle, char* version)
{
    logCall("rf_get_status", n(handle));
    copyText(version, "FAKE-1.0", 9);
    return answer("rf_get_status");
}

FAKE_EXPORT int rf_load_key_hex(int handle, int mode, int sector, const char* key)
{
    logCall("rf_load_key_hex", n(handle) + "," + n(mode) + "," + n(sector) + "," + quoted(key));
    return answer("rf_load_key_hex");
}

FAKE_EXPORT int rf_card(int handle, int mode, uint32_t* serial)
{
    // The serial number is fixed and is set even when the answer is scripted as a failure.
    logCall("rf_card", n(handle) + "," + n(mode));
    *serial = 0x12345678;
    return answer("rf_card");
}

FAKE_EXPORT int rf_authentication(int handle, int mode, int sector)
{
    logCall("rf_authentication", n(handle) + "," + n(mode) + "," + n(sector));
    return answer("rf_authentication");
}

FAKE_EXPORT int rf_read_hex(int handle, int block, char* buffer)
{
    // The block number is only logged. There is one stored block, so data written to one number
    // reads back under every other.
    logCall("rf_read_hex", n(handle) + "," + n(block));
    copyText(buffer, contactlessBlock, 32);
    return answer("rf_read_hex");
}

FAKE_EXPORT int rf_write_hex(int handle, int block, const char* data)
{
    // The data is logged whole, before it is cut to the block's size, so an overlong write shows
    // in the log although the card keeps only its first 32 digits.
    logCall("rf_write_hex", n(handle) + "," + n(block) + "," + quoted(data));
    // The block holds 16 bytes: 32 digits.
    contactlessBlock = std::string(data).substr(0, 32);
    return answer("rf_write_hex");
}

FAKE_EXPORT int rf_beep(int handle, int time)
{
    logCall("rf_beep", n(handle) + "," + n(time));
    return 0;
}

FAKE_EXPORT int rf_exit(int handle)
{
    logCall("rf_exit", n(handle));
    return 0;
}

// DKQ-116D and DKQ-A16D.
FAKE_EXPORT int Syn_FindReader()
{
    logCall("Syn_FindReader", "");
    // The answer is a port number, and the later calls log the port they are given, so the log
    // shows whether the port found here was carried on.
    return answer("Syn_FindReader", 1001);
}

FAKE_EXPORT int Syn_OpenPort(int port)
{
    logCall("Syn_OpenPort", n(port));
    return answer("Syn_OpenPort");
}

#define SYN_SETTER(name)                                                                                               \
    FAKE_EXPORT int name(int value)                                                                                    \
    {                                                                                                                  \
        logCall(#name, n(value));                                                                                      \
        return 0;                                                                                                      \
    }

// Each setter takes any value and returns 0. It changes nothing in the record of Syn_ReadMsg, so
// the log is the only trace of the chosen format.
SYN_SETTER(Syn_SetSexType)
SYN_SETTER(Syn_SetNationType)
SYN_SETTER(Syn_SetBornType)
SYN_SETTER(Syn_SetUserLifeBType)

FAKE_EXPORT int Syn_SetUserLifeEType(int type, int withSeparator)
{
    logCall("Syn_SetUserLifeEType", n(type) + "," + n(withSeparator));
    return 0;
}

FAKE_EXPORT int Syn_SetMaxRFByte(int port, int bytes, int ifOpen)
{
    logCall("Syn_SetMaxRFByte", n(port) + "," + n(bytes) + "," + n(ifOpen));
    return 0;
}

FAKE_EXPORT int Syn_StartFindIDCard(int port, unsigned char*, int ifOpen)
{
    // The unnamed buffer is neither filled nor logged; the same holds for Syn_SelectIDCard.
    logCall("Syn_StartFindIDCard", n(port) + "," + n(ifOpen));
    return 0;
}

FAKE_EXPORT int Syn_SelectIDCard(int port, unsigned char*, int ifOpen)
{
    logCall("Syn_SelectIDCard", n(port) + "," + n(ifOpen));
    return 0;
}

FAKE_EXPORT int Syn_ReadMsg(int port, int ifOpen, unsigned char* record)
{
    logCall("Syn_ReadMsg", n(port) + "," + n(ifOpen));
    // The name comes first in the record; the identity number lies at 148 in its 38-byte field.
    std::memset(record, 0, 559);
    // The caller's record must hold at least 559 bytes. They were all zeroed first, so the name is
    // followed by zeros and not by remains of an earlier read.
    copyText(reinterpret_cast<char*>(record), "ZHANG", 32);
    copyText(reinterpret_cast<char*>(record) + 148, cardText, 38);
    return answer("Syn_ReadMsg");
}

FAKE_EXPORT int Syn_SendSound(int command)
{
    logCall("Syn_SendSound", n(command));
    return 0;
}

FAKE_EXPORT int Syn_ClosePort(int port)
{
    logCall("Syn_ClosePort", n(port));
    return 0;
}

// JBC2900 (card clock).
FAKE_EXPORT int Open_ComX(const char* port, int baud)
{
    // The port is a text for this device, unlike the numbers of the others, and so stands in
    // quotation marks in the log.
    logCall("Open_ComX", quoted(port) + "," + n(baud));
    return answer("Open_ComX");
}

FAKE_EXPORT int SearchAR(int device)
{
    logCall("SearchAR", n(device));
    // Zero means found. A search that tries the numbers in turn gets 1 from every device but the
    // chosen one.
    return device == clockDevice ? 0 : 1;
}

FAKE_EXPORT int StorageMode(int device, int mode)
{
    logCall("StorageMode", n(device) + "," + n(mode));
    return 0;
}

FAKE_EXPORT int ReadRamOne(int device, char* record)
{
    logCall("ReadRamOne", n(device));
    // The record is the card text itself, cut at 251 bytes, and every call gives the same one
    // again.
    copyText(record, cardText, 251);
    return answer("ReadRamOne");
}

FAKE_EXPORT int ClearRam(int device)
{
    logCall("ClearRam", n(device));
    // Clearing is only logged. cardText stays, so a following ReadRamOne still returns the record.
    return answer("ClearRam");
}

FAKE_EXPORT int SetMode(int device, int mode)
{
    logCall("SetMode", n(device) + "," + n(mode));
    return 0;
}

FAKE_EXPORT int WriteCardIDRegister(int device, const char* card, const char* member, const char* registerText,
                                    const char* kind, int count)
{
    // The arguments are logged in the order of the parameters. Nothing is stored, so a
    // registration can be checked in the log but not read back.
    logCall("WriteCardIDRegister", n(device) + "," + quoted(card) + "," + quoted(member) + "," + quoted(registerText) +
                                       "," + quoted(kind) + "," + n(count));
    return answer("WriteCardIDRegister");
}

FAKE_EXPORT int Close_ComX()
{
    logCall("Close_ComX", "");
    return 0;
}
