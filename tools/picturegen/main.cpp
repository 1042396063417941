// Draws the unit's pictures, the welcome bitmap, the progress pictures, the
// hand cursor and the icons into the folder named on the command line.
#include "KeyedPicture.h"
#include "Pictures.h"

#include "resources/UnitLayout.h"

#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

namespace {

// Writes image as a PNG under folder. On failure it reports the path on stderr and returns false
// instead of stopping.
bool Save(const QImage& image, const QDir& folder, const QString& name)
{
    const QString path = folder.filePath(name);
    if (image.save(path, "PNG"))
        return true;
    QTextStream(stderr) << "picturegen: cannot write " << path << "\n";
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // The exit code is 2 for wrong usage, 1 when the folder or any picture cannot be written, and
    // 0 otherwise.
    if (argc != 2) {
        QTextStream(stderr) << "usage: picturegen <output folder>\n";
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    // mkpath creates the folder and any missing parents, and it succeeds if the folder already
    // exists.
    if (!folder.mkpath(QStringLiteral("."))) {
        QTextStream(stderr) << "picturegen: cannot create " << folder.path() << "\n";
        return 1;
    }

    using namespace picturegen;
    const QImage up = ToKeyedPicture(DrawUnit(Buttons::Up));
    const QImage pressed = WithButtonsFrom(up, ToKeyedPicture(DrawUnit(Buttons::Pressed)));
    bool ok = Save(up, folder, QStringLiteral("unit.png"));
    // Save comes before && ok so that every picture is still attempted after an earlier failure.
    ok = Save(pressed, folder, QStringLiteral("unit-pressed.png")) && ok;
    ok = Save(DrawWelcome(), folder, QStringLiteral("welcome.png")) && ok;
    ok = Save(DrawProgressTile(), folder, QStringLiteral("progress.png")) && ok;
    ok = Save(DrawProgressBack(), folder, QStringLiteral("progress-back.png")) && ok;
    ok = Save(DrawHandCursor(), folder, QStringLiteral("hand.png")) && ok;
    for (int size : resources::kIconSizes)
        ok = Save(DrawIcon(size), folder, QStringLiteral("icon-%1.png").arg(size)) && ok;
    return ok ? 0 : 1;
}
