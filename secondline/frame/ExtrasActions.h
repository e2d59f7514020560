#pragma once

// Puts the extras (maze, biorhythm chart, music, books, community) behind the names the main
// window's dispatcher runs, and the main window's routines behind the seams the extras call.
namespace zub {

void installExtras();

} // namespace zub
