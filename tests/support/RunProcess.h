// Runs a program with arguments, waits for it and returns its exit code with what it printed.
#pragma once

#include <string>
#include <vector>

namespace cb::test {

struct ProcessResult {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args);

}  // namespace cb::test
