#pragma once
// Numbers read from text, by one rule everywhere: the leading numeric part
// (blanks skipped, optional sign, digits with optional fraction and exponent,
// or &H hexadecimal and &O octal), 0 when there is none.

#include <QString>

#include <cstdint>

// The leading numeric part of `text` as a double.
double LeadingNumber(const QString& text);

// Rounds to the nearest signed 32-bit integer, halves to even; values beyond
// the range clamp to its ends.
int32_t RoundToInt32(double value);
// The same for a signed 64-bit integer.
int64_t RoundToInt64(double value);

// LeadingNumber rounded to a signed 32-bit integer.
int32_t NumberFromText(const QString& text);
