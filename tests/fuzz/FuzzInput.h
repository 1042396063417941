#pragma once
// The readers under test take file names, so a fuzz target writes each input
// to a file in a scratch folder that lasts as long as the fuzzing process.

#include <QString>

#include <cstddef>
#include <cstdint>

namespace fuzz {

// The path of `name` in the scratch folder.
QString ScratchPath(const QString& name);

// Writes the input to `name` in the scratch folder and returns its path.
QString WriteInput(const QString& name, const uint8_t* data, size_t size);

// Reports a broken promise of the code under test and ends the run, so
// libFuzzer keeps the input that broke it.
[[noreturn]] void Fail(const QString& what);

} // namespace fuzz
