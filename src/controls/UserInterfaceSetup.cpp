/*
 * Installs this module's implementations behind the core's message seams: a factory that makes a
 * fresh VNXCustomMessage on each call, and a plain-message handler.
 */
#include "controls/UserInterfaceSetup.h"

#include "app/UserInterface.h"
#include "controls/VNXCustomMessage.h"
#include "platform/forms/PlainMessage.h"

namespace controls {

void RegisterUserInterface()
{
    SetCustomMessageFactory([] { return std::make_unique<VNXCustomMessage>(); });
    SetPlainMessageHandler([](const QString& text, PlainMessageIcon icon, const QString& title) {
        // A Critical icon stays Critical; any other icon is shown as Exclamation.
        platform::ShowPlainMessageBox(text,
                                      icon == PlainMessageIcon::Critical ? platform::MessageIcon::Critical
                                                                         : platform::MessageIcon::Exclamation,
                                      title);
    });
}

} // namespace controls
