// Risk: the open-file dialog starts in the wrong place, lists the wrong
// files, or returns a path the user did not choose.
#include "platform/desktop/OpenDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs `answer` on the dialog once it is shown.
void AnswerDialog(std::function<void(QFileDialog&)> answer)
{
    // ShowOpenDialog blocks in a modal dialog, so the answer must come from a timer started before
    // the call, polling every 10 ms until the dialog is the active modal widget.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            // deleteLater, because the timer is still inside its own timeout slot.
            timer->deleteLater();
            answer(*dialog);
        }
    });
    timer->start();
}

// Pairs of description and pattern, each part ended by a NUL and the list ended by a second NUL;
// ';' separates several patterns in one pair.
const QString kFilter = QStringLiteral("Lumivane Firmware (*.fyx)") + QChar(0) + QStringLiteral("*.fyx") + QChar(0)
                        + QStringLiteral("Packages") + QChar(0) + QStringLiteral("*.fyx;*.zip") + QChar(0) + QChar(0);

} // namespace

TEST(OpenDialog, OpensInTheInitialFolderAndReturnsTheChosenFile)
{
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("ENfirmware.fyx"));
    // The chosen file must exist, since accept goes through QFileDialog's own check of the choice.
    QFile(chosen).open(QIODevice::WriteOnly);

    QString folder, title, suffix;
    QStringList filters, preset;
    AnswerDialog([&](QFileDialog& d) {
        folder = d.directory().absolutePath();
        title = d.windowTitle();
        suffix = d.defaultSuffix();
        filters = d.nameFilters();
        preset = d.selectedFiles();
        d.selectFile(chosen);
        static_cast<QDialog&>(d).accept(); // QFileDialog checks the choice
    });
    // The initial path ends in "/", so it names a folder and no file.
    const QString path = ShowOpenDialog(nullptr, dir.path() + QLatin1Char('/'), QStringLiteral("FYX"),
                                        QStringLiteral("Select a Firmware FYX file"), kFilter);
    EXPECT_EQ(path, chosen);
    EXPECT_EQ(folder, QDir(dir.path()).absolutePath());
    EXPECT_EQ(title, "Select a Firmware FYX file");
    EXPECT_EQ(suffix, "FYX");
    // Each pair becomes "description (patterns)" with ';' turned into spaces; the first
    // description already contains "(*.fyx)" and still gets the pattern appended.
    EXPECT_EQ(filters, (QStringList{QStringLiteral("Lumivane Firmware (*.fyx) (*.fyx)"),
                                    QStringLiteral("Packages (*.fyx *.zip)")}));
    // An initial path ending in "/" names no file.
    for (const QString& selected : preset)
        EXPECT_FALSE(QFileInfo(selected).isFile()) << selected.toStdString();
}

TEST(OpenDialog, InitialFileNameIsFilledInAndCancelGivesNothing)
{
    QTemporaryDir dir;
    const QString initial = dir.filePath(QStringLiteral("last.fyx"));
    QFile(initial).open(QIODevice::WriteOnly);
    QStringList preset;
    AnswerDialog([&](QFileDialog& d) {
        preset = d.selectedFiles();
        d.reject();
    });
    // Rejecting the dialog gives an empty string.
    EXPECT_EQ(ShowOpenDialog(nullptr, initial, QStringLiteral("FYX"), QStringLiteral("Pick"), kFilter), "");
    // An initial path naming a file is preselected as that full path.
    EXPECT_EQ(preset, QStringList{initial});
}
