// Risk: a sound device that pushes back, underruns, fails, vanishes, is suspended or trickles holds the voice's thread
// past the phrase's deadline, loses or reorders samples, spins, or gives up without saying why (or says it every time).
#include "LogCapture.h"

#include "platform/speech/SoundDevice.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <numeric>
#include <thread>
#include <utility>
#include <vector>

using platform::speech::AlsaLibrary;
using platform::speech::CutOff;
using platform::speech::SoundDevice;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

// The log category whose warnings every case counts; warnings under any other category pass these
// checks unseen.
constexpr const char* kSpeech = "lumivane.platform.speech";
// At 22,050 samples a second, Phrase() is 22050 / 5 = 4410 samples and Speak writes pieces of
// 22050 / 20 = 1102 samples.
constexpr int kRate = 22050;
// A device that takes every sample it is given.
constexpr snd_pcm_sframes_t kAll = std::numeric_limits<snd_pcm_sframes_t>::max();
// A deadline a minute away, which the first test treats as no deadline: it adds nothing to that
// test's bound on waits.
constexpr milliseconds kFar(60000);

// How a wait for room in the device ends.
enum class Room {
    Ready,    // at once
    Later,    // after 20 ms
    Never,    // not before the wait's own limit
    Underrun, // the device reports an underrun
    Fails,    // the device cannot tell
};

// How far the device has got while it plays out what it holds.
struct Playing {
    // The value AvailDelay returns; a negative value also moves the scripted state through
    // StateAfter.
    int error;
    // AvailDelay reports the room as buffer minus this. With a buffer of 2205 and left 900, the
    // room is 1305.
    snd_pcm_sframes_t left; // of its buffer
    // Passed through unchanged as the delay AvailDelay reports.
    snd_pcm_sframes_t delay;
};

// What the scripted device answers, call by call; once a list runs out, its
// `then` list repeats.
struct Script {
    // A negative value makes every Open fail with that error; zero lets it succeed.
    int open = 0;
    // 2205 samples is 100 ms at kRate; GetParams reports a period of a quarter of it, 551.
    snd_pcm_uframes_t buffer = 2205;
    // A non-negative answer caps how many samples that write takes; a negative answer is returned
    // as the write's error.
    std::vector<snd_pcm_sframes_t> writes{};
    // Once the scripted answers run out, every write takes all it is offered.
    std::vector<snd_pcm_sframes_t> thenWrites{kAll};
    std::vector<Room> rooms{};
    // Once the scripted waits run out, every wait ends at once with room.
    std::vector<Room> thenRooms{Room::Ready};
    std::vector<int> resumes{};
    // Once the scripted answers run out, every resume succeeds.
    std::vector<int> thenResumes{0};
    std::vector<Playing> playing{};
    // Once the scripted answers run out, asking how far play-out has got reports -EPIPE with an
    // empty buffer, which puts the device in XRUN.
    std::vector<Playing> thenPlaying{{-EPIPE, 0, 0}};
};

// The scripted device of the running case and what it was asked.
struct Device {
    // Takes the script by value and moves it in, so a case's table entry is left untouched.
    explicit Device(Script answers) : script(std::move(answers)) {}
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    Script script;
    // Every sample the writes accepted, in the order they were accepted; compared whole with the
    // phrase.
    std::vector<int16_t> taken;
    // What State reports; each stub that changes the device's state sets it here.
    snd_pcm_state_t state = SND_PCM_STATE_OPEN;
    // Counts Writei calls, errors included, and is the index of the next scripted write answer.
    size_t writes = 0;
    // Atomic because the cut-off test reads it from a second thread.
    std::atomic<size_t> waits = 0;
    size_t resumes = 0;
    size_t playingAsked = 0;
    int opens = 0;
    int closes = 0;
    int prepares = 0;
    // Chosen by the latest PollDescriptors and read by PollRevents, so the two must be called in
    // that order for each wait.
    Room room = Room::Ready;
    // An eventfd created with a count of 1 is readable at once, so a poll on it returns
    // immediately.
    int ready = ::eventfd(1, EFD_CLOEXEC);
    // With a count of 0 and nothing writing to it, a poll on this one ends only on its timeout.
    int never = ::eventfd(0, EFD_CLOEXEC);
    // Armed on each Later wait to become readable 20 ms on.
    int later = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);

    ~Device()
    {
        for (int fd : {ready, never, later})
            ::close(fd);
    }
};

