/*
 * Finds the print format file for a kind of document or report, and edits and stores which file
 * that is. For printing, the two Load functions go through resolve, which follows either this
 * computer's PrintFormat.ini or the global format held in the kind's database row and copied to a
 * cache folder. PrintFormatSetup edits one kind, in the ini or, for an administrator, in the row;
 * GlobalPrintFormats edits many rows in a DataSet that PrintFormatTableModel shows. Both store a
 * file's bytes together with a new AddDate, by which refreshCachedFormat knows that a cached copy
 * is out of date. formatToDesign works out which file the designer opens and where it saves.
 */
#include "foundation/print/print_formats.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/prompter.h"
#include "foundation/db/database.h"
#include "foundation/db/db_error.h"
#include "foundation/db/report_failure.h"
#include "foundation/print/report_format.h"
#include "foundation/session/data_module.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace foundation {
namespace {

// Document types whose lines per page and copies come from PrintFormat.ini in per-computer mode,
// and those whose dialog offers them (the dialog's list has no SHD and YSD).
const QString kResolutionRowsCodes = QStringLiteral("DHD,RKD,SHD,YSD,THD,DBD,DHD,XTD,XTD_POS,XSD,XSD_POS");
const QString kDialogRowsCodes = QStringLiteral("DHD,RKD,THD,DBD,DHD,XTD,XTD_POS,XSD,XSD_POS");
const QString kCopiesCodes = QStringLiteral("XSD,XSD_POS");

const QString kCustomFolder = QStringLiteral("自定义打印格式");
const QString kCacheFolder = QStringLiteral("全局打印格式");
const QString kNoticeCaption = QStringLiteral("提示：");
/// The caption of the format windows' warnings.
const QString kSetupCaption = QStringLiteral("提示");

bool listed(const QString& list, const QString& code)
{
    // Whole entries are compared, case included: `XSD_POS` matches its own entry and not `XSD`,
    // and `XS` matches nothing.
    return !code.isEmpty() && list.split(u',').contains(code);
}

QString table(FormatKind kind)
{
    return kind == FormatKind::Document ? QStringLiteral("GG_PZ") : QStringLiteral("GG_BB");
}

QString modeColumn(FormatKind kind)
{
    return kind == FormatKind::Document ? QStringLiteral("PrintFormatDJ") : QStringLiteral("PrintFormatBB");
}

QString printFormatIniPath()
{
    return ProgramFolder::filePath(QStringLiteral("PrintFormat.ini"));
}

IniFile printFormatIni()
{
    IniFile ini;
    ini.load(printFormatIniPath());
    return ini;
}

Database& database()
{
    Database* db = dm().mainConnection();
    // A missing connection becomes a DbError, so that callers handle it by the same path as a
    // failed query.
    if (!db)
        throw DbError(QStringLiteral("no account set is open"));
    return *db;
}

QDateTime serverNow(Database& db)
{
    // The time comes from the database server, so that dates stored from computers with differing
    // clocks can be compared with each other.
    return toDateTime(db.scalar(QStringLiteral("select ") + db.dialect().now()));
}

bool isAbsoluteFile(const QString& name)
{
    // A Qt resource path (":/…") is not a file someone chose.
    return !name.startsWith(u':') && QDir::isAbsolutePath(name);
}

/// The extension (with its dot) of the last component of a path, "\" counted as a separator too.
QString extensionOf(const QString& fileName)
{
    // The dot must come after the last separator. In `C:\x.y\form` the separator is at 6 and the
    // dot at 4, so there is no extension; in `form.frf` they are -1 and 4, which gives `.frf`.
    // With neither, -1 > -1 fails and the result is empty.
    const qsizetype slash = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > slash ? fileName.mid(dot) : QString();
}

QByteArray readFile(const QString& path)
{
    // A missing, unreadable or empty file gives the same empty result, which both save paths take
    // as "leave the stored file as it is".
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

/// The stored times of the cached copies have a resolution of two seconds.
QDateTime evenSeconds(const QDateTime& t)
{
    // Milliseconds go first, then an odd second is rounded down: 10:15:07.450 becomes 10:15:07 and
    // then 10:15:06.
    const QDateTime whole = t.addMSecs(-t.time().msec());
    return whole.addSecs(-(whole.time().second() % 2));
}

/// The row of a kind, as far as resolution and the dialog need it.
struct FormatRow
{
    // Stays false when no row has the code; the other members then keep their defaults.
    bool found = false;
    QString fullName;
    QString attribute;
    QString fileName;
    // The bytes of the format file as stored in the row; null or empty means the row brings no
    // file.
    QVariant fileData;
    bool preview = false;
    QDateTime addDate;
    QVariant allRows;
    // Kept as a QVariant so that null can be told from 0, a difference PrintFormatSetup::read
    // needs. For reports both counts stay null, and resolve turns them into 0.
    QVariant allCopies;
};

FormatRow readRow(Database& db, FormatKind kind, const QString& code)
{
    // Attribute, AllRows and AllCopies are asked for documents only, and are read below under the
    // same condition. A column added to one list needs its read in the matching branch.
    const QString columns =
        kind == FormatKind::Document
            ? QStringLiteral("FullName,Attribute,FileName,FileData,Preview,AddDate,AllRows,AllCopies")
            : QStringLiteral("FullName,FileName,FileData,Preview,AddDate");
    // Table and column names are fixed texts picked by the kind, while the code travels as a bound
    // value.
    QSqlQuery q = db.exec(QStringLiteral("select ") + columns + QStringLiteral(" from ") + table(kind) +
                              QStringLiteral(" where ShortName=:code"),
                          {{"code", code}});
    FormatRow row;
    if (!q.next())
        return row;
    row.found = true;
    row.fullName = q.value(QStringLiteral("FullName")).toString();
    row.fileName = q.value(QStringLiteral("FileName")).toString();
    row.fileData = q.value(QStringLiteral("FileData"));
    row.preview = q.value(QStringLiteral("Preview")).toString() == u"T";
    row.addDate = toDateTime(q.value(QStringLiteral("AddDate")));
    if (kind == FormatKind::Document) {
        row.attribute = q.value(QStringLiteral("Attribute")).toString();
        row.allRows = q.value(QStringLiteral("AllRows"));
        row.allCopies = q.value(QStringLiteral("AllCopies"));
    }
    return row;
}

/// The cached global format of a row, renewed from its stored file; empty when it has no place.
QString globalCopy(FormatKind kind, const FormatRow& row)
{
    // The cache folder is made before anything else, since the file written by refreshCachedFormat
    // needs its folder to exist.
    QDir().mkpath(globalFormatCacheFolder(kind));
    if (!row.found)
        return {};
    const auto path = cachedFormatPath(kind, row.fullName, row.attribute, row.fileName);
    if (!path)
        return {};
    // The outcome is not looked at here: when renewing fails, an older copy still on disk is used,
    // and resolve finds out for itself whether there is any file at the path.
    refreshCachedFormat(*path, row.fileData, row.addDate);
    return *path;
}

ResolvedFormat resolve(FormatKind kind, const QString& code)
{
    // The mode decides where the file comes from: "1" is this computer's own choice, "2" the
    // global format. With another value `file` stays empty and so does the path, while preview and
    // counts still come from the row.
    const QString mode = printFormatMode(kind);
    const FormatRow row = readRow(database(), kind, code);
    ResolvedFormat result;
    result.preview = row.preview;
    result.allRows = row.allRows.toInt();
    result.allCopies = row.allCopies.toInt();
    QString file;
    if (mode == u"1") {
        const IniFile ini = printFormatIni();
        // The row's value is passed as the fallback, so a computer without an entry for this code
        // follows the account set. The same holds for the counts and the file name below.
        result.preview = ini.readBool(code, QStringLiteral("Preview"), row.preview);
        if (kind == FormatKind::Document && listed(kResolutionRowsCodes, code)) {
            result.allRows = ini.readInt(code, QStringLiteral("AllRows"), result.allRows);
            result.allCopies = ini.readInt(code, QStringLiteral("AllCopies"), result.allCopies);
        }
        // The answer may be empty or name a file that does not exist; the isFile test that follows
        // treats both alike and turns to the global format.
        file = resolveFormatFile(kind, row.fullName,
                                 ini.readString(code, QStringLiteral("FileName"), row.fileName).trimmed());
        // Without a file of its own the computer prints the global format, so that a new account set
        // prints from the formats its rows come with.
        if (!QFileInfo(file).isFile())
            file = globalCopy(kind, row);
    } else if (mode == u"2") {
        file = globalCopy(kind, row);
    }
    // The path is filled in only for a file that exists at this moment, so an empty path tells the
    // caller there is no format to print with.
    if (QFileInfo(file).isFile())
        result.path = file;
    return result;
}

void showSaveFailure(const QString& reason)
{
    prompter().message(kNoticeCaption, QStringLiteral("保存失败！原因：") + reason, MessageIcon::Warning);
}

} // namespace

FormatEngine formatEngine(const QString& path)
{
    // The extension alone decides, in any case of letters: `A.FRF` is a report format, while
    // `.qtf`, any other extension or none at all means a receipt.
    const QString extension = extensionOf(path).toLower();
    return extension == u".frf" || extension == u".rmf" ? FormatEngine::Report : FormatEngine::Receipt;
}

ResolvedFormat LoadDocumentFormat(const QString& code)
{
    ResolvedFormat result = resolve(FormatKind::Document, code);
    // The check comes after resolve, so it covers counts from PrintFormat.ini as well as those of
    // the row. A refusal is thrown as DbError, which lets documentFormatToPrint report it in the
    // same way as a database failure.
    if (const std::optional<QString> refusal = printCountsRefusal(result.allCopies, result.allRows))
        throw DbError(QStringLiteral("单据[%1]的打印设置有误：%2！").arg(code, *refusal));
    return result;
}

Result<ResolvedFormat> documentFormatToPrint(const QString& code)
{
    return reportFailure(kNoticeCaption, [&] { return LoadDocumentFormat(code); });
}

ResolvedFormat LoadReportFormat(const QString& code)
{
    return resolve(FormatKind::Report, code);
}

QString printFormatMode(FormatKind kind)
{
    const OperatorContext& context = dm().context();
    // An administrator works with the global formats whatever the employee record says, and no
    // query is made for it.
    if (context.isAdministrator())
        return QStringLiteral("2");
    return database()
        .scalar(QStringLiteral("select ") + modeColumn(kind) + QStringLiteral(" from BM_YG where BM=:bm"),
                {{"bm", context.operatorCode}})
        .toString();
}

bool printFormatSetupAllowed(FormatKind kind)
{
    // The administrator test has to come first: printFormatMode answers "2" for administrators,
    // which would otherwise lock them out. The result has two levels, whether the question could
    // be answered at all and what the answer was.
    const Result<bool> perComputer = reportFailure(
        kSetupCaption, [kind] { return dm().context().isAdministrator() || printFormatMode(kind) != u"2"; });
    // The failure has already been shown by reportFailure, so this returns without a second
    // message.
    if (!perComputer)
        return false;
    if (*perComputer)
        return true;
    const QString where =
        kind == FormatKind::Document ? QStringLiteral("单据打印格式") : QStringLiteral("业务报表打印格式");
    prompter().message(QStringLiteral("提示"), QStringLiteral("您在[基础资料->员工资料->") + where +
                                                   QStringLiteral("]中设置的是使用[全局打印格式]。\n\n"
                                                                  "您无权进行[打印格式设置(即自定义格式)]操作！"));
    return false;
}

QString printFormatFolder(FormatKind kind)
{
    return ProgramFolder::filePath(kind == FormatKind::Document ? QStringLiteral("PrintFormatDJ")
                                                                : QStringLiteral("PrintFormatBB"));
}

std::optional<QString> customFormatFolder(FormatKind kind, const QString& fullName)
{
    // The full name becomes a folder below the custom folder. confinedPath may give no path for a
    // name, and callers then go on without a custom folder.
    return ProgramFolder::confinedPath(QDir(printFormatFolder(kind)).filePath(kCustomFolder), fullName);
}

std::optional<QString> deliveredFormatFolder(FormatKind kind, const QString& fullName)
{
    // The custom and cache folders are not names of kinds.
    if (fullName == kCustomFolder || fullName == kCacheFolder)
        return std::nullopt;
    return ProgramFolder::confinedPath(printFormatFolder(kind), fullName);
}

QString globalFormatCacheFolder(FormatKind kind)
{
    return QDir(printFormatFolder(kind)).filePath(kCacheFolder);
}

std::optional<QString> cachedFormatPath(FormatKind kind, const QString& fullName, const QString& attribute,
                                        const QString& rowFileName)
{
    // A document's name carries its attribute and the extension of the row's file: 销售单 with
    // attribute A and `x.rmf` gives 销售单打印格式A.rmf. The extension has to survive because
    // formatEngine picks the engine by it. Reports have one fixed extension.
    const QString name = kind == FormatKind::Document
                             ? fullName + QStringLiteral("打印格式") + attribute + extensionOf(rowFileName)
                             : fullName + QStringLiteral("打印格式.frf");
    return ProgramFolder::confinedPath(globalFormatCacheFolder(kind), name);
}

QString resolveFormatFile(FormatKind kind, const QString& fullName, const QString& fileName)
{
    if (fileName.isEmpty())
        return {};
    if (isAbsoluteFile(fileName))
        return fileName;
    // A custom file wins only when it exists. The delivered path below is returned without that
    // test, so callers check for the file themselves.
    if (const auto custom = customFormatFolder(kind, fullName))
        if (const auto file = ProgramFolder::confinedPath(*custom, fileName); file && QFileInfo(*file).isFile())
            return *file;
    if (const auto delivered = deliveredFormatFolder(kind, fullName))
        if (const auto file = ProgramFolder::confinedPath(*delivered, fileName))
            return *file;
    return {};
}

QString customFormatFile(FormatKind kind, const QString& fullName, const QString& fileName)
{
    // Unlike resolveFormatFile, this neither looks whether the file exists nor turns to the
    // delivered folder: it names the place where a custom format belongs, also before its first
    // save.
    if (fileName.isEmpty())
        return {};
    if (isAbsoluteFile(fileName))
        return fileName;
    if (const auto custom = customFormatFolder(kind, fullName))
        return ProgramFolder::confinedPath(*custom, fileName).value_or(QString());
    return {};
}

QString chosenFormatName(FormatKind kind, const QString& fullName, const QString& chosen)
{
    const auto custom = customFormatFolder(kind, fullName);
    const QFileInfo file(chosen);
    // A file directly in the kind's custom folder is kept by its bare name, which customFormatFile
    // later resolves against that folder again. A file elsewhere, even in a subfolder, keeps its
    // full path.
    if (custom && file.isAbsolute() && QDir(file.absolutePath()) == QDir(*custom))
        return file.fileName();
    return chosen;
}

bool refreshCachedFormat(const QString& path, const QVariant& fileData, const QDateTime& addDate)
{
    // A row without bytes has nothing to write. That counts as success and leaves an existing copy
    // alone.
    const QByteArray data = fileData.isNull() ? QByteArray() : fileData.toByteArray();
    if (data.isEmpty())
        return true;
    const QFileInfo info(path);
    // The copy is current when its rounded time is not before addDate. With a file of 10:00:07 and
    // an addDate of 10:00:07 the rounded 10:00:06 is earlier, so the file is written again; one of
    // 10:00:08 is kept. Without a valid date an existing copy is kept.
    if (info.exists() && (!addDate.isValid() || evenSeconds(info.lastModified()) >= addDate))
        return true;
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failure midway
    // leaves the old copy intact. An error in write also makes commit return false, which is why
    // write is not tested separately.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(data);
    return out.commit();
}

QString formatFileFilter(FormatKind kind)
{
    QString filter = QStringLiteral("打印格式文件 (*.frf);;打印格式文件 (*.rmf)");
    if (kind == FormatKind::Document)
        filter += QStringLiteral(";;小票打印格式文件 (*.qtf)");
    return filter;
}

QString formatFileTitle(const QString& fullName)
{
    return QStringLiteral("选择“") + fullName + QStringLiteral("”打印格式文件");
}

namespace {

/// The delivered format a missing file can start from: the delivered file of that name, else the
/// first delivered file of the same engine.
QString deliveredDefault(FormatKind kind, const QString& fullName, const QString& name, FormatEngine engine)
{
    const auto delivered = deliveredFormatFolder(kind, fullName);
    if (!delivered)
        return {};
    const QDir folder(*delivered);
    if (const auto same = ProgramFolder::confinedPath(*delivered, name); same && QFileInfo(*same).isFile())
        return *same;
    // Sorted by name, so the same folder content leads to the same choice each time.
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files, QDir::Name))
        if (formatEngine(file.fileName()) == engine)
            return file.absoluteFilePath();
    return {};
}

