#pragma once
// The speech voice the main window talks through. The program speaks through
// this interface only, so tests can hand the window a voice that records the
// phrases instead of sounding them.

#include <QFlags>
#include <QString>

namespace platform {

// How a phrase is spoken; the values are those of the original speech service.
enum class SpeakFlag {
    Async = 1,            // return at once; the voice speaks on its own
    PurgeBeforeSpeak = 2, // cut off whatever is being spoken or waits
    IsXml = 8,            // the text is SSML markup
};
Q_DECLARE_FLAGS(SpeakFlags, SpeakFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(SpeakFlags)

// The voice's running state, numbered as the original service numbers it.
enum class VoiceRunningState { Done = 1, Speaking = 2 };

class Voice {
public:
    virtual ~Voice() = default;
    // Without SpeakFlag::Async the call returns when the phrase, and what was
    // handed over before it, has been spoken, or once the phrase's deadline
    // (its playing time and a margin) has passed. Neither this nor
    // RunningState waits on a sound device beyond that: speech is a courtesy.
    virtual void Speak(const QString& text, SpeakFlags flags) = 0;
    // 0 (silent) to 100 (full); values beyond are clamped.
    virtual void SetVolume(int volume) = 0;
    virtual int Volume() const = 0;
    virtual VoiceRunningState RunningState() const = 0;
};

} // namespace platform
