// Build step: writes ShareDATA/<table>.dat from the repository's tab-separated initial data, typing
// every column from the catalogue, so the initial data cannot drift away from the tables.
//   initial_data_tool <catalogue folder> <initial data folder> <output folder>

#include "administration/record_file.h"
#include "foundation/db/catalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// Returns the exit code, so that `main` can report and leave in one statement.
int fail(const QString& text)
{
    std::fprintf(stderr, "initial_data_tool: %s\n", qPrintable(text));
    return 1;
}

// Only the cell \N means null. An empty cell is a value: 0 in an int, identity or numeric column,
// and empty text in a text column. Image cells are written in Base64, and types not named here
// keep the cell's text.
QVariant typed(const QString& cell, const QString& type)
{
    if (cell == u"\\N")
        return {};
    if (type == u"int" || type == u"identity")
        return cell.toLongLong();
    if (type == u"numeric")
        return cell.toDouble();
    if (type == u"image")
        return QByteArray::fromBase64(cell.toLatin1());
    return cell;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return fail(QStringLiteral("usage: initial_data_tool <catalogue> <initial data> <output>"));
    const auto catalogue = foundation::Catalogue::fromTsvFolder(args.at(1));
    if (!catalogue)
        return fail(catalogue.message());
    if (!QDir().mkpath(args.at(3)))
        return fail(QStringLiteral("cannot create ") + args.at(3));
    // Sorting by name makes the tables come in the same order on each run.
    const QFileInfoList sources = QDir(args.at(2)).entryInfoList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name);
    for (const QFileInfo& source : sources) {
        // The file name without ".tsv" is the table's name, so BM_CK.tsv supplies BM_CK.
        const foundation::CatalogueTable* table = catalogue->table(source.completeBaseName());
        if (!table)
            return fail(source.fileName() + QStringLiteral(": no such table in the catalogue"));
        QFile in(source.filePath());
        if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
            return fail(source.filePath() + QStringLiteral(": ") + in.errorString());
        administration::RecordFile out;
        out.table = table->tableName;
        bool header = true;
        int lineNo = 0;
        while (!in.atEnd()) {
            QString line = QString::fromUtf8(in.readLine());
            ++lineNo;
            // Only line ends are removed, not tabs or blanks, because a trailing tab marks an
            // empty last cell that must still be counted.
            while (line.endsWith(u'\n') || line.endsWith(u'\r'))
                line.chop(1);
            if (line.isEmpty())
                continue;
            const QStringList cells = line.split(u'\t');
            // The first line that is not empty names the columns. They may come in an order of
            // their own, as the cells below are typed by position in this header.
            if (header) {
                for (const QString& name : cells) {
                    const foundation::CatalogueColumn* column = table->column(name);
                    if (!column)
                        return fail(QStringLiteral("%1: column %2 not in the catalogue").arg(source.fileName(), name));
                    // The catalogue's spelling and type are written, not the header's.
                    out.columns << administration::RecordFileColumn{column->name, column->type};
                }
                header = false;
                continue;
            }
            // A row must fill each column of the header, which also keeps the index into
            // `out.columns` below within range. `lineNo` counts skipped empty lines too, so the
            // message gives the line as an editor shows it.
            if (cells.size() != out.columns.size())
                return fail(QStringLiteral("%1:%2: %3 cells, %4 columns")
                                .arg(source.fileName())
                                .arg(lineNo)
                                .arg(cells.size())
                                .arg(out.columns.size()));
            QVariantList row;
            for (int i = 0; i < cells.size(); ++i)
                row << typed(cells.at(i), out.columns.at(i).type);
            out.rows << row;
        }
        // A table is written once its whole source has been read, so a bad row leaves no partial
        // output for it. Tables written before a failure remain.
        const auto written =
            administration::writeRecordFile(QDir(args.at(3)).filePath(table->tableName + QStringLiteral(".dat")), out);
        if (!written)
            return fail(written.message());
    }
    return 0;
}
