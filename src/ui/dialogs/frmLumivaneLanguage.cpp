#include "ui/dialogs/frmLumivaneLanguage.h"

#include "app/ProgramState.h"
#include "platform/forms/Accessible.h"
#include "ui/dialogs/FormDesign.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

namespace ui {

frmLumivaneLanguage::frmLumivaneLanguage(QWidget* parent)
    : Form(parent)
    , lstLanguage_(new QListWidget(this))
    , cmdOk_(new QPushButton(QStringLiteral("Ok"), this))
    , cmdCancel_(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("frmLumivaneLanguage"));
    lstLanguage_->setObjectName(QStringLiteral("lstLanguage"));
    cmdOk_->setObjectName(QStringLiteral("cmdOk"));
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    UseButtonFaceBackground(*this);
    // Not SetCaption: that would load the window before anyone asked for it.
    setWindowTitle(QStringLiteral("Language"));

    lstLanguage_->setFont(QFont(QStringLiteral("MS Sans Serif"), 12));
    lstLanguage_->setSelectionMode(QAbstractItemView::SingleSelection);
    lstLanguage_->setGeometry(PixelRect({0, 0, 2172, 2148}));
    cmdOk_->setGeometry(PixelRect({1320, 2280, 852, 372}));
    cmdCancel_->setGeometry(PixelRect({0, 2280, 852, 372}));
    // Enter on a focused button presses that button, as on the platform the
    // window was designed for; elsewhere it presses Ok.
    cmdOk_->setAutoDefault(true);
    cmdCancel_->setAutoDefault(true);
    cmdOk_->setDefault(true);
    setTabOrder(lstLanguage_, cmdOk_);
    setTabOrder(cmdOk_, cmdCancel_);

    connect(cmdOk_, &QPushButton::clicked, this, &frmLumivaneLanguage::cmdOk_Click);
    connect(cmdCancel_, &QPushButton::clicked, this, &frmLumivaneLanguage::cmdCancel_Click);

    resize(PixelSize(kClientSize));
    SetBorderStyle(platform::FormBorder::FixedToolWindow);
    platform::ReadAsWindow(*this, platform::WindowRole::Dialog);
}

void frmLumivaneLanguage::Display(int32_t x, int32_t y)
{
    Move(x, y);
}

void frmLumivaneLanguage::Form_Load()
{
    lstLanguage_->clear();
    for (int i = 0; i < modLumivane.LanguageCount(); ++i)
        lstLanguage_->addItem(modLumivane.Languages[i].Name);
    lstLanguage_->setCurrentRow(modLumivane.Settings.LanguageIndex);
}

void frmLumivaneLanguage::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        cmdOk_->click();
        break;
    case Qt::Key_Escape:
        cmdCancel_->click();
        break;
    default:
        Form::keyPressEvent(event);
    }
}

bool frmLumivaneLanguage::focusNextPrevChild(bool next)
{
    const bool moved = Form::focusNextPrevChild(next);
    // Outside a dialog class Qt marks a focused button as the default but
    // gives the mark back to Ok only when Ok itself had the focus.
    cmdOk_->setDefault(focusWidget() != cmdCancel_);
    return moved;
}

void frmLumivaneLanguage::cmdOk_Click()
{
    // With no item selected there is no language to take; keep the current one.
    const QList<QListWidgetItem*> selected = lstLanguage_->selectedItems();
    if (!selected.isEmpty())
        modLumivane.Settings.LanguageIndex = lstLanguage_->row(selected.first());
    Unload();
}

void frmLumivaneLanguage::cmdCancel_Click()
{
    Unload();
}

} // namespace ui
