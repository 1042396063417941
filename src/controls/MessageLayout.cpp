/*
 * Computes the message window's client size and the prompt's and buttons' positions from their
 * sizes, centring the narrower block within the wider one.
 */
#include "controls/MessageLayout.h"

#include "controls/Rounding.h"

namespace controls {

MessageLayout LayOutMessage(QSizeF promptSize, QSizeF buttonSize, int buttonCount)
{
    constexpr double kMargin = 200;
    const double promptBlockWidth = promptSize.width() + 2 * kMargin;
    const double promptBlockHeight = promptSize.height() + 2 * kMargin;
    // The row allows 100 per button, though the buttons stand 50 apart.
    const double rowWidth = buttonCount * buttonSize.width() + buttonCount * 100 + 200;

    MessageLayout layout;
    const bool promptWider = promptBlockWidth > rowWidth;
    const double width = promptWider ? promptBlockWidth : rowWidth;
    // The height is the prompt block and the button row, plus 200 above and 200 below the buttons.
    layout.Client = QSizeF(width, promptBlockHeight + buttonSize.height() + 400);

    // Example: a prompt 1000 wide gives a block of 1400; two buttons 1200 wide give a row of
    // 2*1200+200+200=2800, so the window is 2800 wide, the prompt block starts at 700 and the
    // prompt at 900.
    const double promptBlockLeft = promptWider ? 0 : RoundHalfEven((width - promptBlockWidth) / 2);
    const double rowLeft = promptWider ? RoundHalfEven((width - rowWidth) / 2) : 0;
    layout.Prompt = QPointF(promptBlockLeft + kMargin, kMargin);
    for (int i = 0; i < buttonCount; ++i)
        layout.Buttons.append(QPointF(rowLeft + 100 + i * (buttonSize.width() + 50), promptBlockHeight + kMargin));
    return layout;
}

} // namespace controls
