// The command interpreter shipped in the program folder, standing in for the
// one named by COMSPEC: "cmd.exe /C <script>" runs a batch script.
//
// Environment (for tests): LUMIVANE_CMD_RETRY_MS, the pause before each jump
// back in the script (default 500), and LUMIVANE_CMD_GIVE_UP_MS, the time
// after which it stops going back (default five minutes).

#include "BatchScript.h"

#include "platform/core/AnsiCodec.h"
#include "platform/core/FileSystem.h"

#include <QCoreApplication>

namespace {

int Setting(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value >= 0 ? value : fallback;
}

QString Unquoted(const QString& text)
{
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        return text.mid(1, text.size() - 2);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 2 || arguments[0].compare(u"/C", Qt::CaseInsensitive) != 0) {
        err << "Usage: cmd.exe /C \"script\"" << Qt::endl;
        return 1;
    }
    const QString path = Unquoted(arguments.mid(1).join(u' '));

    // Read whole before running: the script's last line erases it.
    const std::optional<QByteArray> bytes = platform::ReadWholeFile(path);
    if (!bytes) {
        err << "The system cannot find the file " << path << "." << Qt::endl;
        return 1;
    }
    QStringList lines = platform::FromAnsi(*bytes).split(u'\n');
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }

    RetryLimits limits;
    limits.PauseMs = Setting("LUMIVANE_CMD_RETRY_MS", limits.PauseMs);
    limits.GiveUpMs = Setting("LUMIVANE_CMD_GIVE_UP_MS", static_cast<int>(limits.GiveUpMs));
    return BatchScript(lines, limits, out, err).Run();
}