bool inFolder(const QString& path, const std::optional<QString>& folder)
{
    // Only the direct parent folder counts; a file in a subfolder is not in the folder.
    return folder && QDir(QFileInfo(path).absolutePath()) == QDir(*folder);
}

} // namespace

std::optional<FormatDesign> formatToDesign(FormatKind kind, const QString& code, const QString& fullName,
                                           const QString& fileName)
{
    const QString name = fileName.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    FormatDesign design;
    design.kind = kind;
    design.code = code;
    design.fullName = fullName;
    // Reports use the report engine whatever the extension; for documents the file name decides.
    design.engine = kind == FormatKind::Report ? FormatEngine::Report : formatEngine(name);
    design.fileName = name;
    // A delivered format chosen by its path is designed as the custom file of its name.
    const bool delivered = isAbsoluteFile(name) && inFolder(name, deliveredFormatFolder(kind, fullName));
    if (delivered)
        design.fileName = QFileInfo(name).fileName();
    // Saving goes to the custom folder or to the absolute path chosen, so a format taken from the
    // delivered folder is left unchanged. For `a.frf` of 销售单 this is `a.frf` in the 销售单 folder
    // under 自定义打印格式.
    design.savePath = customFormatFile(kind, fullName, design.fileName);
    if (design.savePath.isEmpty()) {
        prompter().message(kNoticeCaption, fullName + QStringLiteral("格式文件(") + name + QStringLiteral(")不存在！"),
                           MessageIcon::Warning);
        return std::nullopt;
    }
    // An existing custom file is opened and saved in the same place, before any delivered one is
    // considered.
    if (QFileInfo(design.savePath).isFile()) {
        design.openPath = design.savePath;
        return design;
    }
    const QString bare = QFileInfo(design.savePath).fileName();
    // For a bare name, the delivered file of that name is opened without asking. An absolute path
    // outside the delivered folder skips this step, and the user is asked below before another
    // file takes its place.
    if (!isAbsoluteFile(design.fileName) || delivered) {
        if (const auto shipped = deliveredFormatFolder(kind, fullName))
            if (const auto file = ProgramFolder::confinedPath(*shipped, bare); file && QFileInfo(*file).isFile()) {
                design.openPath = *file;
                return design;
            }
    }
    // When there is no fallback or the user declines, openPath stays empty and the design is still
    // returned: it has a place to save to but no file to start from.
    const QString fallback = deliveredDefault(kind, fullName, bare, design.engine);
    if (!fallback.isEmpty() && prompter().ask(kSetupCaption,
                                              fullName + QStringLiteral("格式文件(") + design.savePath +
                                                  QStringLiteral(")不存在，要从系统默认的打印格式(") +
                                                  QFileInfo(fallback).fileName() + QStringLiteral(")开始设计吗？"),
                                              Buttons::YesNo, Answer::Yes) == Answer::Yes)
        design.openPath = fallback;
    return design;
}

