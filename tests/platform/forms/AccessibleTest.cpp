// Risk: a control reads to a screen reader with a wrong role, a stale name or value, a press run inside the reader's
// call (holding it through a modal box) or while disabled, or a change told on every paint or before it shows.
#include "AccessibleEvents.h"

#include "platform/forms/Accessible.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Checks how ReadAsButton, ReadAsText, ReadAsProgressBar and ReadAsWindow present plain widgets to
// a screen reader through QAccessible. Each of these attaches callbacks that are asked afresh on
// every query, so the tests change captured variables and read again without telling the widget.
// AccessibleEvents records the change events Qt sends. A change is expected to be told once, only
// after the widget has painted it, and not at all when the painted value is the same as before.
// Read fetches a widget's interface from Qt's accessibility lookup.
QAccessibleInterface* Read(QWidget& control)
{
    return QAccessible::queryAccessibleInterface(&control);
}

} // namespace

TEST(Accessible, AButtonIsNamedWhenReadAndPressedFromTheEventLoopWhileEnabled)
{
    QWidget button;
    QString caption = QStringLiteral("Yes");
    bool isDefault = true;
    int presses = 0;
    // The callbacks supply the caption, the press action and the default state. They are called on
    // demand, so a change to a captured variable shows at the next read.
    platform::ReadAsButton(button, {[&] { return caption; }, [&] { ++presses; }, [&] { return isDefault; }});
    QAccessibleInterface* read = Read(button);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->role(), QAccessible::PushButton);
    // The caption changes after the interface was made, so the name must come from the callback,
    // not from a stored copy.
    caption = QStringLiteral("No");
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("No"));
    EXPECT_TRUE(read->state().defaultButton);
    isDefault = false;
    EXPECT_FALSE(read->state().defaultButton);

    QAccessibleActionInterface* actions = read->actionInterface();
    ASSERT_TRUE(actions);
    ASSERT_EQ(actions->actionNames().value(0), QAccessibleActionInterface::pressAction());
    // The press is queued rather than run here, so the reader's call returns before any modal box
    // the press might open.
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(presses, 0) << "pressed inside the reader's call";
    // Running the event loop delivers the queued press.
    QCoreApplication::processEvents();
    EXPECT_EQ(presses, 1);

    // The button is disabled before the loop runs, so this queued press has to be dropped.
    button.setEnabled(false);
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(presses, 1) << "a disabled button was pressed";
}

