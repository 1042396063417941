#pragma once
// A desktop session's accessibility bus for one test, where a screen reader
// finds the programs it reads: a session D-Bus of its own and AT-SPI's bus
// launcher (at-spi2-core) in a runtime folder of its own, ended with the test
// process. A program started with Environment() joins it; Read() and Press()
// reach the program as a screen reader does, through atspi_client.py run by
// Debian's own python3 (its pyatspi).

#include "PrivateSession.h"

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace testsupport {

class AccessibilityBus {
public:
    AccessibilityBus();
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    // True once the bus and its launcher are up; otherwise Log() says why.
    bool IsRunning() const { return running_; }
    QString Log() const { return session_.Log(); }

    // `base` with the session's bus and runtime folder.
    QProcessEnvironment Environment(QProcessEnvironment base) const;
    // Tells the session that a screen reader runs, as a reader does when it
    // starts: programs switch their accessibility on.
    bool SwitchScreenReaderOn() const;
    // Ends the accessibility bus's launcher, which ends the bus, as a crash
    // of the bus or the session's end does.
    void Stop();

    // The application's tree as the reader sees it now (atspi_client.py
    // tree); empty while it is not on the bus.
    QJsonObject Read(const QString& application) const;
    // The first showing object of that role and name does its first action.
    bool Press(const QString& application, const QString& role, const QString& name) const;

    // What the application tells the reader from now for `seconds`: text,
    // name and value changes (atspi_client.py watch).
    class Watch {
    public:
        // Stops listening, as the reader does when it leaves.
        ~Watch();
        // Waits until the reader listens.
        bool Started();
        // Every change told so far, oldest first.
        QList<QJsonObject> Events();
        QProcess process;

    private:
        QList<QJsonObject> events_;
        bool started_ = false;
        void Take();
    };
    std::unique_ptr<Watch> StartWatching(const QString& application, int seconds) const;

private:
    QString RunClient(const QStringList& arguments) const;

    PrivateSession session_;
    QProcess launcher_;
    bool running_ = false;
};

// In a tree read from the bus: every object of that role (and name, when
// given), depth first.
QList<QJsonObject> FindAccessible(const QJsonObject& tree, const QString& role,
                                  const std::optional<QString>& name = std::nullopt);
// The object that has the keyboard focus (the state "focused").
std::optional<QJsonObject> FocusedAccessible(const QJsonObject& tree);
bool HasState(const QJsonObject& object, const QString& state);

} // namespace testsupport
