#include "WindowTestSupport.h"

#include "app/ProgramState.h"
#include "platform/core/EndProgram.h"
#include "platform/core/TickCount.h"
#include "platform/forms/PictureBox.h"

#include <QDir>
#include <QFile>

void WindowTest::SetUp()
{
    ResetProgramState();
    ASSERT_TRUE(programDir.isValid());
    platform::SetTickSource([this] { return now_; });
    platform::SetEndProgramHandler([this](int status) { endings.append(status); });
    SetPlainMessageHandler([this](const QString& text, PlainMessageIcon icon, const QString& title) {
        plainMessages.append({text, icon, title});
    });
}

void WindowTest::TearDown()
{
    form.reset();
    SetPlainMessageHandler({});
    platform::SetEndProgramHandler({});
    platform::SetTickSource({});
    ReleaseCustomMessage();
    ResetProgramState();
    // The window made the program folder current; it goes with the test.
    QDir::setCurrent(QDir::tempPath());
}

void WindowTest::WriteSettings(const QByteArray& text) const
{
    QFile file(SettingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QString WindowTest::SettingsPath() const
{
    return programDir.filePath(QStringLiteral("Lumivane.ini"));
}

QByteArray WindowTest::SettingsText() const
{
    QFile file(SettingsPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WindowTest::StartWindow()
{
    const ui::ProgramLocation location{programDir.path(), QStringLiteral("Lumivane")};
    auto makeVoice = [this]() -> std::unique_ptr<platform::Voice> {
        ++voice->Created;
        if (otherVoice)
            return otherVoice();
        if (voiceFails)
            return nullptr;
        return std::make_unique<RecordingVoice>(voice);
    };
    form = std::make_unique<ui::frmLumivane>(location, makeVoice);
    access().SetUnloadPassPause(0);
    form->Load();
}

void WindowTest::StartAndComplete()
{
    StartWindow();
    access().tmrMisc_Timer();
}

QString WindowTest::Row(int row)
{
    QString text = access().LCD()->Text(row);
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

int32_t WindowTest::LcdPixel(int x, int y)
{
    return access().picLCD().GetPixel(x, y);
}

bool WindowTest::DotLit(int x, int y)
{
    // Raw dot (x, y) lies at pixel (2x + 3, 2y + 3).
    return LcdPixel(2 * x + 3, 2 * y + 3) == access().picLCD().ForeColor();
}

int WindowTest::CallsTo(const QString& call) const
{
    int count = 0;
    for (const QString& line : unit.Log()) {
        if (line.startsWith(call + u' '))
            ++count;
    }
    return count;
}
