/*
 * Builds and runs the message window. The constructor loads the prompt label and one hidden
 * template button from design properties and sizes the window for a single button. SetControls
 * copies the template into one visible button per caption, connects each click to record its index
 * and hide the window, and gives the buttons to BoxKeys before laying everything out. Unloading
 * deletes the copies but keeps the template, so the next SetControls starts from the same state.
 */
#include "controls/frmVNXCustomMessage.h"

#include "controls/BoxKeys.h"
#include "controls/Fonts.h"
#include "controls/MessageLayout.h"
#include "controls/UnicodeButton.h"
#include "controls/UnicodeLabel.h"
#include "platform/forms/Accessible.h"
#include "platform/forms/Colors.h"
#include "platform/forms/Twips.h"

namespace controls {
namespace {

// Converts each axis with its own twips-to-pixels function.
QPoint Pixels(QPointF twips)
{
    return QPoint(platform::PixelsFromTwipsX(twips.x()), platform::PixelsFromTwipsY(twips.y()));
}

QSize Pixels(QSizeF twips)
{
    return QSize(platform::PixelsFromTwipsX(twips.width()), platform::PixelsFromTwipsY(twips.height()));
}

} // namespace

frmVNXCustomMessage::frmVNXCustomMessage(QWidget* parent)
    : Form(parent)
    , lblPrompt_(new UnicodeLabel(this))
    , keys_(new BoxKeys(*this))
{
    setObjectName(QStringLiteral("frmVNXCustomMessage"));
    // The lambda reads the prompt's caption whenever the screen reader asks, so it picks up the
    // prompt that SetControls sets later.
    platform::ReadAsWindow(*this, platform::WindowRole::Alert, [this] { return lblPrompt_->CaptionAsRead(); });
    lblPrompt_->setObjectName(QStringLiteral("lblPrompt"));
    // Fills the window background with the translated button-face colour.
    QPalette face = palette();
    face.setColor(QPalette::Window, QColor::fromRgb(platform::ToQRgb(TranslateColor(kButtonFace))));
    setPalette(face);
    setAutoFillBackground(true);

    // The bag stands in for saved design values, and the label takes them through ReadProperties,
    // which also repaints it.
    PropertyBag promptDesign;
    promptDesign.WriteProperty(QStringLiteral("HorizontalAlignment"), 1);
    promptDesign.WriteProperty(QStringLiteral("VerticalAlignment"), 4);
    promptDesign.WriteProperty(QStringLiteral("WordWrap"), true);
    promptDesign.WriteProperty(QStringLiteral("Font"), ArialFont(kFontPoints));
    lblPrompt_->ReadProperties(promptDesign, Ambient(QStringLiteral("lblPrompt")));
    lblPrompt_->resize(Pixels(kPromptSize));

    PropertyBag buttonDesign;
    buttonDesign.WriteProperty(QStringLiteral("Font"), ArialFont(kFontPoints));
    // Stays hidden as element 0; every visible button copies its properties.
    auto* buttonTemplate = new UnicodeButton(this);
    buttonTemplate->setObjectName(platform::ControlArrayName(QStringLiteral("cmdChoice"), 0));
    buttonTemplate->ReadProperties(buttonDesign, Ambient(QStringLiteral("cmdChoice")));
    buttonTemplate->resize(Pixels(kButtonSize));
    buttonTemplate->hide();
    cmdChoice_.append(buttonTemplate);

    // The designed window holds one button; its border fixes that size
    // until the layout sets another.
    resize(Pixels(LayOutMessage(kPromptSize, kButtonSize, 1).Client));
    SetBorderStyle(platform::FormBorder::FixedDialog);
}

void frmVNXCustomMessage::SetControls(const QString& prompt, const QString& title, const QStringList& buttonNames)
{
    SetCaption(QString());
    lblPrompt_->SetCaption(prompt);

    UnicodeButton* buttonTemplate = cmdChoice_.first();
    // Writing the template once and reading the result into each new button gives every choice the
    // template's font and settings.
    PropertyBag copied;
    buttonTemplate->WriteProperties(copied);
    for (const QString& name : buttonNames) {
        auto* button = new UnicodeButton(this);
        button->ReadProperties(copied, Ambient(QStringLiteral("cmdChoice")));
        button->resize(buttonTemplate->size());
        button->SetCaption(name);
        // Read before the append, so with the template at 0 the captions {Retry, Cancel} get
        // indexes 1 and 2, the values Choice reports.
        const int index = static_cast<int>(cmdChoice_.size());
        button->setObjectName(platform::ControlArrayName(QStringLiteral("cmdChoice"), index));
        connect(button, &UnicodeButton::Click, this, [this, index] { cmdChoice_Click(index); });
        cmdChoice_.append(button);
        button->show();
    }
    // mid(1) drops the template. For {Yes, No}, Enter defaults to Yes and Escape to No. With no
    // buttons, QList::value returns nullptr for both.
    const QList<UnicodeButton*> buttons = cmdChoice_.mid(1);
    keys_->SetButtons(buttons, buttons.value(0), buttons.value(buttons.size() - 1));

    const MessageLayout layout = LayOutMessage(kPromptSize, kButtonSize, static_cast<int>(buttonNames.size()));
    SetClientSize(layout.Client.width(), layout.Client.height());
    lblPrompt_->move(Pixels(layout.Prompt));
    // layout.Buttons[i] places the new button at i + 1, past the template.
    for (int i = 0; i < layout.Buttons.size(); ++i)
        cmdChoice_[i + 1]->move(Pixels(layout.Buttons[i]));

    SetCaption(title);
    CenterOnScreen();
}

void frmVNXCustomMessage::Form_Load()
{
    CenterOnScreen();
}

void frmVNXCustomMessage::Form_Unload(bool&)
{
    // Each copy is hidden at once and deleted only after control returns to the event loop;
    // element 0 stays as the template.
    while (cmdChoice_.size() > 1) {
        UnicodeButton* button = cmdChoice_.takeLast();
        button->hide();
        button->deleteLater();
    }
}

void frmVNXCustomMessage::showEvent(QShowEvent* event)
{
    Form::showEvent(event);
    // The frame's size is known only now; centre the whole window with it.
    CenterOnScreen();
}

AmbientProperties frmVNXCustomMessage::Ambient(const QString& displayName) const
{
    // Gives the control its display name, the window's font and the button-face and button-text
    // colours.
    return AmbientProperties{displayName, font(), kButtonFace, kButtonText};
}

void frmVNXCustomMessage::cmdChoice_Click(int index)
{
    // The click hides the window instead of unloading it, so it stays loaded and ShowMsg can still
    // read Choice; an unloaded window answers 0.
    SetChoice(index);
    Hide();
}

} // namespace controls
