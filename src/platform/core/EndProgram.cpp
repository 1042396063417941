#include "platform/core/EndProgram.h"

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

std::function<void(int)>& Handler()
{
    static std::function<void(int)> handler;
    return handler;
}

} // namespace

void EndProgram(int status)
{
    if (Handler()) {
        Handler()(status);
        return;
    }
    // The caller may sit deep inside nested event loops (a modal box) and must
    // not go on, so the process ends right here rather than unwinding them.
    // Nothing is lost: files are written whole, and output is flushed first.
    // Destructors are skipped on purpose: Qt's globals must not be torn down
    // under a live application object.
    std::fflush(nullptr);
    std::_Exit(status);
}

void SetEndProgramHandler(std::function<void(int)> handler)
{
    Handler() = std::move(handler);
}

} // namespace platform