// PrintFormatSetup

PrintFormatSetup::PrintFormatSetup(FormatKind kind, QString code) : m_kind(kind), m_code(std::move(code)) {}

bool PrintFormatSetup::load()
{
    return reportFailure(kSetupCaption, [this] { read(); }).ok();
}

void PrintFormatSetup::read()
{
    // Without a row for the code, the row's defaults are used and the full name is empty.
    const FormatRow row = readRow(database(), m_kind, m_code);
    m_fullName = row.fullName;
    const auto root = customFormatFolder(m_kind, m_fullName);
    m_rootPath = root ? *root + u'/' : QString();
    m_administrator = dm().context().isAdministrator();
    m_offersRows = m_kind == FormatKind::Document && listed(kDialogRowsCodes, m_code);
    m_offersCopies = m_kind == FormatKind::Document && listed(kCopiesCodes, m_code);

    const IniFile ini = printFormatIni();
    // An administrator edits the row itself. Others see their computer's entry, and the row's
    // value where the ini has none.
    if (m_administrator) {
        values.fileName = row.fileName;
        values.preview = row.preview;
    } else {
        values.fileName = ini.readString(m_code, QStringLiteral("FileName"), row.fileName);
        values.preview = ini.readBool(m_code, QStringLiteral("Preview"), row.preview);
    }
    values.allRows = ini.readInt(m_code, QStringLiteral("AllRows"), row.allRows.toInt());
    // A row without a number of copies means one copy; a stored 0 stays 0.
    const int copies = row.allCopies.isNull() ? 1 : row.allCopies.toInt();
    values.allCopies = ini.readInt(m_code, QStringLiteral("AllCopies"), copies);
}

