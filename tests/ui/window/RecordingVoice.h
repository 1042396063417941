#pragma once
// A speech voice that records what the window says instead of sounding it.
// The test decides whether it is "speaking" at any moment.

#include "platform/speech/Voice.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

struct SpokenPhrase {
    QString Text;
    platform::SpeakFlags Flags;
};

struct VoiceRecord {
    QList<SpokenPhrase> Phrases;
    QList<int> Volumes; // every SetVolume, in order
    bool Speaking = false;
    bool Released = false;
    int Created = 0;
    // Called with each phrase as it is handed over, when set.
    std::function<void(const SpokenPhrase&)> Heard;

    // The asynchronous phrases only (the start-up's empty synchronous one left out).
    QStringList Said() const;
};

class RecordingVoice final : public platform::Voice {
public:
    explicit RecordingVoice(std::shared_ptr<VoiceRecord> record) : record_(std::move(record)) {}
    ~RecordingVoice() override { record_->Released = true; }

    void Speak(const QString& text, platform::SpeakFlags flags) override
    {
        record_->Phrases.append({text, flags});
        if (record_->Heard)
            record_->Heard(record_->Phrases.last());
    }
    void SetVolume(int volume) override
    {
        record_->Volumes.append(volume);
        volume_ = volume;
    }
    int Volume() const override { return volume_; }
    platform::VoiceRunningState RunningState() const override
    {
        return record_->Speaking ? platform::VoiceRunningState::Speaking : platform::VoiceRunningState::Done;
    }

private:
    std::shared_ptr<VoiceRecord> record_;
    int volume_ = 100;
};

inline QStringList VoiceRecord::Said() const
{
    QStringList said;
    for (const SpokenPhrase& phrase : Phrases) {
        if (phrase.Flags.testFlag(platform::SpeakFlag::Async))
            said.append(phrase.Text);
    }
    return said;
}
