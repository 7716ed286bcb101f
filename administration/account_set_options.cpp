/*
 * Loads the option tables of the open account set together with the values of the settings file,
 * lets the window change them in memory, and writes them back in `save`. `FormCreate` must succeed
 * first: it fills the data sets, ties them to a catalogue this object owns, and guarantees the one
 * settings row the other methods use as row 0. The setters only touch the data sets and `file`.
 * `regenerateFields` is different: it works directly on the database, remaking the columns of the
 * user-defined fields in the tables of `userFieldTables` and their catalogue rows in one
 * transaction, after `checkFields` has accepted every field.
 */
#include "administration/account_set_options.h"

#include "administration/record_file.h"
#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/prompter.h"
#include "foundation/db/db_error.h"
#include "foundation/db/report_failure.h"
#include "foundation/db/schema_statements.h"
#include "foundation/devices/cash_drawer.h"
#include "foundation/pickers/account_picker.h"
#include "foundation/pickers/pickers.h"
#include "foundation/session/data_module.h"

#include <QSet>
#include <QSqlQuery>

#include <optional>

namespace administration {
namespace {

using foundation::DataSet;

const QString kCaption = QStringLiteral("提示：");
const QString kNotice = QStringLiteral("提示");
// These two are the type words as stored in `LX` of `GG_ZD` and are compared literally. The
// catalogue rows written by `regenerateFields` use `varchar` and `numeric` instead.
const QString kText = QStringLiteral("字符型");
const QString kNumber = QStringLiteral("数值型");
// The temporary column that holds a column's values while it is made again. `checkFields` refuses
// it as a field name, since the two would collide.
const QString kScratch = QStringLiteral("zd_temp");

QString partnerField(DefaultPartner which)
{
    return which == DefaultPartner::Supplier ? QStringLiteral("DEFAULT_GHS") : QStringLiteral("DEFAULT_KH");
}

// Goes through the text, so that null, an empty value or `2.5` gives nullopt instead of a silent 0
// or a rounded number; ` 12 ` gives 12.
std::optional<int> wholeNumber(const QVariant& value)
{
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

/// A user field as the grid shows it, checked and ready for the statements.
struct UserField
{
    QString name;
    bool number = false;
    int width = 0;
    int decimals = 0;
    QString caption;
};

// A missing or unreadable width becomes 0, which `checkFields` refuses because widths start at 1.
// Decimals that cannot be read become 0 as well, which is a valid count. Any `LX` other than the
// number word leaves `number` false, so the type word itself has to be checked separately.
UserField userField(const DataSet& fields, int row)
{
    UserField f;
    f.name = fields.value(row, QStringLiteral("MC")).toString().trimmed();
    f.number = fields.value(row, QStringLiteral("LX")).toString() == kNumber;
    f.width = wholeNumber(fields.value(row, QStringLiteral("KD"))).value_or(0);
    f.decimals = wholeNumber(fields.value(row, QStringLiteral("XSW"))).value_or(0);
    f.caption = fields.value(row, QStringLiteral("SM")).toString();
    return f;
}

/// The columns the program itself gives the four tables: those of its catalogue, less the line
/// columns it ships for the user fields (the names of its initial `GG_ZD` rows). A user field must
/// never take one of them: making its column drops and adds the column again.
foundation::Result<QHash<QString, QSet<QString>>> ownColumns()
{
    const auto catalogue =
        foundation::Catalogue::fromTsvFolder(foundation::ProgramFolder::filePath(QStringLiteral("catalogue")));
    if (!catalogue)
        return foundation::Failure{catalogue.message(), {}};
    QSet<QString> shipped;
    // If this file cannot be read, nothing counts as shipped and every catalogue column stays
    // protected: the check gets stricter, not looser.
    const auto initial = readRecordFile(foundation::ProgramFolder::filePath(QStringLiteral("ShareDATA/GG_ZD.dat")));
    if (initial) {
        // The `MC` column is found by its name, not its position. At -1 there is none, and no name
        // is taken from the rows.
        int name = -1;
        for (int i = 0; i < initial->columns.size(); ++i)
            if (initial->columns.at(i).name.compare(u"MC", Qt::CaseInsensitive) == 0)
                name = i;
        for (const QVariantList& row : initial->rows)
            if (name >= 0)
                shipped.insert(row.value(name).toString().toUpper());
    }
    // Names are kept in upper case, and `checkFields` looks them up the same way. A table the
    // catalogue does not know gets an empty set.
    QHash<QString, QSet<QString>> own;
    for (const QString& table : userFieldTables()) {
        QSet<QString>& columns = own[table];
        if (const foundation::CatalogueTable* t = catalogue->table(table))
            for (const foundation::CatalogueColumn& column : t->columns)
                if (!shipped.contains(column.name.toUpper()))
                    columns.insert(column.name.toUpper());
    }
    return own;
}

/// Throws DbError for the first value of the column that the field's new type cannot hold.
void checkHeldValues(foundation::Database& db, const QString& table, const UserField& f)
{
    // Describes the column as it is going to be, so that the old values are measured by the
    // catalogue's own check. The caption is there for the messages and falls back to the field
    // name.
    foundation::CatalogueColumn target;
    target.tableName = table;
    target.name = f.name;
    target.type = f.number ? QStringLiteral("numeric") : QStringLiteral("varchar");
    target.width = f.width;
    target.decimals = f.decimals;
    target.comment = f.caption.isEmpty() ? f.name : f.caption;
    const QString column = db.dialect().identifier(f.name);
    // Each different value is tested once however many rows hold it; nulls fit any type and are
    // left out.
    QSqlQuery held =
        db.exec(QStringLiteral("select distinct ") + column + QStringLiteral(" from ") +
                db.dialect().identifier(table) + QStringLiteral(" where ") + column + QStringLiteral(" is not null"));
    while (held.next()) {
        const QString text = held.value(0).toString().trimmed();
        // Blank text is no obstacle for a number field, because `regenerateFields` turns it into
        // null when it copies the values back.
        if (text.isEmpty())
            continue;
        QVariant value = text;
        // The text must read as a number before its size can be checked: if a text column holding
        // `12.5` and `abc` is to become numeric, `abc` stops the change with a message naming the
        // table, field and value.
        if (f.number) {
            bool ok = false;
            value = text.toDouble(&ok);
            if (!ok)
                throw foundation::DbError(
                    QStringLiteral("[%1]中[%2]的值[%3]不是数值！").arg(table, target.comment, text));
        }
        if (const auto fits = foundation::Catalogue::checkColumnValue(target, value); !fits)
            throw foundation::DbError(QStringLiteral("[%1]中").arg(table) + fits.message());
    }
}

} // namespace

// `ownColumns`, `checkFields` and `regenerateFields` all go by this list, so a table added here
// gets its own columns protected and the user fields created alike.
const QStringList& userFieldTables()
{
    static const QStringList tables{QStringLiteral("RKD_MX"), QStringLiteral("XDD_MX"), QStringLiteral("XSD_MX"),
                                    QStringLiteral("KC_KCDTB")};
    return tables;
}

AccountSetOptions::AccountSetOptions(foundation::Prompter& prompter, foundation::Pickers& pickers)
    : m_prompter(prompter), m_pickers(pickers)
{
}

AccountSetOptions::~AccountSetOptions() = default;

// Reads everything the window shows. The tables come first, and if one of them cannot be read the
// method returns before `file` is filled.
bool AccountSetOptions::FormCreate()
{
    const bool opened =
        foundation::reportFailure(kCaption, [this] {
            foundation::Database& db = foundation::dm().accountSet();
            // Built aside first: if this throws, the data sets still point at the catalogue they
            // had.
            auto catalogue = std::make_unique<foundation::Catalogue>(
                foundation::Catalogue::fromDatabase(db, QStringLiteral("GG_TB_ZB"), QStringLiteral("GG_TB_MX")));
            // Each entry ties a data set to its table, its query and the key column by which
            // changed rows are found when they are written back.
            const struct
            {
                DataSet& rows;
                const char* table;
                const char* sql;
                const char* key;
            } edited[] = {
                {m_settings, "GG_XTBL", "select * from GG_XTBL", "ID"},
                {m_decimals, "GG_TB_XS", "select * from GG_TB_XS order by XH", "XH"},
                {m_fields, "GG_ZD", "select * from GG_ZD order by XH", "MC"},
                {m_attributes, "GG_SX", "select * from GG_SX", "ID"},
                {m_roles, "GG_KM", "select * from GG_KM order by ID", "ID"},
            };
            // The data sets hold plain pointers to the catalogue. On a second call the assignment
            // below destroys the old one, so every data set has to let go of it before that.
            for (const auto& e : edited)
                e.rows.setCatalogue(nullptr);
            m_catalogue = std::move(catalogue);
            for (const auto& e : edited) {
                // Widths and decimals are checked against the catalogue before writing.
                e.rows.setCatalogue(m_catalogue.get());
                e.rows.open(db, QString::fromLatin1(e.sql));
                e.rows.setUpdateTable(QString::fromLatin1(e.table), {QString::fromLatin1(e.key)});
            }
            // Row 0 of this table is read and written elsewhere without a check, so an empty table
            // counts as a failed opening.
            if (m_settings.rowCount() == 0)
                throw foundation::DbError(QStringLiteral("系统参数表[GG_XTBL]没有数据！"));
            // Only settlement methods with the flag set are offered. The dialect adds its own text
            // ordering, which can differ between the two engines.
            m_settlements.open(
                db, QStringLiteral("select * from BM_JSFS where QY_FLAG=:flag order by BM") + db.dialect().textOrder(),
                {{"flag", QStringLiteral("T")}});
            m_priceRules.open(db, QStringLiteral("select * from GG_JGGZFS order by XH"));
        }).ok();
    if (!opened)
        return false;

    const foundation::IniFile& ini = foundation::defaultIni();
    const QString pub = QStringLiteral("Public");
    const QString pos = QStringLiteral("POS");
    const foundation::OperatorContext& c = foundation::dm().context();
    // The values come from two places: some straight from the settings file, the others from the
    // operator context the session already holds. `save` writes both kinds to the settings file.
    file.commissionMethod = ini.readInt(pub, QStringLiteral("TC"), 0);
    file.amountPrecision = ini.readInt(pub, QStringLiteral("JD"), 0);
    file.pictureStorage = ini.readInt(pub, QStringLiteral("FS"), 0);
    file.barcodeFile = ini.readString(pub, QStringLiteral("CodeBarStorage"), QStringLiteral("DB_Codebar.mdb"));
    file.inputMethod = c.imeName;
    file.settlement = c.defaultSettlement;
    file.drawerPort = c.drawerOutput;
    file.drawerBaudRate = c.drawerBaudRate;
    file.drawerCommand = c.drawerCommand;
    file.displayModel = c.displayModel;
    file.displayPort = c.displayPort;
    file.cardModel = c.cardModel;
    file.cardPort = c.cardPort;
    file.autoNumber = ini.readBool(pos, QStringLiteral("DH"), true);
    file.autoDrawer = ini.readBool(pos, QStringLiteral("QX"), false);
    file.autoPrint = ini.readBool(pos, QStringLiteral("DY"), false);
    file.accumulate = ini.readBool(pos, QStringLiteral("LJ"), false);
    file.clerkRequired = ini.readBool(pos, QStringLiteral("BX"), false);
    // Has to come after the settings row is loaded, since the partner codes are taken from it.
    lookUpPartnerNames();
    return true;
}

bool AccountSetOptions::enabled() const
{
    // The row count is tested first, so that the answer is simply false before `FormCreate` or
    // after it failed.
    return m_settings.rowCount() > 0 && foundation::storedFlag(m_settings.value(0, QStringLiteral("QYBJ")));
}

QString AccountSetOptions::partnerName(DefaultPartner which) const
{
    return which == DefaultPartner::Supplier ? m_supplierName : m_customerName;
}

void AccountSetOptions::lookUpPartnerNames()
{
    // The row's own defaults: opening the window changes nothing of what is stored.
    for (DefaultPartner which : {DefaultPartner::Supplier, DefaultPartner::Customer}) {
        const QString code = m_settings.value(0, partnerField(which)).toString();
        QString name;
        // A failed query is reported and an unknown code finds nothing; both leave the name empty,
        // and the stored code is not touched.
        if (!code.isEmpty())
            name = foundation::reportFailure(kCaption, [&code] {
                       return foundation::dm()
                           .accountSet()
                           .scalar(QStringLiteral("select MC from BM_WLDW where BM=:bm"), {{"bm", code}})
                           .toString();
                   }).valueOr(QString());
        (which == DefaultPartner::Supplier ? m_supplierName : m_customerName) = name;
    }
}

// Turns entered text into a stored partner code and the name shown for it. The code has to match
// exactly; with `typed`, partners whose `JP` contains the text are found too, so that `AB` also
// finds `XABY`. One match is taken at once, and several are offered for choice.
void AccountSetOptions::setDefaultPartner(DefaultPartner which, const QString& text, bool typed)
{
    QString& name = which == DefaultPartner::Supplier ? m_supplierName : m_customerName;
    // Emptying the field removes the default without asking the database.
    if (text.isEmpty()) {
        m_settings.setValue(0, partnerField(which), QString());
        name.clear();
        return;
    }
    DataSet matches;
    const bool read =
        foundation::reportFailure(kCaption, [&] {
            foundation::Database& db = foundation::dm().accountSet();
            QString sql = QStringLiteral("select * from BM_WLDW where BM=:bm");
            foundation::Params params{{"bm", text}};
            if (typed) {
                sql += QStringLiteral(" or ") + db.dialect().like(QStringLiteral("JP"), QStringLiteral(":jp"));
                // The text is escaped so that a typed `%` or `_` stands for itself. The parameter
                // is added only together with the condition that uses it.
                params.append({"jp", u'%' + foundation::Dialect::escapeLike(text) + u'%'});
            }
            matches.open(db, sql + QStringLiteral(" order by BM") + db.dialect().textOrder(), params);
        }).ok();
    // A failed search is no answer: code and name stay as they were.
    if (!read)
        return;
    std::optional<int> row;
    // With no match `row` stays empty, and the lines after the branches then clear both the code
    // and the name. A list closed without a choice returns earlier and keeps them.
    if (matches.rowCount() == 0) {
        m_prompter.message(kNotice,
                           which == DefaultPartner::Supplier ? QStringLiteral("无符合条件的供货商！")
                                                             : QStringLiteral("无符合条件的客户！"),
                           foundation::MessageIcon::Warning);
    } else if (matches.rowCount() == 1) {
        row = 0;
    } else {
        row = m_pickers.ChoosePartnerFromList(matches);
        // A list left without a choice keeps what the field held.
        if (!row)
            return;
    }
    m_settings.setValue(0, partnerField(which), row ? matches.value(*row, QStringLiteral("BM")) : QVariant(QString()));
    name = row ? matches.value(*row, QStringLiteral("MC")).toString() : QString();
}

void AccountSetOptions::pickDefaultPartner(DefaultPartner which)
{
    const std::optional<foundation::PickedCode> picked =
        m_pickers.ChoosePartner(which == DefaultPartner::Supplier ? QStringLiteral("GHS") : QStringLiteral("KH"));
    // The picker gives both code and name, so no further query is needed; leaving it without a
    // choice changes nothing.
    if (!picked)
        return;
    m_settings.setValue(0, partnerField(which), picked->code);
    (which == DefaultPartner::Supplier ? m_supplierName : m_customerName) = picked->name;
}

bool AccountSetOptions::pickRoleAccount(int row)
{
    const std::optional<foundation::ChosenAccount> chosen = m_pickers.ChooseAccount(QStringLiteral("1"));
    if (!chosen)
        return false;
    // Changes only the data set in memory; the table gets the account when `save` runs.
    m_roles.setValue(row, QStringLiteral("KMBM"), chosen->code());
    return true;
}

// Stores the decimals of one row, or refuses with a message and leaves the old value. ` 3 ` is
// stored as 3, `2.5` is refused as no whole number, and `5` as out of range.
bool AccountSetOptions::setDecimals(int row, const QString& text)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty()) {
        // An empty field is stored as null, which is not the same as 0 decimals.
        m_decimals.setValue(row, QStringLiteral("XSW"), QVariant());
        return true;
    }
    const std::optional<int> value = wholeNumber(typed);
    if (!value) {
        m_prompter.message(kNotice, QStringLiteral("[保留小数位位数]的值[%1]不是合法的整数！").arg(typed),
                           foundation::MessageIcon::Warning);
        return false;
    }
    if (*value < 0 || *value > 4) {
        m_prompter.message(kNotice, QStringLiteral("[保留小数位位数]的值[%1]超出允许范围[0 - 4]！").arg(typed),
                           foundation::MessageIcon::Warning);
        return false;
    }
    m_decimals.setValue(row, QStringLiteral("XSW"), *value);
    return true;
}

