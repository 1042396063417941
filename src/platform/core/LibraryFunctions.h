#pragma once
// Functions of a shared library loaded at run time, each typed as its own
// header declares it.

#include <QLibrary>

namespace platform {

// Sets `function` to the library's symbol `name`; false when it has none.
template <typename Function>
bool BindFunction(QLibrary& library, Function*& function, const char* name)
{
    function = reinterpret_cast<Function*>(library.resolve(name));
    return function != nullptr;
}

} // namespace platform
