/*
 * A gtest fixture base for flashing tests: SetUp sends every custom message box to a scripted box,
 * and plain messages and program endings into lists, then plugs the simulated unit in and clears
 * its log. The scripted box records each prompt in asked and takes its reply from the front of
 * answers, so a test queues replies with AnswerWith before it calls Flash. Flash passes the
 * package path, target and bar to usbMessageHandler::FlashFirmware, counting each poll and running
 * onPoll when set. TearDown removes the handlers first, because each one captures this and must
 * not outlive the fixture.
 */
#pragma once
// A simulated unit ready to be flashed (plugged in, English, firmware 2.0.0),
// packages built in a temporary folder, a message box answered by script, and
// a stand-in for the main window's poll routine.

#include "../package/PackageTestSupport.h"
#include "SimUnit.h"

#include "app/Languages.h"
#include "app/Messages.h"
#include "app/ProgramState.h"
#include "app/UserInterface.h"
#include "device/Flasher.h"
#include "device/UsbMessageHandler.h"
#include "platform/core/EndProgram.h"

#include <QStringList>

#include <deque>
#include <functional>

// One record per ScriptedMessageBox::ShowMsg call, kept in the order the prompts were asked.
struct AskedMessage {
    QString prompt;
    QStringList buttons;
};

class FlasherTest : public PackageFolder {
protected:
    using Answer = std::function<int32_t()>;

    class ScriptedMessageBox final : public CustomMessageBox {
    public:
        explicit ScriptedMessageBox(FlasherTest& test) : test_(test) {}
        int32_t ShowMsg(const QString& prompt, const std::optional<QString>& title, const QStringList& buttons) override
        {
            EXPECT_EQ(title, AppTitle());
            test_.asked.append({prompt, buttons});
            // With no answer queued the box returns 0, so an unscripted question ends as if its
            // window were closed rather than blocking the test.
            if (test_.answers.empty())
                return 0; // the window closed
            // An Answer runs only when its box is shown, so it can act on the state at that moment
            // rather than when it was queued.
            const Answer answer = test_.answers.front();
            test_.answers.pop_front();
            return answer();
        }

    private:
        FlasherTest& test_;
    };

    void SetUp() override
    {
        PackageFolder::SetUp();
        ResetProgramState();
        InitLanguages();
        SetCustomMessageFactory([this] { return std::make_unique<ScriptedMessageBox>(*this); });
        SetPlainMessageHandler([this](const QString& text, PlainMessageIcon icon, const QString& title) {
            EXPECT_EQ(icon, PlainMessageIcon::Critical);
            EXPECT_EQ(title, AppTitle());
            plainMessages.append(text);
        });
        // The handler records the status instead of ending the process, so a test can check
        // endings and carry on.
        platform::SetEndProgramHandler([this](int status) { endings.append(status); });
        unit.InitPlugged({QStringLiteral("--firmware"), QStringLiteral("2.0.0")});
        // Clearing after InitPlugged leaves in the log only the calls that the test itself makes.
        unit.ClearLog();
    }

    void TearDown() override
    {
        platform::SetEndProgramHandler({});
        SetPlainMessageHandler({});
        SetCustomMessageFactory({});
        ResetProgramState();
        PackageFolder::TearDown();
    }

    bool Flash(const QString& path, bool skipDatabase = false)
    {
        return usbMessageHandler::FlashFirmware(path, target, skipDatabase, bar, [this] {
            ++polls;
            if (onPoll)
                onPoll();
        });
    }

    void AnswerWith(int32_t button)
    {
        answers.push_back([button] { return button; });
    }

    // A package of version 2.5.300 in English, written to the folder.
    QString WritePackage(QList<FyxMemberSpec> members)
    {
        return Write(QStringLiteral("FW_EN.fyx"), Package(std::move(members)));
    }

    static FyxMemberSpec Pattern(int32_t block, qsizetype size, const QString& name = QStringLiteral("M.BIN"))
    {
        // The pattern seed mixes block and size, e.g. block 10 with 512 bytes gives 10*7919+512 =
        // 79702, so members at different blocks or sizes get different bytes.
        return Member(block, PatternBytes(size, static_cast<uint32_t>(block) * 7919u + static_cast<uint32_t>(size)),
                      name);
    }

    QByteArray FlashAt(int32_t block, qint64 length) const
    {
        // qint64{block} widens before the multiply, so the byte offset is computed in 64 bits.
        return unit.ReadFlash(qint64{block} * usbMessageHandler::kFlashBlockSize, length);
    }

    // The log lines of the calls named `call`, without the others.
    QStringList Calls(const QString& call) const
    {
        // The pattern is anchored at the line start and ends at a word boundary, so a call whose
        // name merely begins with `call` is not counted.
        return unit.Log().filter(QRegularExpression(QStringLiteral("^%1\\b").arg(call)));
    }

    QString Firmware() const { return unit.Status().value(QStringLiteral("firmware")).toString(); }

    SimUnit unit;
    // The unit as the program knows it: English, firmware 2.x.
    usbMessageHandler::FlashTarget target{.UnitLanguageIndex = 0, .FwMajor = 2};
    RecordingBar bar;
    QList<AskedMessage> asked;
    std::deque<Answer> answers;
    QStringList plainMessages;
    QList<int> endings;
    // Counts poll callbacks over every Flash call in the test; it is never reset between calls.
    int polls = 0;
    std::function<void()> onPoll;
};
