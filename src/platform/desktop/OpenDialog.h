#pragma once
// The open-file dialog the window layer shows to pick a local file.

#include <QString>

class QWidget;

// Shows a modal open-file dialog over `owner`, starting in the folder part of
// `initialPath` with its file-name part filled in. `filter` holds pairs of
// display text and pattern ("*.a;*.b"), each followed by a NUL, and one more
// NUL at the end. Returns the chosen file's path, or "" when cancelled.
QString ShowOpenDialog(QWidget* owner, const QString& initialPath, const QString& defaultExtension,
                       const QString& title, const QString& filter);