// The stubs are plain functions with no context argument, so they reach the running case's device
// through this; it is set only while a Scripted exists.
Device* device = nullptr;
char pcmHandle;
// The handle Open hands out; only its address is used, and no stub dereferences it.
snd_pcm_t* const kPcm = reinterpret_cast<snd_pcm_t*>(&pcmHandle);

// Walks `list` and then cycles through `then`. With list {700, -EAGAIN} and then {300, -EAGAIN},
// indices 0 to 4 give 700, -EAGAIN, 300, -EAGAIN, 300; `then` must not be empty.
template <typename T>
T Next(const std::vector<T>& list, const std::vector<T>& then, size_t index)
{
    return index < list.size() ? list[index] : then[(index - list.size()) % then.size()];
}

// Maps an error to the state it leaves the device in; any other error, such as -EAGAIN, keeps the
// current state.
snd_pcm_state_t StateAfter(int error)
{
    switch (error) {
    case -EPIPE:
        return SND_PCM_STATE_XRUN;
    case -ESTRPIPE:
        return SND_PCM_STATE_SUSPENDED;
    case -ENODEV:
        return SND_PCM_STATE_DISCONNECTED;
    default:
        return device->state;
    }
}

int SetErrorHandler(snd_lib_error_handler_t)
{
    return 0;
}

// Counts every attempt, failed ones too, so a test can see that each phrase tries the device
// again.
int Open(snd_pcm_t** pcm, const char*, snd_pcm_stream_t, int)
{
    ++device->opens;
    if (device->script.open < 0)
        return device->script.open;
    *pcm = kPcm;
    device->state = SND_PCM_STATE_PREPARED;
    return 0;
}

int SetParams(snd_pcm_t*, snd_pcm_format_t, snd_pcm_access_t, unsigned, unsigned, int, unsigned)
{
    return 0;
}

int GetParams(snd_pcm_t*, snd_pcm_uframes_t* buffer, snd_pcm_uframes_t* period)
{
    *buffer = device->script.buffer;
    *period = device->script.buffer / 4;
    return 0;
}

// Takes the smaller of the count offered and the scripted answer. Offered 1102 against an answer
// of 700, it appends 700 samples and returns 700.
snd_pcm_sframes_t Writei(snd_pcm_t*, const void* samples, snd_pcm_uframes_t count)
{
    const snd_pcm_sframes_t answer = Next(device->script.writes, device->script.thenWrites, device->writes++);
    // An error takes no samples.
    if (answer < 0) {
        device->state = StateAfter(int(answer));
        return answer;
    }
    const auto taken = std::min(snd_pcm_sframes_t(count), answer);
    const auto* first = static_cast<const int16_t*>(samples);
    device->taken.insert(device->taken.end(), first, first + taken);
    // Any write that is not an error sets RUNNING, even one that takes zero samples.
    device->state = SND_PCM_STATE_RUNNING;
    return taken;
}

int PollDescriptorsCount(snd_pcm_t*)
{
    return 1;
}

// Each call counts as one wait and consumes the next scripted Room.
int PollDescriptors(snd_pcm_t*, pollfd* descriptors, unsigned)
{
    device->room = Next(device->script.rooms, device->script.thenRooms, device->waits++);
    int fd = device->ready;
    if (device->room == Room::Never) {
        fd = device->never;
    } else if (device->room == Room::Later) {
        // The interval is zero, so the timer fires once, 20 ms after this call.
        const itimerspec in20ms{{0, 0}, {0, 20000000}};
        ::timerfd_settime(device->later, 0, &in20ms, nullptr);
        fd = device->later;
    }
    *descriptors = {fd, POLLIN, 0};
    return 1;
}

