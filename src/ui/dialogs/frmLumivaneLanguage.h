#pragma once
// The language chooser: the program languages in a list; Ok makes the
// selected one the program language, Cancel (or Esc, or the close box)
// leaves it as it was. Nothing is saved here: later message texts follow the
// new language, and the settings file gets it at its next save.
//
// A screen reader reads it as a dialog; the button Enter presses (the
// focused one, otherwise Ok) reads as the default.

#include "platform/forms/Form.h"

#include <cstdint>

class QListWidget;
class QPushButton;

namespace ui {

class frmLumivaneLanguage : public platform::Form {
    Q_OBJECT
public:
    // Designed client area in twips.
    static constexpr QSizeF kClientSize{2184, 2724};

    explicit frmLumivaneLanguage(QWidget* parent = nullptr);

    // Moves the window's top-left corner to X, Y (twips); the size stays.
    void Display(int32_t x, int32_t y);

protected:
    void Form_Load() override;
    // Enter answers Ok and Esc Cancel, wherever the focus is.
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void cmdOk_Click();
    void cmdCancel_Click();

    QListWidget* lstLanguage_;
    QPushButton* cmdOk_;
    QPushButton* cmdCancel_;
};

} // namespace ui
