/*
 * Builds the flash confirmation dialog. The constructor lays out a label and Cancel and Ok buttons
 * from twips designs, with Ok disabled and the check timer idle. Form_Load starts the timer. Each
 * tick runs the poll routine and enables Ok only while the unit is recorded as connected. Ok and
 * Cancel stop the timer, set cancel_ and hide the dialog so the caller can read Cancel.
 * Form_Unload treats an unload while still visible as Cancel and returns the timer to idle.
 */
#include "ui/dialogs/frmLumivaneDialog.h"

#include "app/ProgramState.h"
#include "controls/BoxKeys.h"
#include "controls/Fonts.h"
#include "controls/UnicodeButton.h"
#include "controls/UnicodeLabel.h"
#include "platform/core/MessageLoop.h"
#include "platform/forms/Accessible.h"
#include "platform/forms/Timer.h"
#include "ui/dialogs/FormDesign.h"

namespace ui {
namespace {

// One size for the label and both buttons, so their text matches.
constexpr double kFontPoints = 10.8;

controls::PropertyBag ButtonDesign(const QString& caption, bool enabled)
{
    controls::PropertyBag design;
    design.WriteProperty(QStringLiteral("Caption"), caption);
    design.WriteProperty(QStringLiteral("Font"), controls::ArialFont(kFontPoints));
    design.WriteProperty(QStringLiteral("Enabled"), enabled, true);
    return design;
}

} // namespace

frmLumivaneDialog::frmLumivaneDialog(std::function<void()> poll, QWidget* parent)
    : Form(parent)
    , poll_(std::move(poll))
    , lblDialog_(new controls::UnicodeLabel(this))
    , cmdCancel_(new controls::UnicodeButton(this))
    , cmdOk_(new controls::UnicodeButton(this))
    , tmrCheck_(new platform::Timer(this))
{
    setObjectName(QStringLiteral("frmLumivaneDialog"));
    lblDialog_->setObjectName(QStringLiteral("lblDialog"));
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    cmdOk_->setObjectName(QStringLiteral("cmdOk"));
    tmrCheck_->setObjectName(QStringLiteral("tmrCheck"));
    UseButtonFaceBackground(*this);
    // Not SetCaption: that would load the dialog, and loading starts the timer.
    setWindowTitle(QStringLiteral("Lumivane"));

    controls::PropertyBag labelDesign;
    labelDesign.WriteProperty(QStringLiteral("HorizontalAlignment"), 1);
    labelDesign.WriteProperty(QStringLiteral("VerticalAlignment"), 4);
    labelDesign.WriteProperty(QStringLiteral("WordWrap"), true);
    labelDesign.WriteProperty(QStringLiteral("Font"), controls::ArialFont(kFontPoints));
    lblDialog_->ReadProperties(labelDesign, AmbientOf(*this, QStringLiteral("lblDialog")));
    lblDialog_->setGeometry(PixelRect({120, 120, 4692, 2532}));

    cmdCancel_->ReadProperties(ButtonDesign(QStringLiteral("Cancel"), true),
                               AmbientOf(*this, QStringLiteral("cmdCancel")));
    cmdCancel_->setGeometry(PixelRect({120, 2760, 1452, 492}));
    // Ok starts disabled; only a timer tick enables it, once the unit is recorded as connected.
    cmdOk_->ReadProperties(ButtonDesign(QStringLiteral("Ok"), false), AmbientOf(*this, QStringLiteral("cmdOk")));
    cmdOk_->setGeometry(PixelRect({3360, 2760, 1452, 492}));
    setTabOrder(cmdCancel_, cmdOk_);
    // The handler is created on the dialog and is given Ok and Cancel for the Enter and Escape
    // keys the dialog answers.
    auto* keys = new controls::BoxKeys(*this); // the dialog's own
    keys->SetButtons({cmdCancel_, cmdOk_}, cmdOk_, cmdCancel_);
    // The message is fetched through the lambda each time it is read, so a label caption set after
    // construction is what a screen reader hears.
    platform::ReadAsWindow(*this, platform::WindowRole::Dialog, [this] { return lblDialog_->CaptionAsRead(); });

    connect(cmdCancel_, &controls::UnicodeButton::Click, this, &frmLumivaneDialog::cmdCancel_Click);
    connect(cmdOk_, &controls::UnicodeButton::Click, this, &frmLumivaneDialog::cmdOk_Click);
    connect(tmrCheck_, &platform::Timer::Tick, this, &frmLumivaneDialog::tmrCheck_Timer);
    // Inert until the dialog loads.
    tmrCheck_->SetInterval(0);
    tmrCheck_->SetEnabled(false);

    resize(PixelSize(kClientSize));
    SetBorderStyle(platform::FormBorder::FixedToolWindow);
}

void frmLumivaneDialog::Form_Load()
{
    // Polling begins at load, which Move triggers, so Ok already reflects the unit when the dialog
    // is shown.
    tmrCheck_->SetInterval(kCheckIntervalMs);
    tmrCheck_->SetEnabled(true);
}

void frmLumivaneDialog::Form_Unload(bool&)
{
    // Unloaded while still on the screen means closed by the window, not by
    // a button: the caller takes False as consent, so that is a Cancel.
    if (isVisible())
        cancel_ = true;
    // Zero interval and disabled restore the idle state the constructor set, so no further tick
    // polls after unload.
    tmrCheck_->SetInterval(0);
    tmrCheck_->SetEnabled(false);
}

void frmLumivaneDialog::tmrCheck_Timer()
{
    // An empty poll routine is skipped, and Ok then follows whatever connection state is already
    // recorded.
    if (poll_)
        poll_();
    // This is set again on every tick, so Ok greys out if the unit disconnects while the dialog
    // waits.
    cmdOk_->SetEnabled(modLumivane.Unit.Connected);
    platform::DoEvents();
}

void frmLumivaneDialog::cmdOk_Click()
{
    // Stopping the timer before answering keeps a later tick from polling or re-enabling Ok once
    // the choice is made.
    tmrCheck_->SetEnabled(false);
    cancel_ = false;
    Hide();
}

void frmLumivaneDialog::cmdCancel_Click()
{
    tmrCheck_->SetEnabled(false);
    cancel_ = true;
    Hide();
}

} // namespace ui
