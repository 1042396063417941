/*
 * Routes SIGTERM, SIGINT and SIGHUP to a handler on the GUI thread: OnSignal writes one byte into
 * a socket pair, and a notifier on the other end reads it and calls the stored handler from the
 * event loop.
 */
#include "platform/session/TerminationRequest.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// A signal handler may only write to a descriptor; the notifier on the other
// end of the pair brings the request onto the GUI thread.
int wakeFds[2] = {-1, -1};

extern "C" void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFds[0], &byte, 1);
}

struct Listener {
    std::function<void()> handler;
    QSocketNotifier* notifier = nullptr;
};

Listener& TheListener()
{
    static Listener listener;
    return listener;
}

void Listen()
{
    Listener& listener = TheListener();
    // The pair and the notifier are made once; later calls only swap the handler and the signal
    // actions.
    if (listener.notifier)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, wakeFds) != 0)
        return;
    listener.notifier = new QSocketNotifier(wakeFds[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(listener.notifier, &QSocketNotifier::activated, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(wakeFds[1], &byte, 1);
        if (TheListener().handler)
            TheListener().handler();
    });
}

} // namespace

void OnTerminationRequest(std::function<void()> handler)
{
    // Stored before the actions change, so a signal arriving right after finds the new handler.
    const bool listen = static_cast<bool>(handler);
    TheListener().handler = std::move(handler);
    if (listen)
        Listen();
    struct sigaction action {};
    action.sa_handler = listen ? OnSignal : SIG_DFL;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls the signal interrupts instead of letting them fail with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals)
        sigaction(signal, &action, nullptr);
}

} // namespace platform
