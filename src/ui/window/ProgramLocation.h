#pragma once
// Where the program runs from: its folder and the executable's name without
// extension. The settings and help files are named after the executable and
// lie in that folder.

#include <QString>

namespace ui {

struct ProgramLocation {
    QString Folder; // without a trailing "/"
    QString Name;   // "Lumivane" for Lumivane.exe

    // The running executable's folder and name.
    static ProgramLocation OfExecutable();

    // Folder + "/" + Name + extension (".ini", ".chm").
    QString FileNamed(const QString& extension) const;
};

} // namespace ui
