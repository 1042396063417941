/*
 * Backs the WindowTest fixture. SetUp points the platform's clock, program ending and plain
 * message box at the fixture's own fields. StartWindow builds and loads the window around a voice
 * factory. The readers turn the window's controls back into what a user would see, the LCD by
 * sampling one pixel per dot and looking each dot pattern up in the LCD font in reverse.
 */
#include "WindowTestSupport.h"

#include "app/ProgramState.h"
#include "lcd/LcdFont.h"
#include "platform/core/AnsiCodec.h"
#include "platform/core/EndProgram.h"
#include "platform/core/TickCount.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Timer.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTest>

#include <array>

namespace {

// Where the LCD draws its text: four rows of 18 character boxes of 5 x 7
// dots, a dot every second pixel.
constexpr int kLcdColumns = 18;
// Box c of row r starts at x = 29 + 11c and y = 8 + 22(r - 1), so row 2, column 3 begins at (62,
// 30).
constexpr int kFirstBoxLeft = 29;
constexpr int kBoxPitch = 11;
constexpr int kFirstBoxTop = 8;
constexpr int kRowPitch = 22;
constexpr int kDotPitch = 2;

using GlyphDots = std::array<uint8_t, 7>;

// The character each dot pattern of the LCD font shows. Where codes share a
// pattern, a printable ASCII one is read (the hyphen, not the bar).
QChar CharacterOf(const GlyphDots& dots)
{
    // Built once on first use; each key is a glyph's seven line bytes, the same layout Row fills
    // in.
    static const QHash<QByteArray, QChar> characters = [] {
        QHash<QByteArray, QChar> byPattern;
        const auto add = [&](const lcd::FontGlyph& glyph) {
            const QByteArray pattern(reinterpret_cast<const char*>(glyph.lines.data()), glyph.lines.size());
            if (!byPattern.contains(pattern))
                byPattern.insert(pattern, platform::AnsiChar(glyph.code));
        };
        // The first pass claims shared patterns for codes 32 to 126; the second adds other codes
        // only where no entry exists yet, since add never replaces one.
        for (const lcd::FontGlyph& glyph : lcd::kLcdFont) {
            if (glyph.code >= 32 && glyph.code <= 126)
                add(glyph);
        }
        for (const lcd::FontGlyph& glyph : lcd::kLcdFont)
            add(glyph);
        return byPattern;
    }();
    // A pattern that matches no glyph reads as U+FFFD, so a misread shows up in the compared text.
    return characters.value(QByteArray(reinterpret_cast<const char*>(dots.data()), dots.size()),
                            QChar::ReplacementCharacter);
}

} // namespace

void WindowTest::SetUp()
{
    ResetProgramState();
    ASSERT_TRUE(programDir.isValid());
    // The window's clock only moves when a test calls AdvanceClock or SetClock; it starts at
    // 1,000,000 ms.
    platform::SetTickSource([this] { return now_; });
    platform::SetEndProgramHandler([this](int status) { endings.append(status); });
    SetPlainMessageHandler([this](const QString& text, PlainMessageIcon icon, const QString& title) {
        plainMessages.append({text, icon, title});
    });
}

void WindowTest::TearDown()
{
    // The window goes before the hooks are cleared, so anything it does while closing still lands
    // in the fixture's records.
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
    // WriteOnly truncates, so an earlier settings file is replaced rather than added to; a failed
    // open fails the test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QString WindowTest::SettingsPath() const
{
    return programFolder + QStringLiteral("/Lumivane.ini");
}

QByteArray WindowTest::SettingsText() const
{
    QFile file(SettingsPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WindowTest::StartWindow()
{
    const ui::ProgramLocation location{programFolder, QStringLiteral("Lumivane")};
    // Counts every request, including those answered by otherVoice or with nullptr; otherVoice
    // wins over voiceFails.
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
    Tick(QStringLiteral("tmrMisc"));
}

void WindowTest::Tick(const QString& timer)
{
    // Raises the timer's signal directly instead of waiting for its interval.
    emit Control<platform::Timer>(timer).Tick();
}

QPoint WindowTest::CentreOf(resources::UnitButton key)
{
    const resources::ButtonRect& r = resources::RectOf(key);
    // Integer halves: a key from 10 to 21 gives 15.
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void WindowTest::PressKey(resources::UnitButton key)
{
    QTest::mouseClick(&Control<platform::PictureBox>(QStringLiteral("picLumivane")), Qt::LeftButton, {}, CentreOf(key));
}

bool WindowTest::KeysReact()
{
    auto& picture = Control<platform::PictureBox>(QStringLiteral("picLumivane"));
    QTest::mouseMove(&picture, CentreOf(resources::UnitButton::Help));
    // The custom pointer is the hand the keys show; any other pointer means they do not react.
    const bool hand = picture.Pointer() == platform::MousePointer::Custom;
    QTest::mouseMove(&picture, QPoint(300, 30));
    return hand;
}

QString WindowTest::Row(int row)
{
    const auto& lcd = Control<platform::PictureBox>(QStringLiteral("picLCD"));
    const int top = kFirstBoxTop + kRowPitch * (row - 1);
    QString text;
    for (int column = 0; column < kLcdColumns; ++column) {
        const int left = kFirstBoxLeft + kBoxPitch * column;
        GlyphDots dots{};
        for (int line = 0; line < 7; ++line) {
            for (int dot = 0; dot < 5; ++dot) {
                // Dot 0 is the leftmost and sets bit 0x10, dot 4 sets 0x01, so each line byte
                // holds five bits read left to right.
                if (lcd.GetPixel(left + kDotPitch * dot, top + kDotPitch * line) == lcd.ForeColor())
                    dots[line] |= static_cast<uint8_t>(0x10 >> dot);
            }
        }
        text += CharacterOf(dots);
    }
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

int32_t WindowTest::LcdPixel(int x, int y)
{
    return Control<platform::PictureBox>(QStringLiteral("picLCD")).GetPixel(x, y);
}

bool WindowTest::DotLit(int x, int y)
{
    // Raw dot (x, y) lies at pixel (2x + 3, 2y + 3).
    return LcdPixel(2 * x + 3, 2 * y + 3) == Control<platform::PictureBox>(QStringLiteral("picLCD")).ForeColor();
}

int WindowTest::CallsTo(const QString& call) const
{
    int count = 0;
    for (const QString& line : unit.Log()) {
        // Requiring a blank after the name keeps CallsTo("Read") from counting a "ReadAll ..."
        // line; a line holding only the name is not counted.
        if (line.startsWith(call + u' '))
            ++count;
    }
    return count;
}
