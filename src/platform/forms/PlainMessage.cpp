#include "platform/forms/PlainMessage.h"

#include "platform/core/MessageLoop.h"
#include "platform/forms/NativeWindow.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {

void ShowPlainMessageBox(const QString& text, MessageIcon icon, const QString& title)
{
    QMessageBox box(icon == MessageIcon::Critical ? QMessageBox::Critical : QMessageBox::Warning, title, text,
                    QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    // The box sizes itself to its text and keeps that size.
    box.winId();
    UseScreenColormap(box);
    DeclareFixedBox(box);
    // What the windows drew is on the screen before the box comes up.
    PaintNow();
    box.exec();
}

void Beep()
{
    QApplication::beep();
}

} // namespace platform
