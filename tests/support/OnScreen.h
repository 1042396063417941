#pragma once
// What a top-level window shows on its screen now: the pixels its last paints
// left there, not a fresh render of the widget (as QWidget::grab would give).

#include <QImage>
#include <QScreen>
#include <QWidget>

namespace testsupport {

inline QImage OnScreen(QWidget& window)
{
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace testsupport
