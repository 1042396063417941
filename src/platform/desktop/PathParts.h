#pragma once
// Splitting a file path at its last "/".

#include <QString>

namespace platform {

// The text before the last "/", or "" when there is none.
QString DirectoryPart(const QString& path);

// The text after the last "/", or "" when there is none (a bare name gives "").
QString FileNamePart(const QString& path);

} // namespace platform
