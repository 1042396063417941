#pragma once
// Runs a benchmark on the screen the user has and on the offscreen one. The
// user's screen is an X server: a benchmark started without `--screen` starts
// a private Xvfb (1024 x 768 x 24) and runs itself there on Qt's xcb
// platform, then once more offscreen, and prints each run's lines after its
// screen's name and then every figure's two spreads side by side.
// `--screen xcb` (on the DISPLAY given) or `--screen offscreen` runs one
// screen only, to profile it.
//
// usage: bench_<name> [--screen xcb|offscreen] [rounds]

#include <vector>

namespace bench {

// Runs `measure(rounds)` as the benchmark on a screen, or the benchmark on
// both screens; returns the process's exit status.
int RunOnScreens(int argc, char** argv, int defaultRounds, int (*measure)(int rounds));

// Prints a figure's spread over the rounds (min, median, max), for the table
// of both screens.
void PrintFigure(const char* what, const std::vector<double>& values, const char* unit = "x");

// Prints a goal and whether the figure (the median) meets it, for the table
// of both screens.
void PrintGoal(const char* goal, double median, bool met);

} // namespace bench
