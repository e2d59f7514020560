#pragma once

#include <QString>
#include <array>

// Every test window of the library with the test of the sample catalogue that runs in it:
// the rows the tables of window tests go through.
struct SampleWindow {
    const char* window; // "FrmTest054"
    int testId;         // the catalogue's test shown in that window
};

inline constexpr std::array<SampleWindow, 36> kSampleWindows{{
    {"FrmTest021", 21},   {"FrmTest022", 22},   {"FrmTest025", 25},   {"FrmTest031", 31},   {"FrmTest054", 54},
    {"FrmTest055", 55},   {"FrmTest119", 119},  {"FrmTest125", 125},  {"FrmTest135", 135},  {"FrmTest139", 139},
    {"FrmTest155", 155},  {"FrmTest156", 156},  {"FrmTest157", 157},  {"FrmTest162", 162},  {"FrmTest167", 165},
    {"FrmTest168", 168},  {"FrmTest175", 175},  {"FrmTest181", 181},  {"FrmTest184", 184},  {"FrmTest185", 185},
    {"FrmTest201", 201},  {"FrmTest206", 206},  {"FrmTest209", 209},  {"FrmTest212", 212},  {"FrmTest214", 214},
    {"FrmTest227", 227},  {"FrmTest233", 233},  {"FrmTest237", 237},  {"FrmTest238", 238},  {"FrmTest239", 239},
    {"FrmTest240", 240},  {"FrmTest241", 241},  {"FrmTest242", 242},  {"FrmTest243", 243},  {"FrmTest244", 244},
    {"FrmTest248", 248},
}};

// The name of a test entry for a row ("FrmTest054").
inline std::string sampleWindowName(const SampleWindow& row) { return row.window; }
