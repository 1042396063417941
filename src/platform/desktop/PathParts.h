#pragma once
// Splitting a file path at its last "/".

#include <QString>

namespace platform {

// The text before the last "/", or "" when there is none.
QString GetDirectoryPart(const QString& path);

// The text after the last "/", or "" when there is none (a bare name gives "").
QString GetFileNamePart(const QString& path);

} // namespace platform
