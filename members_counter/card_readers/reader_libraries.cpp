/*
 * Loads a reader model's vendor library on demand and hands out its entries as a struct of
 * function pointers. A table links the configured type text to the model and its file names. Each
 * accessor keeps static bindings, which take the library's path from the settings, load the file
 * and let a resolver look up the entries the model needs. A library is given out complete or not
 * at all: one missing entry unloads it and the accessor returns null. The pointer leads into the
 * binding, whose contents change with the path, so callers fetch it again for each use.
 */
#include "members_counter/card_readers/reader_libraries.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"

#include <QDir>
#include <QLibrary>

#include <array>

namespace members_counter {
namespace {

struct ModelFiles
{
    CardReaderModel model;
    // Serves twice: as the text the operator context has to hold, and as the key of the library's
    // path in section `Devices`.
    const char* cardType;
    // Only a name for messages; the file to load comes from the setting or `libraryFile`.
    const char* vendorFile;
    const char* libraryFile;
};

const std::array<ModelFiles, 7> kModels = {{
    {CardReaderModel::HCE300, "HCE300", "HCE300_Api.dll", "libHCE300_Api.so"},
    {CardReaderModel::YLE300, "YLE300", "YLE300_Api.dll", "libYLE300_Api.so"},
    {CardReaderModel::YLE4442, "YLE4442", "MWIC_32.dll", "libMWIC_32.so"},
    {CardReaderModel::URF_R330, "URF-R330", "mwrf32.dll", "libmwrf32.so"},
    {CardReaderModel::DKQ_116D, "DKQ-116D", "Syn_IDCardRead.dll", "DKQ-116D/libSyn_IDCardRead.so"},
    {CardReaderModel::DKQ_A16D, "DKQ-A16D", "SynIDCardAPI.dll", "DKQ-A16D/libSynIDCardAPI.so"},
    {CardReaderModel::JBC2900, "JBC2900", "JBC2900.dll", "libJBC2900.so"},
}};

const ModelFiles* filesOf(CardReaderModel model)
{
    for (const ModelFiles& files : kModels) {
        if (files.model == model)
            return &files;
    }
    return nullptr;
}

/// One loaded vendor library with its entries. It is loaded again only when its setting names another
/// file, so a library stays loaded for the run.
template <typename Api> class Binding
{
public:
    using Resolver = bool (*)(QLibrary& library, Api& api);

    const Api* bind(CardReaderModel model, Resolver resolve)
    {
        const QString path = readerLibraryPath(model);
        // The path is read at each call, so a changed setting is noticed here. With the same path
        // the entries found earlier are returned as they are.
        if (m_bound && path == m_path)
            return &m_api;
        // The old library goes first. If the new one fails to load, the binding stays empty and
        // the next call tries again.
        unbind();
        m_library.setFileName(path);
        if (!m_library.load())
            return nullptr;
        if (!resolve(m_library, m_api)) {
            // The resolver may have filled some entries before it met the missing one; this clears
            // them too.
            unbind();
            return nullptr;
        }
        m_path = path;
        m_bound = true;
        return &m_api;
    }

private:
    void unbind()
    {
        m_bound = false;
        m_path.clear();
        // Cleared before the unload, as the pointers lead into the library's code.
        m_api = Api{};
        if (m_library.isLoaded())
            m_library.unload();
    }

    QLibrary m_library;
    QString m_path;
    Api m_api;
    bool m_bound = false;
};

/// Looks an entry up by name; false when the library lacks it.
template <typename Function> bool entry(QLibrary& library, Function& function, const QByteArray& name)
{
    // Nothing compares the field's type with the library's real signature, so a mismatch builds
    // and resolves and shows only when the entry is called.
    function = reinterpret_cast<Function>(library.resolve(name.constData()));
    return function != nullptr;
}

// Both libraries name their entries alike after a prefix of their own: "HCE300_" + "Open" gives
// "HCE300_Open". The chain stops at the first missing name.
bool resolveMagneticStripe(QLibrary& library, MagneticStripeApi& api, const QByteArray& prefix)
{
    return entry(library, api.open, prefix + "Open") &&
           entry(library, api.setTrack2Density, prefix + "SetTrack2Density") &&
           entry(library, api.setRecordFormat, prefix + "SetRecordFormat") &&
           entry(library, api.setShowDialog, prefix + "SetShowDialog") && entry(library, api.read, prefix + "Read") &&
           entry(library, api.write, prefix + "Write") && entry(library, api.close, prefix + "Close");
}

// `bind` takes a plain function without a prefix argument, hence a wrapper for each prefix.
bool resolveHce300(QLibrary& library, MagneticStripeApi& api)
{
    return resolveMagneticStripe(library, api, "HCE300_");
}

bool resolveYle300(QLibrary& library, MagneticStripeApi& api)
{
    return resolveMagneticStripe(library, api, "YLE300_");
}

bool resolveMwic32(QLibrary& library, Mwic32Api& api)
{
    return entry(library, api.autoInit, "auto_init") && entry(library, api.getStatus, "get_status") &&
           entry(library, api.chk4442, "chk_4442") && entry(library, api.ascHex, "asc_hex") &&
           entry(library, api.csc4442, "csc_4442") && entry(library, api.srd4442, "srd_4442") &&
           entry(library, api.swr4442, "swr_4442") && entry(library, api.dvBeep, "dv_beep") &&
           entry(library, api.icExit, "ic_exit");
}

bool resolveMwrf32(QLibrary& library, Mwrf32Api& api)
{
    return entry(library, api.rfInit, "rf_init") && entry(library, api.rfGetStatus, "rf_get_status") &&
           entry(library, api.rfLoadKeyHex, "rf_load_key_hex") && entry(library, api.rfCard, "rf_card") &&
           entry(library, api.rfAuthentication, "rf_authentication") && entry(library, api.rfReadHex, "rf_read_hex") &&
           entry(library, api.rfWriteHex, "rf_write_hex") && entry(library, api.rfBeep, "rf_beep") &&
           entry(library, api.rfExit, "rf_exit");
}

// Leaves `findReader` and the format setters unset; the open and the read call them for the A16D
// only.
bool resolveIdentityCard(QLibrary& library, IdentityCardApi& api)
{
    return entry(library, api.openPort, "Syn_OpenPort") && entry(library, api.startFindIDCard, "Syn_StartFindIDCard") &&
           entry(library, api.selectIDCard, "Syn_SelectIDCard") && entry(library, api.readMsg, "Syn_ReadMsg") &&
           entry(library, api.sendSound, "Syn_SendSound") && entry(library, api.closePort, "Syn_ClosePort");
}

bool resolveIdentityCardA16D(QLibrary& library, IdentityCardApi& api)
{
    // The A16D library has no sound entry: the read goes without the sound.
    return entry(library, api.findReader, "Syn_FindReader") && entry(library, api.openPort, "Syn_OpenPort") &&
           entry(library, api.setSexType, "Syn_SetSexType") && entry(library, api.setNationType, "Syn_SetNationType") &&
           entry(library, api.setBornType, "Syn_SetBornType") &&
           entry(library, api.setUserLifeBType, "Syn_SetUserLifeBType") &&
           entry(library, api.setUserLifeEType, "Syn_SetUserLifeEType") &&
           entry(library, api.setMaxRFByte, "Syn_SetMaxRFByte") &&
           entry(library, api.startFindIDCard, "Syn_StartFindIDCard") &&
           entry(library, api.selectIDCard, "Syn_SelectIDCard") && entry(library, api.readMsg, "Syn_ReadMsg") &&
           entry(library, api.closePort, "Syn_ClosePort");
}

bool resolveCardClock(QLibrary& library, CardClockApi& api)
{
    return entry(library, api.openComX, "Open_ComX") && entry(library, api.searchAR, "SearchAR") &&
           entry(library, api.storageMode, "StorageMode") && entry(library, api.readRamOne, "ReadRamOne") &&
           entry(library, api.clearRam, "ClearRam") && entry(library, api.setMode, "SetMode") &&
           entry(library, api.writeCardIDRegister, "WriteCardIDRegister") &&
           entry(library, api.closeComX, "Close_ComX");
}

} // namespace

// The comparison is exact, case and hyphen included: "URF-R330" is found, while "urf-r330" gives
// None, which the front treats as no reader.
CardReaderModel cardReaderModel(const QString& cardType)
{
    for (const ModelFiles& files : kModels) {
        if (cardType == QLatin1String(files.cardType))
            return files.model;
    }
    return CardReaderModel::None;
}

QString vendorLibraryName(CardReaderModel model)
{
    const ModelFiles* files = filesOf(model);
    return files ? QString::fromLatin1(files->vendorFile) : QString();
}

QString readerLibraryPath(CardReaderModel model)
{
    const ModelFiles* files = filesOf(model);
    if (!files)
        return {};
    const QString path = foundation::defaultIni().readString(
        QStringLiteral("Devices"), QString::fromLatin1(files->cardType), QString::fromLatin1(files->libraryFile));
    // A relative path counts from the program folder, so the DKQ-116D's default lies in a
    // subfolder there.
    return QDir::isAbsolutePath(path) ? path : foundation::ProgramFolder::filePath(path);
}

const MagneticStripeApi* magneticStripeApi(CardReaderModel model)
{
    // One binding for each model: with a shared one, a change of model would unload one library to
    // load the other.
    static Binding<MagneticStripeApi> hce300;
    static Binding<MagneticStripeApi> yle300;
    if (model == CardReaderModel::HCE300)
        return hce300.bind(model, resolveHce300);
    if (model == CardReaderModel::YLE300)
        return yle300.bind(model, resolveYle300);
    return nullptr;
}

const Mwic32Api* mwic32Api()
{
    static Binding<Mwic32Api> binding;
    return binding.bind(CardReaderModel::YLE4442, resolveMwic32);
}

const Mwrf32Api* mwrf32Api()
{
    static Binding<Mwrf32Api> binding;
    return binding.bind(CardReaderModel::URF_R330, resolveMwrf32);
}

const IdentityCardApi* identityCardApi(CardReaderModel model)
{
    static Binding<IdentityCardApi> dkq116d;
    static Binding<IdentityCardApi> dkqA16d;
    if (model == CardReaderModel::DKQ_116D)
        return dkq116d.bind(model, resolveIdentityCard);
    if (model == CardReaderModel::DKQ_A16D)
        return dkqA16d.bind(model, resolveIdentityCardA16D);
    return nullptr;
}

const CardClockApi* cardClockApi()
{
    static Binding<CardClockApi> binding;
    // The first call loads the library; later calls with the same path only return the pointer.
    return binding.bind(CardReaderModel::JBC2900, resolveCardClock);
}

} // namespace members_counter
