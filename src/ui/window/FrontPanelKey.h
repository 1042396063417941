#pragma once
// One of the unit's seven keys for the keyboard and for a screen reader: a
// control with no picture of its own, lying on the key's place on the unit's
// picture. The mouse goes through it to the picture, which takes the keys'
// clicks as it always has. Tab reaches it; Space presses it for as long as
// it is held, Enter presses and lets go; a screen reader reads it as a push
// button named for what the key does, whose press is a click. It draws
// nothing but a focus mark, and that only once the keyboard has used it.

#include "resources/UnitLayout.h"

#include <QString>
#include <QWidget>

namespace ui {

// What the key does, as its name reads ("Volume down").
QString KeyName(resources::UnitButton key);

class FrontPanelKey final : public QWidget {
    Q_OBJECT
public:
    FrontPanelKey(resources::UnitButton key, QWidget* picture);

    // Whether the focus mark shows.
    bool MarkShown() const { return markShown_; }

signals:
    void Down(resources::UnitButton key);
    void Up(resources::UnitButton key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ShowMark(bool shown);
    // Down and up at once, as a click.
    void Click();
    // Lets go of a key Space holds down.
    void LetGo();

    resources::UnitButton key_;
    bool markShown_ = false;
    bool held_ = false;
};

} // namespace ui
