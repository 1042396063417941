#pragma once
// The saved state of a form's controls: named values, each control under its
// own property names. A value equal to its default is not stored, and a
// missing name reads as the default the reader gives, so only what differs
// from the defaults is kept. Names are matched without regard to case.

#include "controls/OleColor.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

namespace controls {

class PropertyBag {
public:
    QVariant ReadProperty(const QString& name, const QVariant& defaultValue = {}) const;
    // Stores the value, or drops the name when the value equals the default.
    void WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue = {});

    // The stored names in the order they were first written.
    QStringList Names() const;

private:
    qsizetype IndexOf(const QString& name) const;

    QList<std::pair<QString, QVariant>> values_;
};

// What the container tells its controls about itself: the control's name on
// the form and the form's font and colours (OLE colours).
struct AmbientProperties {
    QString DisplayName;
    QFont Font;
    uint32_t BackColor = kButtonFace;
    uint32_t ForeColor = kButtonText;
};

} // namespace controls
