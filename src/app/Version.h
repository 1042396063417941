#pragma once
// A version as the program holds every one: its own, the driver library's,
// the unit's firmware, and those of the listed and downloaded packages.

#include <QString>

#include <cstdint>

struct Version {
    int32_t Major = 0;
    int32_t Minor = 0;
    int32_t Build = 0;

    friend bool operator==(const Version&, const Version&) = default;

    // "major.minor.build"
    QString Text() const;
};

// "major.minor.build": exactly three parts, missing ones 0, extra ones ignored.
Version ParseVersion(const QString& text);

// 1 when `a` is the newer, 0 when they are equal, -1 when `a` is the older:
// by major, then minor, then build, each a signed number.
int32_t CompareVersion(const Version& a, const Version& b);