// Adjusts width and decimals to the new type. Text has no decimals but keeps its width; a number
// starts at 12 and 2, which is within the limits of `checkFields`. Any other word is merely
// stored, and `checkFields` refuses it later.
void AccountSetOptions::setFieldType(int row, const QString& type)
{
    m_fields.setValue(row, QStringLiteral("LX"), type);
    if (type == kText) {
        m_fields.setValue(row, QStringLiteral("XSW"), QVariant());
    } else if (type == kNumber) {
        m_fields.setValue(row, QStringLiteral("KD"), 12);
        m_fields.setValue(row, QStringLiteral("XSW"), 2);
    }
}

// Only reads, so that a refusal leaves the database untouched. The first field that breaks a rule
// ends the check with a message naming it.
bool AccountSetOptions::checkFields()
{
    // Without the list of the program's own columns it cannot be told which names may be dropped,
    // so a catalogue that cannot be read ends the whole command.
    const auto own = ownColumns();
    if (!own) {
        m_prompter.message(kCaption, QStringLiteral("重新生成字段失败！原因：") + own.message(),
                           foundation::MessageIcon::Warning);
        return false;
    }
    // Always returns false, so that showing the reason and leaving the method fit in one
    // statement.
    const auto refuse = [this](const QString& text) {
        m_prompter.message(kCaption, text, foundation::MessageIcon::Warning);
        return false;
    };
    for (int row = 0; row < m_fields.rowCount(); ++row) {
        const UserField f = userField(m_fields, row);
        const QString type = m_fields.value(row, QStringLiteral("LX")).toString();
        // The name stands in ALTER TABLE as it is: only a plain identifier may.
        if (!foundation::isPlainIdentifier(f.name) || f.name.compare(kScratch, Qt::CaseInsensitive) == 0)
            return refuse(QStringLiteral("[字段名]的值[%1]不是合法的字段名！").arg(f.name));
        // Both sides are in upper case because the databases do not tell column names apart by
        // case: `mc` clashes with `MC`.
        for (const QString& table : userFieldTables())
            if (own->value(table).contains(f.name.toUpper()))
                return refuse(
                    QStringLiteral("[字段名]的值[%1]是表[%2]自有的字段，不能作为自定义字段！").arg(f.name, table));
        // Tested before the width, because the limits below depend on whether the field is a
        // number.
        if (type != kText && type != kNumber)
            return refuse(QStringLiteral("字段[%1]的[类型]的值[%2]不正确！").arg(f.name, type));
        // A number may have up to 38 digits and a text up to 250 characters. The messages quote
        // the stored value, not the parsed one, so that an unreadable entry is shown as typed and
        // not as 0.
        const int widest = f.number ? 38 : 250;
        if (f.width < 1 || f.width > widest)
            return refuse(QStringLiteral("字段[%1]的[宽度]的值[%2]超出允许范围[1 - %3]！")
                              .arg(f.name, m_fields.value(row, QStringLiteral("KD")).toString())
                              .arg(widest));
        // The decimals are part of the total width: a width of 12 allows 0 to 12 of them.
        if (f.number && (f.decimals < 0 || f.decimals > f.width))
            return refuse(QStringLiteral("字段[%1]的[小数]的值[%2]超出允许范围[0 - %3]！")
                              .arg(f.name, m_fields.value(row, QStringLiteral("XSW")).toString())
                              .arg(f.width));
    }
    return true;
}

