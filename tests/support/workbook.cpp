/*
 * Builds a workbook through libxlsxwriter in one pass over sheets, rows and cells, choosing each
 * cell's form by the type its QVariant holds.
 */
#include "tests/support/workbook.h"

#include <QDate>
#include <QFile>

#include <xlsxwriter.h>

namespace testing_support {

void writeWorkbook(const QString& path, const QList<std::pair<QString, QList<QVariantList>>>& sheets)
{
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    // One format serves every date cell; without it a date would show as a bare day count.
    lxw_format* date = workbook_add_format(workbook);
    format_set_num_format(date, "yyyy-mm-dd");
    for (const auto& [name, rows] : sheets) {
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, name.toUtf8().constData());
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows.at(r).size(); ++c) {
                const QVariant& v = rows.at(r).at(c);
                const auto row = static_cast<lxw_row_t>(r);
                const auto col = static_cast<lxw_col_t>(c);
                if (v.typeId() == QMetaType::QString)
                    worksheet_write_string(sheet, row, col, v.toString().toUtf8().constData(), nullptr);
                else if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
                    worksheet_write_number(sheet, row, col, QDate(1899, 12, 30).daysTo(v.toDate()), date);
                else if (!v.isNull())
                    worksheet_write_number(sheet, row, col, v.toDouble(), nullptr);
            }
    }
    // Closing is what assembles and saves the file, and it also frees the workbook.
    workbook_close(workbook);
}

void writeSheet1(const QString& path, const QList<QVariantList>& rows)
{
    writeWorkbook(path, {{QStringLiteral("Sheet1"), rows}});
}

} // namespace testing_support
