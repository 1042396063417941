// Entry point for widget tests that look at what reaches a real X screen: it
// starts a private Xvfb, runs the tests on Qt's xcb platform there and stops
// the server at the end. Where no Xvfb can start, the tests run offscreen and
// skip themselves (they check QGuiApplication::platformName()).
#include <QApplication>
#include <QByteArray>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

class PrivateXServer {
public:
    PrivateXServer()
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        const QByteArray fd = QByteArray::number(ready[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.constData(), "-nolisten", "tcp", "-noreset",
                              "-screen", "0", "1024x768x24", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, ready[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(ready[1]);
        // The server writes its display number once it accepts connections.
        char c = 0;
        while (pid_ > 0 && read(ready[0], &c, 1) == 1 && c != '\n')
            number_ += c;
        close(ready[0]);
    }
    ~PrivateXServer()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // ":N", or empty when the server did not start.
    QByteArray Display() const { return number_.isEmpty() ? QByteArray() : ':' + number_; }

private:
    pid_t pid_ = -1;
    QByteArray number_;
};

} // namespace

int main(int argc, char** argv)
{
    PrivateXServer server;
    if (!server.Display().isEmpty()) {
        qputenv("DISPLAY", server.Display());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    int status = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    return status;
}
