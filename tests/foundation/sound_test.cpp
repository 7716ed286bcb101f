// Spoken amounts: the sound files of an announcement, one announcement at a time, and files that
// are missing passed over.

#include "foundation/core/program_folder.h"
#include "foundation/devices/sound.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using foundation::SpeakAmount;
using foundation::TPlaySoundThread;

namespace {

struct FilesCase
{
    const char* word;
    double amount;
    const char* files; ///< names without ".wav", separated by blanks
};

class AnnouncementFilesTest : public ::testing::TestWithParam<FilesCase>
{
};

TEST_P(AnnouncementFilesTest, WordFileThenOneFilePerCharacterOfTheAmount)
{
    // The expected names are split at single blanks, so a doubled blank in a case would ask for a
    // file called just ".wav".
    const FilesCase& c = GetParam();
    QStringList expected;
    for (const QString& name : QString::fromUtf8(c.files).split(QLatin1Char(' ')))
        expected << name + QStringLiteral(".wav");
    EXPECT_EQ(foundation::announcementFiles(QString::fromUtf8(c.word), c.amount), expected);
}

// The word always comes first and each character of the amount is one file. 12.5 gives 壹 拾 贰 元 伍
// 角. 0.05 has no 元 part and begins with 零, while 1.05 puts 零 between 元 and 伍 分 for the missing 角.
// 10000 ends in 整 with no 元 file, and a negative amount puts 负 straight after the word.
INSTANTIATE_TEST_SUITE_P(Amounts, AnnouncementFilesTest,
                         ::testing::Values(FilesCase{"收款", 12.5, "收款 壹 拾 贰 元 伍 角"},
                                           FilesCase{"找零", 0.05, "找零 零 伍 分"},
                                           FilesCase{"总计", 1.05, "总计 壹 元 零 伍 分"},
                                           FilesCase{"总计", 10000, "总计 壹 万 整"},
                                           FilesCase{"找零", -12.5, "找零 负 壹 拾 贰 元 伍 角"}));

/// Stands in for the sound device: records the files played and how many played at once.
class PlaybackRecorder
{
public:
    PlaybackRecorder()
    {
        // The callback holds a bare pointer to this recorder, so workers must have ended before it
        // is destroyed. That is why the tests that start announcements call finish() first.
        foundation::setSoundPlayback([this](const QString& path) { play(path); });
    }
    ~PlaybackRecorder() { foundation::setSoundPlayback({}); }
    // A copy would not receive anything, because the installed callback keeps pointing at the
    // original.
    PlaybackRecorder(const PlaybackRecorder&) = delete;
    PlaybackRecorder& operator=(const PlaybackRecorder&) = delete;

    QStringList played() const
    {
        std::lock_guard lock(m_mutex);
        return m_played;
    }
    int mostAtOnce() const
    {
        std::lock_guard lock(m_mutex);
        return m_mostAtOnce;
    }

private:
    void play(const QString& path)
    {
        {
            // This lock ends before the sleep below. If it were held through the sleep, a second
            // announcement would wait here and m_mostAtOnce could never rise above 1, whatever the
            // threads did.
            std::lock_guard lock(m_mutex);
            m_played << QFileInfo(path).completeBaseName();
            // Two overlapping announcements bring m_playing to 2 and the maximum keeps it, even
            // after both have counted down again.
            m_mostAtOnce = std::max(m_mostAtOnce, ++m_playing);
        }
        // The file's playing time, so that two announcements playing at once would meet here.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::lock_guard lock(m_mutex);
        --m_playing;
    }

    mutable std::mutex m_mutex;
    QStringList m_played;
    int m_playing = 0;
    int m_mostAtOnce = 0;
};

/// A program folder whose `Sound/` holds the named files.
class SoundFolder
{
public:
    explicit SoundFolder(const QStringList& names)
    {
        // The folder has to exist first, because opening a QFile for writing creates the file but
        // not its directory.
        QDir(m_dir.path()).mkpath(QStringLiteral("Sound"));
        for (const QString& name : names) {
            QFile file(m_dir.filePath(QStringLiteral("Sound/") + name + QStringLiteral(".wav")));
            // Opening is enough to create the file. It stays empty, since the recorder takes the
            // place of real playback and reads only the name.
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        foundation::ProgramFolder::setPath(m_dir.path());
    }
    // The path is reset in the destructor body, before m_dir is destroyed and deletes the folder,
    // so the program folder does not go on naming a removed directory.
    ~SoundFolder() { foundation::ProgramFolder::setPath(QString()); }

private:
    QTemporaryDir m_dir;
};

QStringList names(const char* text)
{
    return QString::fromUtf8(text).split(QLatin1Char(' '));
}

/// Waits for the workers to end and lets them free themselves.
void finish(std::initializer_list<TPlaySoundThread*> workers)
{
    // wait() blocks until the thread has ended. A null worker fails the assertion, which returns
    // from this helper only, not from the calling test.
    for (TPlaySoundThread* worker : workers)
        ASSERT_TRUE(worker && worker->wait());
    QCoreApplication::sendPostedEvents();
    // Deferred deletions have to be asked for by type, because outside a running event loop the
    // plain call above leaves them in the queue. The plain call goes first so that anything it
    // delivers can still request a deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(SpeakAmount, AmountZeroStartsNothing)
{
    // The files for a spoken zero are all there, so the silence must come from the amount and not
    // from missing files.
    SoundFolder folder(names("找零 零 元 整"));
    PlaybackRecorder recorder;
    EXPECT_EQ(SpeakAmount(QStringLiteral("找零"), 0), nullptr);
    EXPECT_TRUE(recorder.played().isEmpty());
}

TEST(SpeakAmount, TwoAnnouncementsStartedTogetherPlayOneAfterTheOther)
{
    SoundFolder folder(names("收款 找零 壹 拾 贰 元 伍 角"));
    PlaybackRecorder recorder;
    TPlaySoundThread* received = SpeakAmount(QStringLiteral("收款"), 12.5);
    TPlaySoundThread* change = SpeakAmount(QStringLiteral("找零"), 2.5);
    finish({received, change});

    const QStringList first = names("收款 壹 拾 贰 元 伍 角");
    const QStringList second = names("找零 贰 元 伍 角");
    const QStringList played = recorder.played();
    // Which worker gets its turn first is not fixed, so both orders pass. Files of the two
    // announcements mixed together match neither.
    EXPECT_TRUE(played == first + second || played == second + first) << played.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(recorder.mostAtOnce(), 1);
}

TEST(SpeakAmount, MissingFilesAreSkipped)
{
    // 拾, 贰 and 伍 have no file here. Of the seven names for 12.5, the four that exist must still
    // play, in their usual order.
    SoundFolder folder(names("收款 壹 元 角"));
    PlaybackRecorder recorder;
    finish({SpeakAmount(QStringLiteral("收款"), 12.5)});
    EXPECT_EQ(recorder.played(), names("收款 壹 元 角"));
}

} // namespace
