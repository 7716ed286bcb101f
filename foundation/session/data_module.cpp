/*
 * Holds the session's database connections and fills the operator context that the rest of the
 * program reads. LoadSystemOptions takes the local settings from the ini file first, then the
 * shared ones from the database, and ends with applyOperatorOptions for what depends on the
 * operator. One module is registered through setDataModule and reached through dm(). The main
 * connection may be absent: accountSet then throws, while the loading and logging methods skip
 * their database work.
 */
#include "foundation/session/data_module.h"

#include "foundation/core/clock.h"
#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/prompter.h"
#include "foundation/db/db_error.h"
#include "foundation/rules/rights.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>

namespace foundation {
namespace {

Q_LOGGING_CATEGORY(lcOptions, "korrin.options")

DataModule* installed = nullptr;

bool flag(const QVariant& value)
{
    return storedFlag(value);
}

} // namespace

bool storedFlag(const QVariant& value)
{
    // Case and surrounding blanks are ignored, so " y " is true. A null value becomes an empty
    // text and counts as false, as does a number such as 2.
    const QString text = value.toString().trimmed().toUpper();
    return text == u"T" || text == u"1" || text == u"TRUE" || text == u"Y";
}

DataModule::DataModule()
{
    // Kept in a replaceable function object. The program is started detached, with the program
    // folder as its working directory, so it goes on running after this process ends.
    startProgram = [](const QString& program) {
        return QProcess::startDetached(ProgramFolder::filePath(program), {}, ProgramFolder::path());
    };
}

DataModule::~DataModule()
{
    // Destroying a module that is not the registered one must leave the registration alone.
    if (installed == this)
        installed = nullptr;
}

DataModule& dm()
{
    // setDataModule must have been called with a live module before this; the assertion checks it
    // just in builds that have assertions enabled.
    Q_ASSERT(installed);
    return *installed;
}

void setDataModule(DataModule* module)
{
    // Stores the bare pointer without taking ownership, so the caller keeps the module alive while
    // it is registered.
    installed = module;
}

void DataModule::setMainConnection(std::unique_ptr<Database> db)
{
    // The previous connection is destroyed here, so references obtained earlier from accountSet()
    // must not be used afterwards.
    m_main = std::move(db);
}

Database& DataModule::accountSet()
{
    if (!m_main)
        throw DbError(QStringLiteral("没有打开的帐套！"));
    return *m_main;
}

void DataModule::setZtConnection(std::unique_ptr<Database> db)
{
    m_zt = std::move(db);
}

QString DataModule::applicationTitle() const
{
    return m_brand.productTitle + QLatin1Char('[') + m_brand.editionWord + QLatin1Char(']');
}

void DataModule::LoadSystemOptions()
{
    OperatorContext& c = m_context;
    IniFile& ini = defaultIni();
    const QString pub = QStringLiteral("Public");
    auto text = [&](const char* key, const QString& fallback = {}) {
        return ini.readString(pub, QString::fromLatin1(key), fallback);
    };
    c.imeName = text("SRF");
    c.defaultSettlement = text("JSFS");
    c.pictureStorage = ini.readInt(pub, QStringLiteral("FS"), 0);
    c.drawerOutput = text("QXFS");
    c.drawerBaudRate = text("QXBTL", QStringLiteral("9600"));
    c.drawerCommand = text("QXSTR");
    c.displayModel = text("GXType");
    // The entry that stands for "no customer display" is stored as an empty model.
    if (c.displayModel == u"无顾显")
        c.displayModel.clear();
    c.displayPort = text("GXPort");
    c.cardModel = text("CardType");
    c.cardPort = text("CardPort");
    c.amountDecimals = ini.readInt(pub, QStringLiteral("JD"), 2);
    c.separatorL = text("SeparatorL");
    // The default is applied to the text itself, so a key that is present but blank also ends up
    // with a bracket.
    if (c.separatorL.isEmpty())
        c.separatorL = QStringLiteral("[");
    c.separatorR = text("SeparatorR");
    if (c.separatorR.isEmpty())
        c.separatorR = QStringLiteral("]");
    c.beepBeforePickLists = ini.readBool(pub, QStringLiteral("Allow_Beep"), false);

    Database* db = m_main.get();
    // Without an account set the ini values are all there is; the operator's options are not
    // applied on this path.
    if (!db)
        return;
    try {
        QSqlQuery q = db->exec(QStringLiteral("select * from GG_XTBL"));
        if (!q.next()) {
            qCWarning(lcOptions) << "the settings row GG_XTBL is missing; only the settings file was read";
            return;
        }
        const QSqlRecord r = q.record();
        auto value = [&r](const char* column) { return r.value(QString::fromLatin1(column)); };
        c.companyName = value("DWMC").toString();
        c.companyShortName = value("DWJC").toString();
        c.companyAddress = value("DZ").toString();
        c.companyPhone = value("DH").toString();

        // An account set written by a newer program must not be worked on with this one.
        const QString recorded = value("SoftVersion").toString();
        if (recorded.contains(QStringLiteral("Ver")) && kVersionText < recorded) {
            prompter().message(QStringLiteral("升级提示"),
                               QStringLiteral("当前软件版本过低！\n为了保证数据的一致性，请您升级到最新版本。"),
                               MessageIcon::Warning);
            // startProgram may be empty; the run is still marked as ended. Returning here leaves
            // the remaining settings and the operator's options unread.
            if (startProgram)
                startProgram(QStringLiteral("Upfetch"));
            endOfRun = 1;
            return;
        }

        c.defaultSupplier = value("DEFAULT_GHS").toString();
        c.allowNegativeStock = flag(value("ALLOW_FKC"));
        c.limitToLastSupplier = flag(value("LIMIT_GHS"));
        c.confirmBelowCost = flag(value("TS_Auto"));
        c.derivePricesOnReceipt = flag(value("JG_Auto"));
        c.transfersNeedConfirmation = flag(value("QR_DBD"));
        c.purchasePriceColumn = value("JJ_GZFS").toString().trimmed();
        // A blank column name is replaced by DJ, so the context does not hold an empty field name
        // after loading; the sales price below is treated alike.
        if (c.purchasePriceColumn.isEmpty())
            c.purchasePriceColumn = QStringLiteral("DJ");
        c.salesPriceColumn = value("SJ_GZFS").toString().trimmed();
        if (c.salesPriceColumn.isEmpty())
            c.salesPriceColumn = QStringLiteral("DJ");
        c.defaultTaxRate = value("RT").toDouble();
        c.amountPerPoint = value("JF").toDouble();
        // A null or zero amount becomes 1.
        if (c.amountPerPoint == 0)
            c.amountPerPoint = 1.0;
        const double storeDiscount = value("QCDZ_BL").toDouble();
        // The percentage counts when the flag is on and the value is positive. With the flag on,
        // 85 gives 85 and 0 gives 100; with the flag off the result is 100, which means no
        // reduction.
        c.storeDiscount = flag(value("QCDZ_QY")) && storeDiscount > 0 ? storeDiscount : 100;
        c.forcePage = flag(value("ForcePage"));
        for (int i = 0; i < 9; ++i)
            c.pageSizes[static_cast<size_t>(i)] = r.value(QStringLiteral("PageSize%1").arg(i + 1)).toInt();

        // An empty slogan brings in the default text together with its font, size and colour,
        // overwriting those three columns. Once a slogan is stored, this step leaves the row
        // alone.
        if (value("Adv_Word").toString().isEmpty())
            db->exec(QStringLiteral("update GG_XTBL set Adv_Word=:w, Adv_FontName=:f, Adv_FontSize=:s, "
                                    "Adv_FontColor=:c"),
                     {{"w", QStringLiteral("质量第一.信誉至上.用心服务.顾客满意!")},
                      {"f", QStringLiteral("华文新魏")},
                      {"s", 18},
                      {"c", QStringLiteral("clGreen")}});

        // The column is looked up first because a row may lack it; the four fields then keep their
        // former values instead of being reset to false and 0.
        if (r.indexOf(QStringLiteral("QYBJ")) >= 0) {
            c.accountSetEnabled = flag(value("QYBJ"));
            c.accountingYear = value("QYND").toInt();
            c.enablingMonth = value("QYYF").toInt();
            c.currentMonth = value("DQYF").toInt();
        }

        QSqlQuery sx = db->exec(QStringLiteral("select * from GG_SX"));
        if (sx.next())
            for (int i = 0; i < 4; ++i)
                c.attributeCaptions[static_cast<size_t>(i)] =
                    sx.record().value(QStringLiteral("SX0%1").arg(i + 1)).toString();

        // FW is searched as a list with a comma on both sides of each name. The pattern "%,SL,%"
        // finds ",SL,DJ," but not ",SLX,", so a name is not matched inside a longer one.
        auto decimals = [&](const char* field) {
            return db
                ->scalar(QStringLiteral("select XSW from GG_TB_XS where FW like :fw"),
                         {{"fw", QStringLiteral("%,%1,%").arg(QLatin1String(field))}})
                .toInt();
        };
        c.quantityDecimals = decimals("SL");
        c.priceDecimals = decimals("DJ");
        c.pointsDecimals = decimals("BCJF");
    } catch (const DbError& e) {
        // Options assigned before the error stay, later ones keep their earlier values, and the
        // operator's options are still applied below.
        qCWarning(lcOptions) << "loading the options stopped:" << e.message();
    }
    applyOperatorOptions();
}

void DataModule::reloadEnabledFlag()
{
    Database* db = mainConnection();
    if (!db)
        return;
    try {
        // The assignment happens after the query has succeeded, so an error leaves the previous
        // flag in place.
        m_context.accountSetEnabled = storedFlag(db->scalar(QStringLiteral("select QYBJ from GG_XTBL")));
    } catch (const DbError& e) {
        qCWarning(lcOptions) << "reading the enabled flag:" << e.message();
    }
}

void DataModule::applyOperatorOptions()
{
    OperatorContext& c = m_context;
    if (Database* db = mainConnection()) {
        try {
            QString customer =
                db->scalar(QStringLiteral("select MRKH from BM_YG where BM=:bm"), {{"bm", c.operatorCode}}).toString();
            // The operator's own customer wins; a missing or blank one falls back to the default
            // of the account set.
            if (customer.trimmed().isEmpty())
                customer = db->scalar(QStringLiteral("select DEFAULT_KH from GG_XTBL")).toString();
            c.defaultCustomer = customer;
        } catch (const DbError& e) {
            qCWarning(lcOptions) << "reading the default customer:" << e.message();
        }
    }
    // The null owner keeps the check silent, as nobody has asked for anything yet. This depends on
    // the operator's rights, so it must run again after the operator changes.
    c.costHidden = LacksOtherRight(nullptr, QStringLiteral("SEE_CB"));
}

QDateTime DataModule::GetServerDate()
{
    // Needs an open main connection, which is dereferenced without a test. Besides returning the
    // time, the call moves the context's working date to the server's day.
    const QDateTime now = clock().serverNow(*m_main);
    m_context.workingDate = now.date();
    return now;
}

void DataModule::ReadHostIdentity()
{
    m_context.computerName = QHostInfo::localHostName().left(100);
    m_context.computerAddress = QStringLiteral("0.0.0.0");
    const QList<QHostAddress> addresses = QHostInfo::fromName(m_context.computerName).addresses();
    // Each IPv4 address overwrites the one before, so the last in the list is kept; with none, the
    // address stays 0.0.0.0. WriteLog stores both values, so this has to run before the first log
    // entry that should name the computer.
    for (const QHostAddress& a : addresses)
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            m_context.computerAddress = a.toString();
}

void DataModule::WriteLog(const QString& content)
{
    if (!m_main)
        return;
    // The dialect's expression for the current time is SQL and goes into the statement text, as a
    // bound value would be taken as data. The operator, content and computer are bound, so quotes
    // in them do no harm.
    m_main->tryExec(QStringLiteral("insert into GG_LOG(BM,MC,LOGIN_TIME,CONTENT,COMPUTER_NAME,COMPUTER_IP) "
                                   "values(:bm,:mc,%1,:content,:host,:ip)")
                        .arg(m_main->dialect().now()),
                    {{"bm", m_context.operatorCode},
                     {"mc", m_context.operatorName},
                     {"content", content},
                     {"host", m_context.computerName},
                     {"ip", m_context.computerAddress}});
}

void DataModule::SetCommandTimeouts()
{
    // Statements run without a time-out of their own; only connecting has one.
}

void DataModule::CloseDataModule()
{
    // From here on accountSet throws and WriteLog does nothing, until setMainConnection supplies a
    // new connection. The connection held in m_zt is left open.
    m_main.reset();
}

} // namespace foundation
