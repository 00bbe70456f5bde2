#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace Tandrel::Testing {

// What one run of the real `tandrel` binary did.
struct RunResult {
    int ExitCode = -1;
    std::string Out;
    std::string Err;

    // The run's outcome: the last non-empty line of standard output, parsed as JSON. Null
    // (and a test failure is recorded) when there is none or it is not JSON.
    nlohmann::json Outcome() const;
};

struct RunSettings {
    // Where the child starts; empty: this process's working directory.
    std::filesystem::path WorkingDirectory;
    // Variables set (or replaced) in the child's environment.
    std::map<std::string, std::string> Environment;
};

// Runs the built game binary with `arguments` and waits for it. Output goes through files,
// so a chatty child can never block on a full pipe.
RunResult RunTandrel(const std::vector<std::string>& arguments, const RunSettings& settings = {});

// The same, headless, with a short run that still reaches the level's start.
RunResult RunHeadless(std::vector<std::string> arguments, const RunSettings& settings = {});

} // namespace Tandrel::Testing