QString PrintFormatSetup::caption() const
{
    return QStringLiteral("<<") + m_fullName + QStringLiteral(">>打印格式设置") +
           (m_administrator ? QStringLiteral(" ( 全局打印格式 )") : QStringLiteral(" ( 自定义打印格式 )"));
}

void PrintFormatSetup::browse()
{
    const auto chosen = prompter().openFileName(formatFileTitle(m_fullName), m_rootPath, formatFileFilter(m_kind));
    // Cancelling the file dialog leaves the name as it was. The choice is held in `values` until
    // save.
    if (chosen)
        values.fileName = chosenFormatName(m_kind, m_fullName, *chosen);
}

bool PrintFormatSetup::save()
{
    // Other operators write to this computer's ini, and the database row stays untouched.
    if (!m_administrator) {
        saveIni();
        return true;
    }
    try {
        saveRow();
    } catch (const DbError& e) {
        showSaveFailure(e.message());
        return false;
    }
    // Emitted after the update has gone through, so listeners that read the row again find the new
    // values; a failed save returns before this.
    emit printFormatEvents().rowStored(m_kind, m_code);
    return true;
}

PrintFormatEvents& printFormatEvents()
{
    // One object for the whole program, made on first use, so that the emitter and those who
    // connect meet at the same sender.
    static PrintFormatEvents events;
    return events;
}

