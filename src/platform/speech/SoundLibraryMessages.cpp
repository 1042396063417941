/*
 * Collects the sound library's error messages. Each message is formatted, prefixed and logged at
 * debug level with its source location. The first one since the last take is kept under a mutex
 * until TakeSoundLibraryMessage hands it out and clears it.
 */
#include "platform/speech/SoundLibraryMessages.h"

#include "platform/core/Logging.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace platform::speech {
namespace {

// Guards firstMessage between the handler that fills it and the function that takes it.
QMutex mutex;
QString firstMessage;

} // namespace

// ALSA's handler type is variadic, like printf.
void KeepSoundLibraryMessage(const char* file, int line, const char* function, int error, const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    // Longer text is cut at 511 bytes, and vsnprintf always ends the buffer with a terminator.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    QString message = QStringLiteral("ALSA: ") + QString::fromLocal8Bit(text);
    // The code may arrive negative, so its absolute value is looked up: -2 and 2 give the same
    // text.
    if (error != 0)
        message += QStringLiteral(": ") + qt_error_string(std::abs(error));
    qCDebug(lcSpeech, "%s (%s:%d, %s)", qUtf8Printable(message), file, line, function);
    const QMutexLocker lock(&mutex);
    // Later messages are only logged, so the kept one is the first, which names the cause.
    if (firstMessage.isEmpty())
        firstMessage = message;
}

QString TakeSoundLibraryMessage()
{
    const QMutexLocker lock(&mutex);
    // exchange returns the kept message and leaves it empty, so the next take sees only newer
    // messages.
    return std::exchange(firstMessage, QString());
}

} // namespace platform::speech
