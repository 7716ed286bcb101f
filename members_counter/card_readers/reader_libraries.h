#pragma once
// The vendor libraries of the seven card-reader models. Each binding loads its library by the file
// name its setting gives, once for the run (again only when the setting names another file), and
// looks its entries up by name; a library that does not load, or lacks an entry, fails the binding.

#include <QString>

#include <cstdint>

namespace members_counter {

/// The reader models of `CardType`; `None` for an empty or unknown value.
enum class CardReaderModel { None, HCE300, YLE300, YLE4442, URF_R330, DKQ_116D, DKQ_A16D, JBC2900 };

/// The model a `CardType` value names: "HCE300", "YLE300", "YLE4442", "URF-R330", "DKQ-116D",
/// "DKQ-A16D" or "JBC2900"; anything else is `None`.
CardReaderModel cardReaderModel(const QString& cardType);

/// The library file the vendor names for the model ("HCE300_Api.dll"), as the open's refusal names it.
QString vendorLibraryName(CardReaderModel model);

/// The file the model's library is loaded from: the key of the model's `CardType` name in section
/// `Devices` of Default.ini, by default the shared-library form of the vendor's file in the program
/// folder ("libHCE300_Api.so", "DKQ-116D/libSyn_IDCardRead.so"). A relative value is taken from the
/// program folder.
QString readerLibraryPath(CardReaderModel model);

// The entries as the vendors declare them: handles, ports, modes, offsets and lengths are 32-bit
// integers, texts zero-terminated byte strings.

/// HCE300 and YLE300 (magnetic stripe): the same entries under the model's prefix.
struct MagneticStripeApi
{
    int (*open)(int port) = nullptr;
    int (*setTrack2Density)(int density) = nullptr;
    int (*setRecordFormat)(int format) = nullptr;
    int (*setShowDialog)(int show) = nullptr;
    int (*read)(int track, char* buffer) = nullptr;
    int (*write)(int track, const char* data) = nullptr;
    int (*close)() = nullptr;
};

/// YLE4442 (`MWIC_32`, SLE4442 memory card); only the low 16 bits of each status count.
struct Mwic32Api
{
    int (*autoInit)(int port, int baud) = nullptr;
    int (*getStatus)(int handle, int16_t* status) = nullptr;
    int (*chk4442)(int handle) = nullptr;
    int (*ascHex)(const char* ascii, unsigned char* hex, int length) = nullptr;
    int (*csc4442)(int handle, int length, unsigned char* code) = nullptr;
    int (*srd4442)(int handle, int offset, int length, unsigned char* buffer) = nullptr;
    int (*swr4442)(int handle, int offset, int length, unsigned char* buffer) = nullptr;
    int (*dvBeep)(int handle, int time) = nullptr;
    int (*icExit)(int handle) = nullptr;
};

/// URF-R330 (`mwrf32`, contactless card).
struct Mwrf32Api
{
    int (*rfInit)(int port, int baud) = nullptr;
    int (*rfGetStatus)(int handle, char* version) = nullptr;
    int (*rfLoadKeyHex)(int handle, int mode, int sector, const char* key) = nullptr;
    int (*rfCard)(int handle, int mode, uint32_t* serial) = nullptr;
    int (*rfAuthentication)(int handle, int mode, int sector) = nullptr;
    int (*rfReadHex)(int handle, int block, char* buffer) = nullptr;
    int (*rfWriteHex)(int handle, int block, const char* data) = nullptr;
    int (*rfBeep)(int handle, int time) = nullptr;
    int (*rfExit)(int handle) = nullptr;
};

/// DKQ-116D and DKQ-A16D (identity-card readers); the setters and `findReader` are DKQ-A16D's only.
struct IdentityCardApi
{
    int (*openPort)(int port) = nullptr;
    int (*startFindIDCard)(int port, unsigned char* iin, int ifOpen) = nullptr;
    int (*selectIDCard)(int port, unsigned char* serial, int ifOpen) = nullptr;
    int (*readMsg)(int port, int ifOpen, unsigned char* record) = nullptr;
    int (*sendSound)(int command) = nullptr;
    int (*closePort)(int port) = nullptr;
    int (*findReader)() = nullptr;
    int (*setSexType)(int type) = nullptr;
    int (*setNationType)(int type) = nullptr;
    int (*setBornType)(int type) = nullptr;
    int (*setUserLifeBType)(int type) = nullptr;
    int (*setUserLifeEType)(int type, int withSeparator) = nullptr;
    int (*setMaxRFByte)(int port, int bytes, int ifOpen) = nullptr;
};

/// JBC2900 (card clock).
struct CardClockApi
{
    int (*openComX)(const char* port, int baud) = nullptr;
    int (*searchAR)(int device) = nullptr;
    int (*storageMode)(int device, int mode) = nullptr;
    int (*readRamOne)(int device, char* record) = nullptr;
    int (*clearRam)(int device) = nullptr;
    int (*setMode)(int device, int mode) = nullptr;
    int (*writeCardIDRegister)(int device, const char* card, const char* member, const char* registerText,
                               const char* kind, int count) = nullptr;
    int (*closeComX)() = nullptr;
};

/// The bound entries of a model, or null when its library cannot be bound. HCE300 and YLE300 take
/// `magneticStripeApi`, DKQ-116D and DKQ-A16D `identityCardApi`.
const MagneticStripeApi* magneticStripeApi(CardReaderModel model);
const Mwic32Api* mwic32Api();
const Mwrf32Api* mwrf32Api();
const IdentityCardApi* identityCardApi(CardReaderModel model);
const CardClockApi* cardClockApi();

} // namespace members_counter
