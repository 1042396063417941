#include "platform/forms/PlainMessage.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {

void ShowPlainMessageBox(const QString& text, MessageIcon icon, const QString& title)
{
    QMessageBox box(icon == MessageIcon::Critical ? QMessageBox::Critical : QMessageBox::Warning, title, text,
                    QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void Beep()
{
    QApplication::beep();
}

} // namespace platform