int PollRevents(snd_pcm_t*, pollfd* descriptors, unsigned, unsigned short* revents)
{
    *revents = 0;
    // Without POLLIN the poll ended on its timeout, so no event is reported.
    if (!(descriptors->revents & POLLIN))
        return 0;
    switch (device->room) {
    case Room::Fails:
        return -EIO;
    case Room::Underrun:
        // An underrun shows as POLLERR with the device left in XRUN.
        device->state = SND_PCM_STATE_XRUN;
        *revents = POLLERR;
        return 0;
    default:
        *revents = POLLOUT;
        return 0;
    }
}

int Resume(snd_pcm_t*)
{
    // Only a zero answer moves the device to RUNNING; errors such as -EAGAIN leave it suspended.
    const int answer = Next(device->script.resumes, device->script.thenResumes, device->resumes++);
    if (answer == 0)
        device->state = SND_PCM_STATE_RUNNING;
    return answer;
}

snd_pcm_state_t State(snd_pcm_t*)
{
    return device->state;
}

const char* StateName(snd_pcm_state_t state)
{
    // Only RUNNING gets its own name, which is why the stall warnings are checked for "stream
    // RUNNING".
    return state == SND_PCM_STATE_RUNNING ? "RUNNING" : "OTHER";
}

int Start(snd_pcm_t*)
{
    device->state = SND_PCM_STATE_RUNNING;
    return 0;
}

int AvailDelay(snd_pcm_t*, snd_pcm_sframes_t* room, snd_pcm_sframes_t* delay)
{
    const Playing answer = Next(device->script.playing, device->script.thenPlaying, device->playingAsked++);
    *room = snd_pcm_sframes_t(device->script.buffer) - answer.left;
    *delay = answer.delay;
    if (answer.error < 0)
        device->state = StateAfter(answer.error);
    return answer.error;
}

int Drop(snd_pcm_t*)
{
    // Leaves SETUP; only a later Prepare makes the device ready for a write again.
    device->state = SND_PCM_STATE_SETUP;
    return 0;
}

int Prepare(snd_pcm_t*)
{
    // Counted so that recoveries can be observed.
    ++device->prepares;
    device->state = SND_PCM_STATE_PREPARED;
    return 0;
}

// Counts the close and leaves the state as it is; tests expect one close when a device is given
// up.
int Close(snd_pcm_t*)
{
    ++device->closes;
    return 0;
}

const char* ErrorText(int error)
{
    // The codes are negative, so the error is negated first: -EPIPE gives "Broken pipe", as the
    // expected warnings show.
    return std::strerror(-error);
}

// Aggregate initialisation is positional, so these must stay in the order of AlsaLibrary's
// members.
const AlsaLibrary kScripted{SetErrorHandler, Open,        SetParams, GetParams, Writei,    PollDescriptorsCount,
                            PollDescriptors, PollRevents, Resume,    State,     StateName, Start,
                            AvailDelay,      Drop,        Prepare,   Close,     ErrorText};

// A phrase of 200 ms whose every sample differs from its neighbours.
std::vector<int16_t> Phrase()
{
    std::vector<int16_t> samples(kRate / 5);
    // Counts up from -2000 to 2409, so any lost, repeated or reordered sample makes `taken` differ
    // from the phrase.
    std::iota(samples.begin(), samples.end(), int16_t(-2000));
    return samples;
}

// Plays `phrase` as the voice does, in pieces of 50 ms, then finishes it
// unless a write gave up; true when every write went through.
bool Speak(SoundDevice& output, const std::vector<int16_t>& phrase, Clock::time_point deadline, bool cutOff = false)
{
    constexpr size_t kPiece = kRate / 20;
    for (size_t at = 0; at < phrase.size(); at += kPiece) {
        // The last of five pieces is 4410 - 4 × 1102 = 2 samples.
        if (!output.Write(phrase.data() + at, int(std::min(kPiece, phrase.size() - at)), deadline))
            return false;
    }
    output.Finish(cutOff, deadline);
    return true;
}

// The scripted device answers while it exists.
class Scripted {
public:
    // Points the stubs at `answering`; it must be declared after the Device, so that it is
    // destroyed first and the pointer never dangles.
    explicit Scripted(Device& answering) { device = &answering; }
    ~Scripted() { device = nullptr; }
    Scripted(const Scripted&) = delete;
    Scripted& operator=(const Scripted&) = delete;
};

} // namespace