// Makes the column of every user field again in each table, keeping the values it held. It goes by
// the rows of `m_fields` as they stand in memory, whether or not they have been saved.
bool AccountSetOptions::regenerateFields()
{
    if (!checkFields())
        return false;
    const bool made =
        foundation::reportFailure(kCaption, QStringLiteral("重新生成字段失败！原因："), [&] {
            foundation::Database& db = foundation::dm().accountSet();
            const foundation::Dialect& d = db.dialect();
            // Both engines allow ALTER TABLE inside a transaction, so the tables and their
            // catalogue rows change together at the `commit` below, or not at all.
            foundation::Transaction tx(db);
            for (const QString& table : userFieldTables()) {
                const QString t = d.identifier(table);
                // Upper-cased, as the field names are when they are looked up here.
                QSet<QString> existing;
                for (const QString& column : db.columnNames(table))
                    existing.insert(column.toUpper());
                // A scratch column left behind by an earlier run holds nothing of use.
                if (existing.contains(kScratch.toUpper()))
                    db.exec(QStringLiteral("alter table ") + t + QStringLiteral(" drop column ") + kScratch);
                // A table without catalogue rows gives null, read as 0. New fields count on in
                // tens: after a highest number of 120 they get 130 and 140.
                int nextXh =
                    db.scalar(QStringLiteral("select max(XH) from GG_TB_MX where TableName=:t"), {{"t", table}})
                        .toInt();
                for (int row = 0; row < m_fields.rowCount(); ++row) {
                    const UserField f = userField(m_fields, row);
                    const QString column = d.identifier(f.name);
                    const QString type = f.number ? d.columnType(QStringLiteral("numeric"), f.width, f.decimals)
                                                  : d.columnType(QStringLiteral("varchar"), f.width, 0);
                    const QString alter = QStringLiteral("alter table ") + t;
                    if (existing.contains(f.name.toUpper())) {
                        // What the column held comes back in the new type; a value that does not fit
                        // stops the whole change, on either engine, before the column goes.
                        checkHeldValues(db, table, f);
                        // SQLite cannot change the type of a column, so the values move through a
                        // text column, which can take either type: add the scratch column, copy,
                        // drop the old column, add it with the new type, copy back. The copy has
                        // to be finished before the drop, or the values are gone.
                        db.exec(alter + QStringLiteral(" add ") + kScratch + u' ' +
                                d.columnType(QStringLiteral("text"), 0, 0) + QStringLiteral(" null"));
                        db.exec(QStringLiteral("update ") + t + QStringLiteral(" set ") + kScratch + u'=' + column);
                        db.exec(alter + QStringLiteral(" drop column ") + column);
                        db.exec(alter + QStringLiteral(" add ") + column + u' ' + type + QStringLiteral(" null"));
                        // PostgreSQL does not assign text to a numeric column by itself, hence the
                        // cast. `nullif` turns blank text into null first, as an empty string
                        // cannot be cast there.
                        const QString restored = f.number ? QStringLiteral("cast(nullif(trim(") + kScratch +
                                                                QStringLiteral("),'') as numeric)")
                                                          : kScratch;
                        db.exec(QStringLiteral("update ") + t + QStringLiteral(" set ") + column + u'=' + restored);
                        // Dropped at once, because the next field of the same table adds a column
                        // of this name again.
                        db.exec(alter + QStringLiteral(" drop column ") + kScratch);
                    } else {
                        // A column that did not exist has no values to carry over and starts out
                        // null.
                        db.exec(alter + QStringLiteral(" add ") + column + u' ' + type + QStringLiteral(" null"));
                    }
                    // The data layer checks widths against the catalogue copy: it must describe the column.
                    const QVariant storedXh =
                        db.scalar(QStringLiteral("select XH from GG_TB_MX where TableName=:t and upper(MC)=upper(:mc)"),
                                  {{"t", table}, {"mc", f.name}});
                    // A field already in the catalogue keeps its number, and with it its place;
                    // only a new one moves `nextXh` on.
                    const int xh = storedXh.isNull() ? (nextXh += 10) : storedXh.toInt();
                    // Deleting first lets one insert serve both new and changed fields, and also
                    // clears a row whose name differs only in case.
                    db.execute(QStringLiteral("delete from GG_TB_MX where TableName=:t and upper(MC)=upper(:mc)"),
                               {{"t", table}, {"mc", f.name}});
                    // `AllowNull` is `T` to match the `null` in the ALTER TABLE above. Text fields
                    // get 0 decimals, and the caption is cut to 50 characters.
                    db.execute(QStringLiteral("insert into GG_TB_MX (TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) "
                                              "values (:t,:xh,:mc,:lx,:kd,:xsw,'T','',:sm)"),
                               {{"t", table},
                                {"xh", xh},
                                {"mc", f.name},
                                {"lx", f.number ? QStringLiteral("numeric") : QStringLiteral("varchar")},
                                {"kd", f.width},
                                {"xsw", f.number ? f.decimals : 0},
                                {"sm", f.caption.left(50)}});
                }
            }
            tx.commit();
        }).ok();
    // Shown only after the commit went through; a failure has already been reported with its
    // reason.
    if (made)
        m_prompter.message(kCaption, QStringLiteral("重新生成字段成功！"));
    return made;
}

