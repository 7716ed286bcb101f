#pragma once
// Spoken amounts at the counter: a sound file for the word, then one per character of the amount
// in Chinese capital numerals. Each announcement plays on a short-lived worker thread of its own;
// the only state the workers share is the flag that one of them is playing.

#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>

namespace foundation {

/// The sound files of one announcement in playing order, as names inside the `Sound/` folder:
/// word + ".wav", then one file per character of `MoneyToChinese(amount)`. For "收款" and 12.5:
/// 收款.wav 壹.wav 拾.wav 贰.wav 元.wav 伍.wav 角.wav.
QStringList announcementFiles(const QString& word, double amount);

/// Plays one existing sound file to its end; called on the worker thread. The default plays
/// through Qt Multimedia and returns at once when there is no audio device.
using SoundPlayback = std::function<void(const QString& path)>;
/// Replaces the playback (tests record instead of playing); an empty one restores the default.
void setSoundPlayback(SoundPlayback playback);

/// The worker thread of one announcement: it waits, polling every 500 ms, until no other
/// announcement is playing, claims the turn, plays the files of `soundFolder` that exist (missing
/// ones are skipped) and releases the turn. It deletes itself when finished.
class TPlaySoundThread : public QThread
{
    Q_OBJECT
public:
    TPlaySoundThread(const QString& word, double amount, const QString& soundFolder);

protected:
    void run() override;

private:
    const QString m_word;
    const double m_amount;
    const QString m_soundFolder;
};

/// Announces the amount with the word ("总计", "收款", "找零") and returns at once. Does nothing for
/// the amount 0 and returns null; otherwise returns the started worker, which the caller need not
/// keep (it frees itself once finished and control is back in the event loop).
TPlaySoundThread* SpeakAmount(const QString& word, double amount);

} // namespace foundation
