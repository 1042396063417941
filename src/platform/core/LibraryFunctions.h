#pragma once
// Functions of a shared library loaded at run time, each typed as its own
// header declares it.

#include <QLibrary>
#include <QString>

#include <optional>

namespace platform {

// Sets `function` to the library's symbol `name`; false when it has none.
template <typename Function>
bool BindFunction(QLibrary& library, Function*& function, const char* name)
{
    function = reinterpret_cast<Function*>(library.resolve(name));
    return function != nullptr;
}

// A record of a library's functions, or why it could not be had.
template <typename Functions>
struct LoadedFunctions {
    std::optional<Functions> functions;
    QString error;

    // nullptr, with the reason in *error when given, when not loaded.
    const Functions* Get(QString* why) const
    {
        if (!functions && why)
            *why = error;
        return functions ? &*functions : nullptr;
    }
};

// Loads the library `name` of that major version (it stays loaded: QLibrary
// never unloads on its own) and fills a Functions record through
// `bindAll(record, bind)`, which calls `bind(field, "symbol")` for each
// field. Fails, saying why, when the library cannot be loaded or lacks one.
template <typename Functions, typename BindAll>
LoadedFunctions<Functions> LoadFunctions(const QString& name, int version, BindAll bindAll)
{
    QLibrary library(name, version);
    if (!library.load())
        return {std::nullopt, library.errorString()};
    Functions functions{};
    QString missing;
    bindAll(functions, [&](auto*& function, const char* symbol) {
        if (!BindFunction(library, function, symbol) && missing.isEmpty())
            missing = library.errorString();
    });
    if (!missing.isEmpty())
        return {std::nullopt, missing};
    return {functions, {}};
}

} // namespace platform