// Writes the settings file first, then the changed rows of the five edited tables. The file is not
// part of the transaction, so it is written whether or not the tables follow.
bool AccountSetOptions::save()
{
    foundation::IniFile& ini = foundation::defaultIni();
    const QString pub = QStringLiteral("Public");
    const QString pos = QStringLiteral("POS");
    // Sections and key names must stay the same as those `FormCreate` reads, or a value would be
    // saved and not found again at the next opening.
    ini.writeInt(pub, QStringLiteral("TC"), file.commissionMethod);
    ini.writeInt(pub, QStringLiteral("JD"), file.amountPrecision);
    ini.writeInt(pub, QStringLiteral("FS"), file.pictureStorage);
    ini.writeString(pub, QStringLiteral("CodeBarStorage"), file.barcodeFile);
    ini.writeString(pub, QStringLiteral("SRF"), file.inputMethod);
    ini.writeString(pub, QStringLiteral("JSFS"), file.settlement);
    ini.writeString(pub, QStringLiteral("QXFS"), file.drawerPort);
    ini.writeString(pub, QStringLiteral("QXBTL"), file.drawerBaudRate);
    ini.writeString(pub, QStringLiteral("QXSTR"), file.drawerCommand);
    ini.writeString(pub, QStringLiteral("GXType"), file.displayModel);
    ini.writeString(pub, QStringLiteral("GXPort"), file.displayPort);
    ini.writeString(pub, QStringLiteral("CardType"), file.cardModel);
    ini.writeString(pub, QStringLiteral("CardPort"), file.cardPort);
    ini.writeBool(pos, QStringLiteral("DH"), file.autoNumber);
    ini.writeBool(pos, QStringLiteral("QX"), file.autoDrawer);
    ini.writeBool(pos, QStringLiteral("DY"), file.autoPrint);
    ini.writeBool(pos, QStringLiteral("LJ"), file.accumulate);
    ini.writeBool(pos, QStringLiteral("BX"), file.clerkRequired);
    ini.save();

    DataSet* const tables[] = {&m_decimals, &m_fields, &m_attributes, &m_roles, &m_settings};
    const bool saved = foundation::reportFailure(kCaption, QStringLiteral("保存失败！原因："), [&] {
                           foundation::Database& db = foundation::dm().accountSet();
                           foundation::Transaction tx(db);
                           // Saving takes two passes. The changes are sent inside the transaction,
                           // but the data sets forget them only after the commit, so that after a
                           // failure the edits are still pending and can be saved again.
                           for (DataSet* rows : tables)
                               rows->writeChanges(db);
                           tx.commit();
                           for (DataSet* rows : tables)
                               rows->commitChanges();
                       }).ok();
    if (saved)
        m_prompter.message(kCaption, QStringLiteral("保存成功！"));
    return saved;
}

// Puts the edited drawer settings into the session's context before opening the drawer, so that
// they can be tried without saving. They stay in the context after the test.
void AccountSetOptions::testCashDrawer()
{
    foundation::OperatorContext& c = foundation::dm().context();
    c.drawerOutput = file.drawerPort;
    c.drawerCommand = file.drawerCommand;
    c.drawerBaudRate = file.drawerBaudRate;
    foundation::OpenCashDrawer();
}

} // namespace administration
