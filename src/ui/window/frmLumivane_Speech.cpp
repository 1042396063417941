// The English voice the window speaks its short phrases with. Other languages,
// or no working speech service, leave the program silent.

#include "ui/window/frmLumivane.h"

#include "app/ProgramState.h"
#include "platform/core/MessageLoop.h"

#include <algorithm>

namespace ui {
namespace {

constexpr int kSpeechPollMs = 250;
constexpr int32_t kEnglish = 0;
constexpr int32_t kFullVolume = 100;

} // namespace

void frmLumivane::InitSpeech()
{
    if (modLumivane.Settings.LanguageIndex != kEnglish)
        return;
    if (!Speech && makeVoice_)
        Speech = makeVoice_();
    if (Speech)
        Speech->Speak(QString(), {});
}

void frmLumivane::ApplyVolume()
{
    // At level 0 the voice keeps its volume; nothing is spoken anyway. A level
    // beyond 9 from the settings plays at full volume.
    if (Speech && modLumivane.Settings.SoundLevel >= 1)
        Speech->SetVolume(std::min((modLumivane.Settings.SoundLevel + 1) * 10, kFullVolume));
}

void frmLumivane::Say(const QString& text)
{
    if (Speech && modLumivane.Settings.SoundLevel >= 1)
        Speech->Speak(text,
                      platform::SpeakFlag::Async | platform::SpeakFlag::PurgeBeforeSpeak | platform::SpeakFlag::IsXml);
}

void frmLumivane::SayAndWait(const QString& phrase)
{
    Say(phrase);
    platform::Sleep(kSpeechGapMs);
    WaitSpeechDone();
}

void frmLumivane::WaitSpeechDone()
{
    while (Speech && Speech->RunningState() == platform::VoiceRunningState::Speaking) {
        platform::DoEvents();
        platform::Sleep(kSpeechPollMs);
    }
}

} // namespace ui