void PrintFormatSetup::saveIni() const
{
    // Starts from the ini as it is on disk now and changes keys in this code's section only.
    IniFile ini = printFormatIni();
    ini.writeString(m_code, QStringLiteral("FileName"), values.fileName);
    ini.writeBool(m_code, QStringLiteral("Preview"), values.preview);
    // A count the dialog does not offer for this code is not written, so a value already in the
    // ini stays. saveRow keeps the same rule for the row.
    if (m_offersRows)
        ini.writeInt(m_code, QStringLiteral("AllRows"), values.allRows);
    if (m_offersCopies)
        ini.writeInt(m_code, QStringLiteral("AllCopies"), values.allCopies);
    ini.save();
}

void PrintFormatSetup::saveRow()
{
    Database& db = database();
    // The set list and the parameters grow in step: each placeholder added to `sets` needs its
    // parameter, and the other way round.
    QString sets = QStringLiteral("FileName=:file,Preview=:preview");
    Params params{{"file", values.fileName},
                  {"preview", values.preview ? QStringLiteral("T") : QStringLiteral("F")},
                  {"code", m_code}};
    if (m_offersRows) {
        sets += QStringLiteral(",AllRows=:rows");
        params << Param("rows", values.allRows);
    }
    if (m_offersCopies) {
        sets += QStringLiteral(",AllCopies=:copies");
        params << Param("copies", values.allCopies);
    }
    // The bytes are read from the custom file. When there is none, the name is still stored, and
    // AddDate and FileData keep what the row had.
    const QByteArray data = readFile(customFormatFile(m_kind, m_fullName, values.fileName));
    if (!data.isEmpty()) {
        // Date and bytes change together. New bytes under the old date would not reach computers
        // whose cached copy already counts as current.
        sets += QStringLiteral(",AddDate=:added,FileData=:data");
        params << Param("added", serverNow(db)) << Param("data", data);
    }
    db.execute(QStringLiteral("update ") + table(m_kind) + QStringLiteral(" set ") + sets +
                   QStringLiteral(" where ShortName=:code"),
               params);
}

