// Risk: a bar paced to the screen leaves its last fill off the X screen when a pause or a box follows.
#include "FirmwarePanelOnScreen.h"
#include "ModalAnswers.h"
#include "ScreenCapture.h"
#include "WaitFor.h"

#include "app/Messages.h"
#include "app/UserInterface.h"
#include "controls/QXProgress.h"
#include "platform/core/MessageLoop.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/PlainMessage.h"

#include <QApplication>
#include <QEvent>

#include <functional>

using testsupport::CaptureScreen;
using testsupport::SameImage;

namespace {

class PaintsAndBoxes : public QObject {
public:
    PaintsAndBoxes(const QWidget& bar, const QWidget& window) : bar_(&bar), window_(&window)
    {
        qApp->installEventFilter(this);
    }
    ~PaintsAndBoxes() override { qApp->removeEventFilter(this); }

    int paints = 0;
    // The bar's paints when a box last came up.
    int paintsAtBox = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == bar_ && event->type() == QEvent::Paint)
            ++paints;
        const auto* widget = qobject_cast<const QWidget*>(watched);
        if (event->type() == QEvent::Show && widget && widget->isWindow() && widget != window_)
            paintsAtBox = paints;
        return false;
    }

private:
    const QWidget* bar_;
    const QWidget* window_;
};

class ProgressOnScreen : public FirmwarePanelOnScreen {
protected:
    void SetUp() override
    {
        FirmwarePanelOnScreen::SetUp();
        // The panel's bars low on the screen, clear of the boxes in its middle.
        form->move(0, 768 - resources::kUnitHeight);
        ASSERT_TRUE(testsupport::ShownOnScreen(*form));
    }

    // The bar's drawing where the screen shows it.
    QRect OnScreenRect(const platform::PictureBox& box) const
    {
        const QPoint inset(2, 2); // the sunken border
        return QRect(testsupport::ScreenRectOf(*form).topLeft() + box.mapTo(form.get(), inset), box.Image().size());
    }
};

} // namespace

TEST_F(ProgressOnScreen, AFillHeldWithinAFrameIsOnTheScreenBeforeAPauseOrABox)
{
    auto& bar = Control<controls::QXProgress>("Progress_1");
    const platform::PictureBox& drawing = bar.Bar();
    const QRect area = OnScreenRect(drawing);
    PaintsAndBoxes watched(drawing, *form);
    const auto shown = [&](const QRegion& mask = {}) {
        const QRegion local = mask.translated(-area.topLeft());
        return SameImage(CaptureScreen().copy(area), drawing.Image(), local);
    };

    // The bar's paints before the pause or the box.
    int painted = 0;
    // The bar was painted before the box came up, and the screen shows it
    // where the box leaves it uncovered.
    const auto inspectBox = [&](QWidget& box) {
        EXPECT_EQ(watched.paintsAtBox, painted + 1) << "the box came up before the bar was painted";
        ASSERT_TRUE(testsupport::ShownOnScreen(box));
        constexpr int kFrame = 40; // the box's frame, when a window manager adds one
        const QRect boxArea = testsupport::ScreenRectOf(box).adjusted(-kFrame, -kFrame, kFrame, kFrame);
        EXPECT_TRUE(shown(QRegion(area) - QRegion(boxArea)));
    };
    // What follows the steps, and its look at the screen.
    struct Case {
        const char* name;
        std::function<void()> follow;
    };
    const Case cases[] = {
        {"a pause",
         [&] {
             platform::Sleep(0);
             // No event loop ran since: the pause's own paint is what reaches the screen.
             EXPECT_TRUE(testsupport::WaitFor([&] { return bool(shown()); }, 5000));
         }},
        {"the program's message box",
         [&] {
             testsupport::MessageBoxAnswerer answers;
             answers.InspectEachWindow(inspectBox);
             answers.ClickButton("Ok");
             CustomMessage().ShowMsg("Firmware Installed Successfully", AppTitle(), {"Ok"});
             EXPECT_EQ(answers.Shown().size(), 1);
         }},
        {"the plain message box",
         [&] {
             testsupport::PlainMessageAnswerer answers;
             answers.InspectEachWindow(inspectBox);
             platform::ShowPlainMessageBox("The firmware could not be installed.", platform::MessageIcon::Critical,
                                           AppTitle());
             EXPECT_EQ(answers.Shown().size(), 1);
         }},
    };
    int value = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdvanceClock(1000);
        bar.SetValue(value += 5);
        platform::DoEvents();
        ASSERT_TRUE(testsupport::WaitFor([&] { return bool(shown()); }, 5000)) << "painted at once";
        painted = watched.paints;
        // The next steps come within the same frame of the screen: held.
        for (int step = 0; step < 3; ++step) {
            bar.SetValue(value += 5);
            platform::DoEvents();
        }
        ASSERT_EQ(watched.paints, painted) << "the steps within one frame were painted";
        c.follow();
        EXPECT_GT(watched.paints, painted);
    }
}
