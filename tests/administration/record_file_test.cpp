/*
 * Writes a table with its columns and rows to a file and reads it back, comparing value by value,
 * then feeds the reader contents it must refuse. Both tests work in a temporary folder that is
 * removed with its object.
 */
#include "administration/record_file.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using administration::RecordFile;

TEST(RecordFile, EveryTypeRoundTrips)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("T.dat"));
    // Quotes, tab and line break need escaping in a format that keeps one row per line. The bytes
    // are given with their length, as a plain literal would end at the leading zero. The second
    // row holds a null for each type.
    RecordFile file{QStringLiteral("T"),
                    {{QStringLiteral("S"), QStringLiteral("varchar")},
                     {QStringLiteral("N"), QStringLiteral("numeric")},
                     {QStringLiteral("I"), QStringLiteral("int")},
                     {QStringLiteral("D"), QStringLiteral("datetime")},
                     {QStringLiteral("B"), QStringLiteral("image")}},
                    {{QStringLiteral("引号\"'\t换行\n"), 12.3456, 7, QStringLiteral("2026-01-02 03:04:05"),
                      QByteArray("\x00\xff", 2)},
                     {QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}}};
    ASSERT_TRUE(administration::writeRecordFile(path, file));
    const auto read = administration::readRecordFile(path);
    ASSERT_TRUE(read) << read.message().toStdString();
    EXPECT_EQ(read->table, QStringLiteral("T"));
    ASSERT_EQ(read->rows.size(), 2);
    EXPECT_EQ(read->rows.at(0).at(0).toString(), file.rows.at(0).at(0).toString());
    EXPECT_DOUBLE_EQ(read->rows.at(0).at(1).toDouble(), 12.3456);
    EXPECT_EQ(read->rows.at(0).at(2).toLongLong(), 7);
    EXPECT_EQ(read->rows.at(0).at(3).toString(), QStringLiteral("2026-01-02 03:04:05"));
    EXPECT_EQ(read->rows.at(0).at(4).toByteArray(), QByteArray("\x00\xff", 2));
    // A null must come back as null, not as an empty text or 0.
    for (const QVariant& v : read->rows.at(1))
        EXPECT_TRUE(v.isNull());
}

TEST(RecordFile, DamagedFilesAreRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("T.dat"));
    // An empty file, a first line that is not JSON, and a header with one column followed by a row
    // of two values.
    for (const char* content :
         {"", "not json\n", "{\"table\":\"T\",\"columns\":[{\"name\":\"A\",\"type\":\"int\"}]}\n[1,2]\n"}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        // Closed before reading, so the content has left the write buffer.
        f.close();
        EXPECT_FALSE(administration::readRecordFile(path)) << content;
    }
}
