#include "ModalAnswers.h"

#include "controls/UnicodeButton.h"
#include "controls/UnicodeLabel.h"
#include "controls/frmVNXCustomMessage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace testsupport {
namespace {

constexpr int kPollMs = 5;

void ClickWithMouse(QWidget& widget)
{
    QTest::mouseClick(&widget, Qt::LeftButton, {}, widget.rect().center());
}

} // namespace

MessageBoxAnswerer::MessageBoxAnswerer()
{
    connect(&poll_, &QTimer::timeout, this, &MessageBoxAnswerer::Poll);
    poll_.start(kPollMs);
}

MessageBoxAnswerer& MessageBoxAnswerer::ClickButton(const QString& caption)
{
    answers_.append(caption);
    return *this;
}

MessageBoxAnswerer& MessageBoxAnswerer::CloseWindow()
{
    answers_.append(std::nullopt);
    return *this;
}

controls::frmVNXCustomMessage* MessageBoxAnswerer::VisibleMessageWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<controls::frmVNXCustomMessage*>(widget);
        if (window && window->isVisible())
            return window;
    }
    return nullptr;
}

bool MessageBoxAnswerer::ClickMessageButton(controls::frmVNXCustomMessage& window, const QString& caption)
{
    for (controls::UnicodeButton* button : window.Buttons()) {
        if (button->isVisible() && button->Caption() == caption) {
            ClickWithMouse(*button);
            return true;
        }
    }
    return false;
}

void MessageBoxAnswerer::Poll()
{
    controls::frmVNXCustomMessage* window = VisibleMessageWindow();
    if (!window || window == answered_ || answers_.isEmpty())
        return;
    answered_ = window;
    ShownMessage shown{window->Caption(), window->Prompt().Caption(), {}};
    for (const controls::UnicodeButton* button : window->Buttons())
        shown.Buttons.append(button->Caption());
    shown_.append(shown);

    const std::optional<QString> answer = answers_.takeFirst();
    if (answer && ClickMessageButton(*window, *answer))
        return;
    if (answer)
        ADD_FAILURE() << "no button \"" << answer->toStdString() << "\" in " << shown.Buttons.join(", ").toStdString();
    window->close();
}

PlainMessageAnswerer::PlainMessageAnswerer()
{
    connect(&poll_, &QTimer::timeout, this, &PlainMessageAnswerer::Poll);
    poll_.start(kPollMs);
}

QStringList PlainMessageAnswerer::Texts() const
{
    QStringList texts;
    for (const ShownPlainMessage& shown : shown_)
        texts.append(shown.Text);
    return texts;
}

void PlainMessageAnswerer::Poll()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (!box || !box->isVisible() || box == answered_)
            continue;
        answered_ = box;
        shown_.append(ShownPlainMessage{box->windowTitle(), box->text(), box->icon()});
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ClickWithMouse(*ok);
        else
            box->close();
        return;
    }
}

} // namespace testsupport
