#pragma once

#include <string>
#include <vector>

namespace rastrel::testdata {

struct ProgramResult {
    int exitCode = -1;
    std::string output; // standard output and error, interleaved
    long peakMemoryKb = 0; // the program's largest resident set
    double cpuSeconds = 0; // user and system time of the program and the children it waited for
};

// Runs a program directly (no shell) and collects what it prints.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments);

} // namespace rastrel::testdata