// Each case runs with a fresh device, voice output and log capture, so no answer, count or warning
// carries over from one case to the next.
TEST(ScriptedSoundDevice, EachErrorBranchEndsThePhraseHeardOrToldAndByItsDeadline)
{
    // Turns a designated-initialiser list into a Script, so each table entry spells out only the
    // answers it changes.
    const auto S = [](Script script) { return script; };
    const struct {
        const char* name;
        Script script;
        milliseconds deadline;
        // The one warning, from its start; none when the phrase is heard whole.
        QString warning;
    } cases[] = {
        {"-EAGAIN, then room", S({.writes = {700, -EAGAIN, 0, -EAGAIN}}), kFar, {}},
        {"room a while later, piece by piece", S({.thenWrites = {300, -EAGAIN}, .thenRooms = {Room::Later}}), kFar, {}},
        {"an underrun recovers", S({.writes = {500, -EPIPE}}), kFar, {}},
        {"an underrun reported by a wait recovers", S({.writes = {-EAGAIN}, .rooms = {Room::Underrun}}), kFar, {}},
        {"failing again before a sample", S({.writes = {900, -EPIPE, -EPIPE}}), kFar,
         "The sound device fails (ALSA: Broken pipe)"},
        {"a wait that fails", S({.writes = {-EAGAIN}, .rooms = {Room::Fails}}), kFar,
         "The sound device fails (ALSA: Input/output error)"},
        {"vanishing mid-phrase", S({.writes = {600, -ENODEV}}), kFar,
         "The sound device is gone (ALSA: No such device)"},
        {"vanishing while it plays out", S({.playing = {{0, 900, 900}, {-ENODEV, 0, 0}}}), kFar,
         "The sound device is gone (ALSA: No such device)"},
        {"suspended, resumed", S({.writes = {-ESTRPIPE}, .resumes = {-EAGAIN, -EAGAIN, 0}}), kFar, {}},
        {"suspended, cannot resume, started afresh", S({.writes = {-ESTRPIPE}, .resumes = {-ENOSYS}}), kFar, {}},
        {"suspended past the deadline", S({.writes = {-ESTRPIPE}, .thenResumes = {-EAGAIN}}), milliseconds(300),
         "The sound device is suspended (ALSA: Streams pipe error)"},
        {"takes nothing", S({.writes = {2205}, .thenWrites = {-EAGAIN}, .thenRooms = {Room::Never}}), kFar,
         "The sound device stalls (ALSA: stream RUNNING"},
        {"trickles", S({.thenWrites = {20, -EAGAIN}, .thenRooms = {Room::Later}}), milliseconds(300),
         "The sound device stalls (ALSA: stream RUNNING"},
        {"plays out a tail beyond its buffer", S({.playing = {{0, 1000, 1400}, {0, 0, 400}}}), kFar, {}},
        {"holds its last samples", S({.thenPlaying = {{0, 5, 5}}}), kFar,
         "The sound device stalls (ALSA: stream RUNNING, 5 samples unplayed)"},
    };
    const std::vector<int16_t> phrase = Phrase();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Device scripted{c.script};
        const Scripted answering(scripted);
        CutOff cutOff;
        // Declared after `answering`, so the output is destroyed while the stubs still reach this
        // case's device.
        SoundDevice output(kRate, cutOff, &kScripted);
        testsupport::LogCapture log;

        const Clock::time_point deadline = Clock::now() + c.deadline;
        const bool written = Speak(output, phrase, deadline);
        const QStringList warnings = log.Warnings(kSpeech);
        // An empty warning means the phrase must be heard whole, with nothing written and nothing
        // closed.
        if (c.warning.isEmpty()) {
            EXPECT_TRUE(written);
            EXPECT_TRUE(scripted.taken == phrase) << "lost or reordered: " << scripted.taken.size() << " samples taken";
            EXPECT_EQ(scripted.closes, 0);
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
        } else {
            EXPECT_EQ(scripted.closes, 1) << "the device given up is closed";
            ASSERT_EQ(warnings.size(), 1) << warnings.join(u'\n').toStdString();
            EXPECT_TRUE(warnings[0].startsWith(c.warning)) << warnings[0].toStdString();
        }
        // Every wait ends on the device or the clock; a poll of the device
        // every millisecond would ask it about a thousand times a second.
        const size_t allowed = 100 + size_t(c.deadline == kFar ? 0 : c.deadline.count() / 10);
        // For a 300 ms deadline the bound is 100 + 300 / 10 = 130 calls, where a one-millisecond
        // poll would make about 300.
        EXPECT_LT(scripted.waits + scripted.playingAsked + scripted.resumes, allowed);
    }
}