TEST(Accessible, TextAndValueChangesAreToldOnceWhenPaintedAndNeverWhenTheSame)
{
    testsupport::AccessibleEvents events;
    QWidget window;
    auto* label = new QWidget(&window);
    auto* bar = new QWidget(&window);
    label->setGeometry(0, 0, 100, 20);
    bar->setGeometry(0, 20, 100, 20);
    // The bar is drawn by a picture that covers it, so only the picture paints.
    auto* barPicture = new QWidget(bar);
    barPicture->setAttribute(Qt::WA_OpaquePaintEvent);
    barPicture->setGeometry(bar->rect());
    QString text = QStringLiteral("Connected");
    int value = 0;
    int maximum = 100;
    platform::ReadAsText(*label, [&] { return text; });
    // These are the value, minimum and maximum callbacks, with the minimum fixed at 0.
    platform::ReadAsProgressBar(*bar, {[&] { return value; }, [] { return 0; }, [&] { return maximum; }});
    window.show();
    // Waiting until the window is exposed makes the later repaints real paints that can trigger
    // change checks.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QAccessibleInterface* readLabel = Read(*label);
    ASSERT_TRUE(readLabel && readLabel->textInterface());
    EXPECT_EQ(readLabel->role(), QAccessible::StaticText);
    EXPECT_EQ(readLabel->textInterface()->text(0, readLabel->textInterface()->characterCount()), text);
    QAccessibleInterface* readBar = Read(*bar);
    ASSERT_TRUE(readBar && readBar->valueInterface());
    EXPECT_EQ(readBar->role(), QAccessible::ProgressBar);
    EXPECT_EQ(readBar->valueInterface()->maximumValue().toInt(), 100);
    maximum = 50;
    EXPECT_EQ(readBar->valueInterface()->maximumValue().toInt(), 50);
    // The picture widget that draws the bar must not appear as an accessible child of the bar.
    EXPECT_EQ(readBar->childCount(), 0) << "the picture it is drawn with read as a control of its own";

    // Painted unchanged: nothing to tell.
    label->repaint();
    // Painting the picture counts as painting the bar it covers.
    barPicture->repaint();
    QCoreApplication::processEvents();
    EXPECT_TRUE(events.Of(label, QAccessible::TextUpdated).empty());
    EXPECT_TRUE(events.Of(bar, QAccessible::ValueChanged).empty());

    // A change drawn in steps, as the LCD draws a screen row by row, is
    // told once, as it ended.
    text = QStringLiteral("Not");
    value = 42;
    // Running the loop without a paint must not report the change yet.
    QCoreApplication::processEvents();
    EXPECT_TRUE(events.Of(label, QAccessible::TextUpdated).empty()) << "told before it reached the screen";
    // The text painted here is only an intermediate state. It is replaced before the loop runs, so
    // the single update told later carries the final text.
    label->repaint();
    text = QStringLiteral("Not Connected");
    // Three paints of the same final state still give just one event each for the text and the
    // value.
    for (int paint = 0; paint < 3; ++paint) {
        label->repaint();
        barPicture->repaint();
    }
    QCoreApplication::processEvents();
    const auto updates = events.Of(label, QAccessible::TextUpdated);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].Carried.toString(), text);
    // A text change is also told as one name change.
    EXPECT_EQ(events.Of(label, QAccessible::NameChanged).size(), 1u);
    const auto changes = events.Of(bar, QAccessible::ValueChanged);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].Carried.toInt(), 42);
    EXPECT_EQ(readBar->valueInterface()->currentValue().toInt(), 42);
}

TEST(Accessible, WithoutAReaderNothingIsReadAndOneAttachedLaterHearsOfChanges)
{
    // Shown on its own, as a window: Qt makes its reading when it shows and
    // when it closes, a reader or not.
    QWidget label;
    label.resize(100, 20);
    int reads = 0;
    QString text = QStringLiteral("Connected");
    // The callback counts its calls, so any reading done without a reader shows up in reads.
    platform::ReadAsText(label, [&] {
        ++reads;
        return text;
    });
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    label.repaint();
    QCoreApplication::processEvents();
    // With no reader listening, neither showing nor painting asked for the text.
    EXPECT_EQ(reads, 0) << "read without a reader";

    // From here on a reader is listening.
    testsupport::AccessibleEvents events;
    // This paint shows unchanged text, so it must tell nothing. Only the later change counts,
    // giving exactly one update.
    label.repaint();
    QCoreApplication::processEvents();
    text = QStringLiteral("Not Connected");
    label.repaint();
    QCoreApplication::processEvents();
    const auto updates = events.Of(&label, QAccessible::TextUpdated);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].Carried.toString(), text);
}

TEST(Accessible, WindowsReadWithTheirRoleTitleAndMessage)
{
    struct Case {
        platform::WindowRole role;
        QAccessible::Role read;
    };
    // Each platform window role maps to one Qt role: Frame to Window, Dialog to Dialog, and Alert
    // to AlertMessage.
    for (const Case& c : {Case{platform::WindowRole::Frame, QAccessible::Window},
                          Case{platform::WindowRole::Dialog, QAccessible::Dialog},
                          Case{platform::WindowRole::Alert, QAccessible::AlertMessage}}) {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Lumivane"));
        platform::ReadAsWindow(window, c.role, [] { return QStringLiteral("Do you wish to download?"); });
        QAccessibleInterface* read = Read(window);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->role(), c.read);
        // The name is the window title, and the description comes from the callback.
        EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Lumivane"));
        EXPECT_EQ(read->text(QAccessible::Description), QStringLiteral("Do you wish to download?"));
    }
}
