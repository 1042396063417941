// Risk: admin mode flashing without a connected unit, ignoring the database answer, or going on after the file chooser
// was cancelled.

#include "UpdateRunTest.h"

#include "app/ProgramState.h"
#include "controls/UnicodeLabel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Answers the open-file dialog: picks `path` and clicks Open, or clicks
// Cancel when `path` is empty. Records the dialog's title and folder.
class FileDialogAnswerer : public QObject {
public:
    // Polls every 5 ms from the event loop, so the answer can come while RunUpdate is waiting on
    // the dialog.
    explicit FileDialogAnswerer(QString path) : path_(std::move(path))
    {
        connect(&poll_, &QTimer::timeout, this, &FileDialogAnswerer::Poll);
        poll_.start(5);
    }

    QString Title() const { return title_; }
    QString Folder() const { return folder_; }

private:
    void Poll()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            // answered_ stops the same dialog from being answered again on later ticks; as a
            // QPointer it turns null once that dialog is deleted, so a new dialog is still
            // answered.
            if (!dialog || !dialog->isVisible() || dialog == answered_)
                continue;
            answered_ = dialog;
            title_ = dialog->windowTitle();
            folder_ = dialog->directory().absolutePath();
            // Selecting the path before the click lets Open accept the chosen file.
            if (!path_.isEmpty())
                dialog->selectFile(path_);
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QAbstractButton* button =
                buttons ? buttons->button(path_.isEmpty() ? QDialogButtonBox::Cancel : QDialogButtonBox::Open)
                        : nullptr;
            // Without a usable button the test fails and the dialog is rejected, so the run does
            // not wait on it for ever.
            if (button && button->isEnabled()) {
                QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            } else {
                ADD_FAILURE() << "the file dialog has no usable button";
                dialog->reject();
            }
            // One dialog is handled per tick.
            return;
        }
    }

    QString path_;
    QTimer poll_;
    QPointer<QFileDialog> answered_;
    QString title_;
    QString folder_;
};

class AdminUpdate : public UpdateRunTest {
protected:
    void SetUp() override
    {
        UpdateRunTest::SetUp();
        ASSERT_TRUE(localDir.isValid());
        packagePath = localDir.filePath("LOCAL_EN.fyx");
        // The package version 1.3.0 is what UnitFirmware reports once the flash succeeds.
        WritePackage(packagePath, 1, 3, 0);
        WriteSettingsFor({}, true);
    }

    QTemporaryDir localDir;
    QString packagePath;
};

TEST_F(AdminUpdate, FlashesTheChosenFileWithOrWithoutTheDatabase)
{
    for (const bool includeDatabase : {true, false}) {
        SCOPED_TRACE(includeDatabase ? "Yes" : "No");
        testsupport::MessageBoxAnswerer answers;
        // Replies are used in order: the database question first, then the success message.
        answers.ClickButton(includeDatabase ? "Yes" : "No").ClickButton("Ok");
        FileDialogAnswerer chooser(packagePath);
        // Each pass starts from fresh program state and ends with form.reset, so the second pass
        // sees nothing left by the first.
        ResetProgramState();
        StartWithUnit();
        RunUpdate();

        EXPECT_EQ(chooser.Title(), "Select a Firmware FYX file");
        EXPECT_EQ(chooser.Folder(), programDir.path());
        ASSERT_EQ(answers.Shown().size(), 2);
        EXPECT_EQ(answers.Shown()[0].Prompt, packagePath + "\r\n\r\nDo you wish to include the database?");
        EXPECT_EQ(answers.Shown()[0].Buttons, QStringList({"Yes", "No"}));
        EXPECT_EQ(answers.Shown()[1].Prompt, "Firmware Installed Successfully.\r\n\r\nPress Ok to continue ...");
        EXPECT_TRUE(confirmations.Shown().isEmpty()) << "admin mode needs no confirmation";
        EXPECT_EQ(Control<controls::UnicodeLabel>("lblCaption").Caption(), "LOCAL_EN.fyx");

        EXPECT_EQ(FlashAt(kCodeBlock, kCodeSize), CodeData());
        const QByteArray database = FlashAt(kDatabaseBlock, kDatabaseSize);
        // With No the database blocks keep the erased value 0xFF.
        if (includeDatabase)
            EXPECT_EQ(database, DatabaseData());
        else
            EXPECT_EQ(database, QByteArray(kDatabaseSize, char(0xFF))) << "the database blocks stay erased";
        EXPECT_EQ(UnitFirmware(), "1.3.0");
        EXPECT_TRUE(ProgramFolderFiles().isEmpty()) << "a local package is flashed where it lies";
        form.reset();
    }
}

TEST_F(AdminUpdate, ACancelledChooserEndsTheRunQuietly)
{
    // An empty path makes the answerer click Cancel.
    FileDialogAnswerer chooser{QString()};
    StartWithUnit();
    RunUpdate();

    EXPECT_EQ(chooser.Title(), "Select a Firmware FYX file");
    EXPECT_TRUE(messages.Shown().isEmpty());
    EXPECT_EQ(CallsTo("flashCmd"), 0);
    // The form ends at 197, the same height FlashFailure expects after a run that did not complete
    // a flash.
    EXPECT_EQ(form->height(), 197);
}

TEST_F(AdminUpdate, TheUnitMustBeConnected)
{
    ASSERT_EQ(unit.Ctl({"init"}), 0);
    StartAndComplete();
    // The poll runs before RunUpdate, so the program has seen the unplugged unit when the run
    // starts.
    Poll();
    messages.ClickButton("Ok");
    RunUpdate();

    EXPECT_EQ(Prompts(messages.Shown()), QStringList({"Sorry, the unit must be connected before flashing the firmware."
                                                      "\r\n\r\nPlease turn on the unit and try again."}));
    EXPECT_EQ(CallsTo("flashCmd"), 0);
}

} // namespace