TEST(ScriptedSoundDevice, ACutOffEndsAWaitForTheDeviceAtOnce)
{
    // A buffer of ten minutes: only the cut-off ends the wait before the
    // deadline.
    Device scripted{{.buffer = kRate * 600, .writes = {1000}, .thenWrites = {-EAGAIN}, .thenRooms = {Room::Never}}};
    const Scripted answering(scripted);
    CutOff cutOff;
    SoundDevice output(kRate, cutOff, &kScripted);
    testsupport::LogCapture log;
    // Sets the cut-off only once the device has begun a wait, so it is the wait, not a write, that
    // the cut-off ends.
    std::thread purge([&] {
        while (scripted.waits == 0)
            std::this_thread::yield();
        cutOff.Set();
    });

    const std::vector<int16_t> phrase = Phrase();
    const Clock::time_point deadline = Clock::now() + kFar;
    // The first write takes 1000 of its 1102 samples. Later writes get -EAGAIN and a wait that
    // never finds room, so only the cut-off ends it.
    EXPECT_TRUE(Speak(output, phrase, deadline, true));
    purge.join();
    EXPECT_LT(Clock::now(), deadline) << "the wait outlasted the cut-off";
    EXPECT_EQ(scripted.taken.size(), size_t(1000));
    EXPECT_EQ(scripted.closes, 0);
    EXPECT_EQ(scripted.state, SND_PCM_STATE_PREPARED) << "what was left is dropped, ready for the next phrase";
    EXPECT_TRUE(log.Warnings(kSpeech).isEmpty());
}

TEST(ScriptedSoundDevice, EachCauseIsToldOnceUntilAPhraseIsHeardWhole)
{
    Device scripted{{.open = -ENOENT}};
    const Scripted answering(scripted);
    CutOff cutOff;
    SoundDevice output(kRate, cutOff, &kScripted);
    testsupport::LogCapture log;
    const std::vector<int16_t> phrase = Phrase();
    // Resets the write index so that each phrase starts at the first of its own scripted answers.
    const auto speak = [&](std::vector<snd_pcm_sframes_t> writes) {
        scripted.script.writes = std::move(writes);
        scripted.writes = 0;
        return Speak(output, phrase, Clock::now() + kFar);
    };

    // The open keeps failing with -ENOENT, yet only one warning is expected for both phrases.
    EXPECT_FALSE(speak({}));
    EXPECT_FALSE(speak({}));
    EXPECT_EQ(scripted.opens, 2) << "each phrase tries the device again";
    scripted.script.open = 0;
    // An underrun followed by a second failure before any sample is taken gives up on the phrase.
    EXPECT_FALSE(speak({-EPIPE, -EPIPE}));
    EXPECT_FALSE(speak({-EPIPE, -EPIPE}));
    EXPECT_EQ(log.Warnings(kSpeech),
              (QStringList{"No sound device could be opened (ALSA: No such file or directory); the phrases go unheard",
                           "The sound device fails (ALSA: Broken pipe); the phrases it fails on go unheard"}));
    // Heard whole, the device works again, so its next failure is news.
    EXPECT_TRUE(speak({}));
    // After a phrase is heard whole, the same failure is warned about again, making three
    // warnings.
    EXPECT_FALSE(speak({-EPIPE, -EPIPE}));
    EXPECT_EQ(log.Warnings(kSpeech).size(), 3);
}
