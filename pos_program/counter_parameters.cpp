/*
 * Moves the counter settings of one computer between the operator context, Default.ini and a
 * CounterParameters value, and supplies the lists offered for editing them. Loading has two
 * sources: the device texts and the default settlement come from the context, the five switches
 * straight from the ini. Saving writes all of them to the ini and leaves the context alone, so the
 * context shows saved values only after it is loaded again. The port and model lists are fixed in
 * the code, while the settlement methods come from the database.
 */
#include "pos_program/counter_parameters.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/db/database.h"
#include "foundation/db/db_error.h"
#include "foundation/db/dialect.h"
#include "foundation/session/operator_context.h"

namespace pos_program {
namespace {

const QString kPublic = QStringLiteral("Public");
const QString kPos = QStringLiteral("POS");

// Numbers start at 1: prefix "COM" with count 3 gives COM1, COM2, COM3, and count 0 gives an empty
// list.
QStringList numberedPorts(const QString& prefix, int count)
{
    QStringList ports;
    for (int i = 1; i <= count; ++i)
        ports << prefix + QString::number(i);
    return ports;
}

} // namespace

CounterParameters loadCounterParameters(const foundation::OperatorContext& context)
{
    CounterParameters p;
    p.inputMethod = context.imeName;
    p.settlement = context.defaultSettlement;
    p.drawerOutput = context.drawerOutput;
    p.drawerCommand = context.drawerCommand;
    p.drawerBaudRate = context.drawerBaudRate;
    p.displayModel = context.displayModel;
    p.displayPort = context.displayPort;
    p.cardModel = context.cardModel;
    p.cardPort = context.cardPort;
    const foundation::IniFile& ini = foundation::defaultIni();
    // The last argument is the value for a missing key. These defaults repeat the initialisers in
    // CounterParameters, so change both together.
    p.autoNumber = ini.readBool(kPos, QStringLiteral("DH"), true);
    p.autoDrawer = ini.readBool(kPos, QStringLiteral("QX"), false);
    p.autoReceipt = ini.readBool(kPos, QStringLiteral("DY"), false);
    p.addUpSameProduct = ini.readBool(kPos, QStringLiteral("LJ"), false);
    p.salespersonRequired = ini.readBool(kPos, QStringLiteral("BX"), false);
    return p;
}

bool saveCounterParameters(const CounterParameters& p)
{
    foundation::IniFile& ini = foundation::defaultIni();
    // Pairs each key with a pointer to its field, so one loop writes all the texts. A further text
    // setting needs a row here as well as a line in loadCounterParameters.
    const std::pair<const char*, const QString*> texts[] = {
        {"SRF", &p.inputMethod},      {"QXFS", &p.drawerOutput},   {"QXSTR", &p.drawerCommand},
        {"QXBTL", &p.drawerBaudRate}, {"GXType", &p.displayModel}, {"GXPort", &p.displayPort},
        {"CardType", &p.cardModel},   {"CardPort", &p.cardPort},   {"JSFS", &p.settlement},
    };
    for (const auto& [key, value] : texts)
        ini.writeString(kPublic, QString::fromLatin1(key), *value);
    ini.writeBool(kPos, QStringLiteral("DH"), p.autoNumber);
    ini.writeBool(kPos, QStringLiteral("QX"), p.autoDrawer);
    ini.writeBool(kPos, QStringLiteral("DY"), p.autoReceipt);
    ini.writeBool(kPos, QStringLiteral("LJ"), p.addUpSameProduct);
    ini.writeBool(kPos, QStringLiteral("BX"), p.salespersonRequired);
    // The write calls above return nothing that is checked; failure reaches the caller through
    // this result alone.
    return ini.save();
}

void useDrawerValues(foundation::OperatorContext& context, const QString& output, const QString& command,
                     const QString& baudRate)
{
    context.drawerOutput = output;
    context.drawerCommand = command;
    context.drawerBaudRate = baudRate;
}

const QStringList& drawerOutputs()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. The order is the order in the box: three LPT, six COM, three USB and two words, 14
    // entries in all.
    static const QStringList outputs =
        numberedPorts(QStringLiteral("LPT"), 3) + numberedPorts(QStringLiteral("COM"), 6) +
        numberedPorts(QStringLiteral("USB"), 3) + QStringList{QStringLiteral("指令"), QStringLiteral("驱动")};
    return outputs;
}

