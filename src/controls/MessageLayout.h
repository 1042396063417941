#pragma once
// Where the message window puts its prompt and its row of buttons, in twips:
// 200 of margin around the prompt, buttons 50 apart under it, and the
// window as wide as the wider of the two blocks.

#include <QList>
#include <QPointF>
#include <QSizeF>

namespace controls {

struct MessageLayout {
    QSizeF Client;          // the window's inner area
    QPointF Prompt;         // the prompt label's top left
    QList<QPointF> Buttons; // button 1 to N, left to right
};

MessageLayout LayOutMessage(QSizeF promptSize, QSizeF buttonSize, int buttonCount);

} // namespace controls
