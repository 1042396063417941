#include "app/UserInterface.h"

namespace {

// Stands in until a window layer registers the real message box.
class SilentMessageBox final : public CustomMessageBox {
public:
    int32_t ShowMsg(const QString&, const std::optional<QString>&, const QStringList&) override { return 0; }
};

std::function<std::unique_ptr<CustomMessageBox>()>& Factory()
{
    static std::function<std::unique_ptr<CustomMessageBox>()> factory;
    return factory;
}

// The one message box object, made at first use and kept until released.
// Never destroyed with the process's statics: a process that ends there has
// lost its display (Qt ends it when the X server goes), and unloading the
// box's window then would paint onto a display that is gone.
std::unique_ptr<CustomMessageBox>& Instance()
{
    static auto* instance = new std::unique_ptr<CustomMessageBox>;
    return *instance;
}

std::function<void(const QString&, PlainMessageIcon, const QString&)>& PlainHandler()
{
    static std::function<void(const QString&, PlainMessageIcon, const QString&)> handler;
    return handler;
}

} // namespace

CustomMessageBox& CustomMessage()
{
    if (!Instance())
        Instance() = Factory() ? Factory()() : std::make_unique<SilentMessageBox>();
    return *Instance();
}

void SetCustomMessageFactory(std::function<std::unique_ptr<CustomMessageBox>()> factory)
{
    Instance().reset();
    Factory() = std::move(factory);
}

void ReleaseCustomMessage()
{
    Instance().reset();
}

void ShowPlainMessage(const QString& text, PlainMessageIcon icon, const QString& title)
{
    if (PlainHandler())
        PlainHandler()(text, icon, title);
}

void SetPlainMessageHandler(std::function<void(const QString&, PlainMessageIcon, const QString&)> handler)
{
    PlainHandler() = std::move(handler);
}
