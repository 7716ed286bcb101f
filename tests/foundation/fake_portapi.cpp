// A stand-in for the USB port library: it keeps a log of the calls it receives, with the bytes sent, and
// answers the connection question as the test set it. The test reads the log through the same library.

#include <string>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string callLog;
bool printerConnected = true;

const char hexDigits[] = "0123456789ABCDEF";

} // namespace

FAKE_EXPORT int GetUSBPort()
{
    callLog += "GetUSBPort;";
    return 1;
}

FAKE_EXPORT bool IsConnect(const char* port)
{
    callLog += std::string("IsConnect(") + port + ");";
    return printerConnected;
}

FAKE_EXPORT int SendData(const char* port, const char* data, int length)
{
    callLog += std::string("SendData(") + port + ",";
    for (int i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        if (i > 0)
            callLog += ' ';
        callLog += hexDigits[byte >> 4];
        callLog += hexDigits[byte & 0x0F];
    }
    callLog += ");";
    return length;
}

/// Clears the log and sets whether the printer answers.
FAKE_EXPORT void FakePortApiReset(bool connected)
{
    callLog.clear();
    printerConnected = connected;
}

FAKE_EXPORT const char* FakePortApiLog()
{
    return callLog.c_str();
}
