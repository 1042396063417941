#pragma once
// A simulated unit plus a recording stand-in for the program's message box
// and for the program's ending, so the device link's failure paths can be
// watched without a window and without the test process ending.

#include "SimUnit.h"

#include "app/ProgramState.h"
#include "app/UserInterface.h"
#include "platform/core/EndProgram.h"

#include <QList>

#include <gtest/gtest.h>

struct ShownMessage {
    QString prompt;
    std::optional<QString> title;
    QStringList buttons;
};

class RecordingMessageBox final : public CustomMessageBox {
public:
    explicit RecordingMessageBox(QList<ShownMessage>& shown, int32_t answer) : shown_(shown), answer_(answer) {}
    int32_t ShowMsg(const QString& prompt, const std::optional<QString>& title, const QStringList& buttons) override
    {
        shown_.append({prompt, title, buttons});
        return answer_;
    }

private:
    QList<ShownMessage>& shown_;
    int32_t answer_;
};

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        SetCustomMessageFactory([this] { return std::make_unique<RecordingMessageBox>(shown, messageAnswer); });
        platform::SetEndProgramHandler([this](int status) { endings.append(status); });
    }

    void TearDown() override
    {
        platform::SetEndProgramHandler({});
        SetCustomMessageFactory({});
        ResetProgramState();
    }

    SimUnit unit;
    QList<ShownMessage> shown;
    QList<int> endings;
    int32_t messageAnswer = 1;
};
