#include "platform/core/EndProgram.h"

#include <QCoreApplication>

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
    // Every event loop is told to quit, but the caller may sit deep inside
    // one (a modal box) and must not go on; so the process ends right here.
    // Nothing is lost: files are written whole, and output is flushed first.
    // Destructors are skipped on purpose: Qt's globals must not be torn down
    // under a live application object.
    QCoreApplication::exit(status);
    std::fflush(nullptr);
    std::_Exit(status);
}

void SetEndProgramHandler(std::function<void(int)> handler)
{
    Handler() = std::move(handler);
}

} // namespace platform