// PrintFormatTableModel

PrintFormatTableModel::PrintFormatTableModel(FormatKind kind, DataSet* rows, QObject* parent)
    : QAbstractTableModel(parent), m_rows(rows)
{
    // DisplayName is no field of the table: data puts it together from FullName and Attribute. It
    // is read-only for that reason, as there is no single field an edit could go to.
    if (kind == FormatKind::Document)
        m_columns = {{QStringLiteral("DisplayName"), QStringLiteral("单据名称"), true},
                     {QStringLiteral("FileName"), QStringLiteral("打印格式文件"), false},
                     {QStringLiteral("AllCopies"), QStringLiteral("打印份数"), false},
                     {QStringLiteral("AllRows"), QStringLiteral("每页行数"), false},
                     {QStringLiteral("Preview"), QStringLiteral("预览"), false},
                     {QStringLiteral("AddDate"), QStringLiteral("添加日期"), true}};
    else
        m_columns = {{QStringLiteral("FullName"), QStringLiteral("报表名称"), true},
                     {QStringLiteral("FileName"), QStringLiteral("打印格式文件"), false},
                     {QStringLiteral("Preview"), QStringLiteral("预览"), false},
                     {QStringLiteral("AddDate"), QStringLiteral("添加日期"), true}};

    // The model holds no rows of its own and passes on the DataSet's changes. Views need the begin
    // call before a change and the end call after it, so each pair of signals has to stay
    // connected together.
    connect(rows, &DataSet::aboutToReset, this, [this] { beginResetModel(); });
    connect(rows, &DataSet::resetDone, this, [this] { endResetModel(); });
    connect(rows, &DataSet::aboutToAppend, this, [this](int row) { beginInsertRows({}, row, row); });
    connect(rows, &DataSet::appended, this, [this] { endInsertRows(); });
    connect(rows, &DataSet::aboutToRemove, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(rows, &DataSet::removed, this, [this] { endRemoveRows(); });
    connect(rows, &DataSet::valueChanged, this, [this](int row, int field) {
        const QString name = m_rows->fieldNames().value(field);
        // The shown name follows FullName and Attribute.
        const QString shown =
            name.compare(u"FullName", Qt::CaseInsensitive) == 0 || name.compare(u"Attribute", Qt::CaseInsensitive) == 0
                ? QStringLiteral("DisplayName")
                : name;
        for (const QString& f : {name, shown}) {
            // A field without a column gives -1 and is skipped. In the document table a new
            // FullName therefore refreshes DisplayName; in the report table it refreshes the
            // FullName column itself.
            const int column = columnOf(f);
            if (column >= 0)
                emit dataChanged(index(row, column), index(row, column));
        }
    });
}

bool PrintFormatTableModel::holds(const QModelIndex& index) const
{
    // Also turns away an index of another model and one that points past the present rows, as a
    // view may still hold after a removal.
    return index.isValid() && index.model() == this && index.row() < rowCount() && index.column() < columnCount();
}

QString PrintFormatTableModel::field(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns.at(column).field : QString();
}

int PrintFormatTableModel::columnOf(const QString& field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int PrintFormatTableModel::rowCount(const QModelIndex& parent) const
{
    // A table has no children, so a valid parent gets 0 rows; a missing DataSet counts as empty.
    return parent.isValid() || !m_rows ? 0 : m_rows->rowCount();
}

int PrintFormatTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant PrintFormatTableModel::data(const QModelIndex& index, int role) const
{
    if (!m_rows || !holds(index))
        return {};
    const QString& name = m_columns.at(index.column()).field;
    const int row = index.row();
    // Preview is shown as a check box alone: it answers the check state and gives no text, so the
    // stored T or F does not appear beside the box.
    if (name == u"Preview") {
        if (role == Qt::CheckStateRole)
            return m_rows->value(row, name).toString() == u"T" ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (name == u"DisplayName")
        return m_rows->value(row, QStringLiteral("FullName")).toString() +
               m_rows->value(row, QStringLiteral("Attribute")).toString();
    const QVariant value = m_rows->value(row, name);
    if (name == u"AddDate") {
        // A missing or unreadable date gives an empty cell.
        const QDateTime added = toDateTime(value);
        return added.isValid() ? dateTimeText(added) : QVariant();
    }
    return value;
}

bool PrintFormatTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_rows || !holds(index) || m_columns.at(index.column()).readOnly)
        return false;
    const QString& name = m_columns.at(index.column()).field;
    if (name == u"Preview") {
        if (role != Qt::CheckStateRole)
            return false;
        // Only Qt::Checked, which is 2, stores T; unchecked (0) and partially checked (1) both
        // store F.
        const bool checked = value.toInt() == Qt::Checked;
        m_rows->setValue(index.row(), name, checked ? QStringLiteral("T") : QStringLiteral("F"));
        return true;
    }
    if (role != Qt::EditRole)
        return false;
    // No dataChanged is emitted here: the valueChanged connection made in the constructor does
    // that, for edits from a view and for those made directly in the DataSet.
    m_rows->setValue(index.row(), name, value);
    return true;
}

QVariant PrintFormatTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section >= 0 && section < m_columns.size() ? QVariant(m_columns.at(section).caption) : QVariant();
}