const QStringList& drawerBaudRates()
{
    static const QStringList rates = {QStringLiteral("1800"), QStringLiteral("4800"), QStringLiteral("9600"),
                                      QStringLiteral("19200")};
    return rates;
}

const QStringList& drawerCommandPresets()
{
    // The two-digit label and the colon are part of the text. Nothing here strips them, so a
    // picked preset is shown and saved whole, such as "01:chr(27)+'p'+chr(7)".
    static const QStringList presets = {
        QStringLiteral("01:chr(27)+'p'+chr(7)"),
        QStringLiteral("02:Chr(27)+'p'+Chr(0)+Chr(17)+Chr(8)"),
        QStringLiteral("03:Chr(27)+'p'+Chr(0)+Chr(5)+Chr(255)"),
        QStringLiteral("04:Chr(27)+'p'+Chr(0)+Chr(50)+Chr(200)"),
        QStringLiteral("05:Chr(27)+'p'+Chr(0)+Chr(60)+Chr(255)"),
        QStringLiteral("06:Chr(27)+'p'+Chr(0)+Chr(60)+Chr(240)"),
        QStringLiteral("07:Chr(27)+'p'+Chr(0)+Chr(100)+Chr(150)"),
    };
    return presets;
}

const QStringList& displayModels()
{
    static const QStringList models = {QStringLiteral("HK-VC110"), QStringLiteral("VT-LED8CV"),
                                       QStringLiteral("DIY PD-LED8"), QStringLiteral("LANPOS IC-851")};
    return models;
}

const QStringList& displayPorts()
{
    static const QStringList ports = numberedPorts(QStringLiteral("COM"), 8);
    return ports;
}

const QStringList& cardReaderModels()
{
    static const QStringList models = {
        QStringLiteral("HCE300"),   QStringLiteral("YLE300"),   QStringLiteral("YLE4442"), QStringLiteral("JBC2900"),
        QStringLiteral("DKQ-116D"), QStringLiteral("DKQ-A16D"), QStringLiteral("URF-R330")};
    return models;
}

const QStringList& cardReaderPorts()
{
    static const QStringList ports = numberedPorts(QStringLiteral("COM"), 8) + QStringList{QStringLiteral("USB")};
    return ports;
}

QStringList inputMethodChoices(const QString& stored)
{
    // The empty entry comes first, and an empty stored value is not added again: "A" gives two
    // entries, an empty text gives one.
    QStringList choices{QString()};
    if (!stored.isEmpty())
        choices << stored;
    return choices;
}

foundation::Result<QList<SettlementMethod>> enabledSettlementMethods(foundation::Database& db)
{
    try {
        // The dialect's ordering text must directly follow the sort column, because it belongs to
        // that order by term. The loop below reads by position, so BM has to stay column 0 and MC
        // column 1.
        QSqlQuery q = db.exec(QStringLiteral("select BM, MC from BM_JSFS where QY_FLAG='T' order by BM") +
                              db.dialect().textOrder());
        QList<SettlementMethod> methods;
        while (q.next())
            methods.append({q.value(0).toString(), q.value(1).toString()});
        return methods;
    } catch (const foundation::DbError& error) {
        // A database error becomes a failed Result, so callers test the result instead of catching
        // DbError. No enabled method is not an error: it gives a successful, empty list.
        return foundation::Result<QList<SettlementMethod>>::fail(error.message());
    }
}

} // namespace pos_program
