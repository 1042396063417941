#pragma once
// The real program as a screen-reader or keyboard-only user meets it: started
// from a program folder of its own on an X display under openbox, joined to
// an accessibility bus of the test's own with a screen reader on, a simulated
// unit plugged in, and a loopback update site offering a firmware package one
// build newer than the unit's. Keys are typed as a user types them (xdotool,
// through XTEST); the screen is read from the suite's own display.

#include "AccessibilityBus.h"
#include "HttpTestServer.h"
#include "SimUnit.h"

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

class ProgramForAReader : public ::testing::Test {
protected:
    static constexpr const char* kApplication = "Lumivane.exe";
    static constexpr int kLimitMs = 60000;
    // The firmware the site offers, and its package's name.
    static constexpr const char* kNewFirmware = "1.2.8";

    void SetUp() override;
    void TearDown() override;

    // Starts the program on `display` (the suite's own by default) with the
    // screen reader on or off.
    void StartProgram(const QByteArray& display = qgetenv("DISPLAY"), bool screenReader = true);

    // Waits until the program has found the unit (its poll read the battery),
    // so that its keys react.
    void WaitUntilTheUnitIsFound() const;

    // The program as the reader reads it now.
    QJsonObject Read() const { return bus.Read(QString::fromLatin1(kApplication)); }
    // Reads until `seen` holds of the tree, and returns that tree; fails the
    // test with the last tree read when it never does.
    QJsonObject ReadUntil(const std::function<bool(const QJsonObject&)>& seen, const char* what) const;
    // The one showing object of that role and name, once there is one.
    QJsonObject WaitForShowing(const QString& role, const QString& name) const;

    // Types keys as the user does, into the window that has the focus
    // ("Tab", "shift+Tab", "space", "Return").
    void Type(const QStringList& keys) const;
    // Brings the program's window of that title to the front with the focus,
    // as the desktop's window switcher does.
    void Activate(const QString& title) const;
    // Tab until the reader says the push button `name` has the focus.
    void TabTo(const QString& name) const;

    QByteArray display;
    testsupport::AccessibilityBus bus;
    SimUnit unit;
    QTemporaryDir programDir;
    QTemporaryDir siteDir;
    std::unique_ptr<HttpTestServer> site;
    QProcess program;
};

// The first showing object of that role and name in the tree.
std::optional<QJsonObject> Showing(const QJsonObject& tree, const QString& role, const QString& name);