Qt::ItemFlags PrintFormatTableModel::flags(const QModelIndex& index) const
{
    if (!holds(index))
        return Qt::NoItemFlags;
    const Column& column = m_columns.at(index.column());
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Preview can be ticked but not edited as text, which agrees with setData refusing the edit
    // role for it.
    if (column.field == u"Preview")
        f |= Qt::ItemIsUserCheckable;
    else if (!column.readOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

// GlobalPrintFormats

GlobalPrintFormats::GlobalPrintFormats(FormatKind kind)
    : m_kind(kind), m_model(std::make_unique<PrintFormatTableModel>(kind, &m_rows))
{
}

bool GlobalPrintFormats::load()
{
    const auto outcome = reportFailure(kSetupCaption, [this] {
        m_rows.open(database(), m_kind == FormatKind::Document
                                    ? QStringLiteral("select * from GG_PZ where IsPrint='T' order by ID")
                                    : QStringLiteral("select * from GG_BB order by ID"));
        // Names the table and the key column by which writeChanges finds the row to update. It has
        // to be set before save is called.
        m_rows.setUpdateTable(table(m_kind), {QStringLiteral("ShortName")});
    });
    return outcome.ok();
}

QString GlobalPrintFormats::caption() const
{
    return m_kind == FormatKind::Document ? QStringLiteral("单据打印格式设置 ( 全局打印格式 )")
                                          : QStringLiteral("业务报表打印格式设置 ( 全局打印格式 )");
}

QString GlobalPrintFormats::fullName(int row) const
{
    return m_rows.value(row, QStringLiteral("FullName")).toString();
}

void GlobalPrintFormats::browseFile(int row)
{
    if (row < 0 || row >= m_rows.rowCount())
        return;
    const QString name = fullName(row);
    // The dialog starts in the kind's custom folder, or with an empty path when the name gives no
    // such folder.
    const auto chosen = prompter().openFileName(
        formatFileTitle(name), customFormatFolder(m_kind, name).value_or(QString()), formatFileFilter(m_kind));
    if (chosen)
        m_rows.setValue(row, QStringLiteral("FileName"), chosenFormatName(m_kind, name, *chosen));
}

std::optional<FormatDesign> GlobalPrintFormats::fileToDesign(int row) const
{
    if (row < 0 || row >= m_rows.rowCount())
        return std::nullopt;
    // The values come from the rows in memory, so a file name changed but not yet saved is the one
    // designed.
    return formatToDesign(m_kind, m_rows.value(row, QStringLiteral("ShortName")).toString(), fullName(row),
                          m_rows.value(row, QStringLiteral("FileName")).toString());
}

void GlobalPrintFormats::takeDesign(int row, const FormatDesign& design)
{
    if (row < 0 || row >= m_rows.rowCount())
        return;
    // Written only when it differs, so that returning from the designer with the same file does
    // not touch the row. The stored name is trimmed because formatToDesign trims it as well.
    if (m_rows.value(row, QStringLiteral("FileName")).toString().trimmed() != design.fileName)
        m_rows.setValue(row, QStringLiteral("FileName"), design.fileName);
}

bool GlobalPrintFormats::save()
{
    try {
        Database& db = database();
        // Taken once, so that the formats stored by one save carry the same date.
        const QDateTime now = serverNow(db);
        for (int row = 0; row < m_rows.rowCount(); ++row) {
            const QString file = m_rows.value(row, QStringLiteral("FileName")).toString().trimmed();
            // The files of all rows are read, edited or not, because a format may have been
            // redesigned under an unchanged name. A row without a readable custom file keeps its
            // stored bytes and date.
            const QByteArray data = readFile(customFormatFile(m_kind, fullName(row), file));
            if (data.isEmpty())
                continue;
            m_rows.setValue(row, QStringLiteral("AddDate"), now);
            m_rows.setValue(row, QStringLiteral("FileData"), data);
        }
        {
            // The changed rows are written as one unit. When writeChanges throws, the block is
            // left without a commit.
            Transaction tx(db);
            m_rows.writeChanges(db);
            tx.commit();
        }
        // Comes after the database commit: only then may the DataSet take its values as stored.
        // After a failure this is skipped, so the edits remain for another try.
        m_rows.commitChanges();
    } catch (const DbError& e) {
        showSaveFailure(e.message());
        return false;
    }
    prompter().message(kNoticeCaption, QStringLiteral("保存成功！"));
    return true;
}

bool GlobalPrintFormats::mayClose() const
{
    // The question is put only when there is something to lose; otherwise the window closes at
    // once.
    if (!hasUnsavedEdits())
        return true;
    return foundation::ConfirmLeaveUnsaved();
}

} // namespace foundation
