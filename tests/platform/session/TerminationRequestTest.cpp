// Risk: a termination signal kills the program outright instead of reaching
// the GUI thread as a request to close.

#include "platform/session/TerminationRequest.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

int RequestsAfterSignal(int signal)
{
    int requests = 0;
    platform::OnTerminationRequest([&] { ++requests; });
    std::raise(signal);
    QElapsedTimer waited;
    waited.start();
    while (requests == 0 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    platform::OnTerminationRequest({});
    return requests;
}

} // namespace

TEST(TerminationRequest, EachSignalArrivesOnceOnTheGuiThread)
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        EXPECT_EQ(RequestsAfterSignal(signal), 1);
    }
}
