#include "foundation/devices/sound.h"

#include "foundation/core/program_folder.h"
#include "foundation/print/print_values.h"

#include <QAudioDevice>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace foundation {
namespace {

constexpr unsigned long kPollMilliseconds = 500;

// Set while one announcement plays; claimed and released only by the workers.
std::atomic<bool> g_playing{false};

std::mutex g_playbackMutex;
SoundPlayback g_playback;

// Longest a file of this size can play: 8 kHz 8-bit mono is the slowest PCM a WAV file holds.
// Keeps a worker from waiting forever on a device that never reports the end.
int longestPlayingMilliseconds(const QString& path)
{
    constexpr qint64 slowestBytesPerSecond = 8000;
    const qint64 size = QFileInfo(path).size();
    return static_cast<int>(std::min<qint64>(2000 + size * 1000 / slowestBytesPerSecond, 600000));
}

// QSoundEffect needs an event loop in its own thread: the worker runs a local one until the file
// has played to its end, failed to load, or run past its longest playing time.
void playWithSoundEffect(const QString& path)
{
    if (QMediaDevices::audioOutputs().isEmpty())
        return;
    QSoundEffect effect;
    QEventLoop loop;
    bool done = false;
    const auto finish = [&done, &loop] {
        done = true;
        loop.quit();
    };
    QObject::connect(&effect, &QSoundEffect::statusChanged, &loop, [&effect, &finish] {
        if (effect.status() == QSoundEffect::Ready && !effect.isPlaying())
            effect.play();
        else if (effect.status() == QSoundEffect::Error)
            finish();
    });
    QObject::connect(&effect, &QSoundEffect::playingChanged, &loop, [&effect, &finish] {
        if (!effect.isPlaying())
            finish();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, finish);
    guard.start(longestPlayingMilliseconds(path));
    effect.setSource(QUrl::fromLocalFile(path));
    if (!done)
        loop.exec();
}

SoundPlayback currentPlayback()
{
    std::lock_guard lock(g_playbackMutex);
    if (g_playback)
        return g_playback;
    return playWithSoundEffect;
}

// Holds the turn for the life of the object; waits for it first.
class SoundTurn
{
public:
    SoundTurn()
    {
        bool expected = false;
        while (!g_playing.compare_exchange_strong(expected, true)) {
            expected = false;
            QThread::msleep(kPollMilliseconds);
        }
    }
    ~SoundTurn() { g_playing.store(false); }
    SoundTurn(const SoundTurn&) = delete;
    SoundTurn& operator=(const SoundTurn&) = delete;
};

} // namespace

QStringList announcementFiles(const QString& word, double amount)
{
    const QString suffix = QStringLiteral(".wav");
    QStringList files{word + suffix};
    for (const QChar c : MoneyToChinese(amount))
        files << QString(c) + suffix;
    return files;
}

void setSoundPlayback(SoundPlayback playback)
{
    std::lock_guard lock(g_playbackMutex);
    g_playback = std::move(playback);
}

TPlaySoundThread::TPlaySoundThread(const QString& word, double amount, const QString& soundFolder)
    : m_word(word), m_amount(amount), m_soundFolder(soundFolder)
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TPlaySoundThread::run()
{
    const QStringList files = announcementFiles(m_word, m_amount);
    const SoundPlayback play = currentPlayback();
    const QDir folder(m_soundFolder);
    SoundTurn turn;
    for (const QString& file : files) {
        const QString path = folder.filePath(file);
        if (QFileInfo(path).isFile())
            play(path);
    }
}

TPlaySoundThread* SpeakAmount(const QString& word, double amount)
{
    if (amount == 0.0)
        return nullptr;
    // The folder is resolved here: the program folder belongs to the user-interface thread.
    auto* worker = new TPlaySoundThread(word, amount, ProgramFolder::filePath(QStringLiteral("Sound")));
    worker->start();
    return worker;
}

} // namespace foundation
