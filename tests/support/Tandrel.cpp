/*
 * Starts the game binary as a child process, waits for it to end and hands back its exit code and
 * both output streams. Output is captured in files inside a temporary directory, which are read
 * back before that directory goes. Outcome then picks the final line of standard output and parses
 * it as JSON. A child that cannot be started throws, while missing or malformed output is recorded
 * as a test failure.
 */
#include "support/Tandrel.h"

#include "support/Files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace Tandrel::Testing {

nlohmann::json RunResult::Outcome() const
{
    // Skips trailing line ends: for "a\n{}\n" end is 3, the closing brace.
    std::size_t end = Out.find_last_not_of("\r\n");
    if (end == std::string::npos) {
        ADD_FAILURE() << "the run printed nothing on standard output; stderr:\n" << Err;
        return nullptr;
    }
    // Searching back from end finds the break before that line, at 1 in the same example, so the
    // line starts at 2. With no break found, the output is a single line starting at 0.
    std::size_t start = Out.rfind('\n', end);
    start = start == std::string::npos ? 0 : start + 1;
    const std::string line = Out.substr(start, end - start + 1);
    try {
        return nlohmann::json::parse(line);
    } catch (const nlohmann::json::exception& e) {
        ADD_FAILURE() << "the last line of standard output is not JSON (" << e.what() << "): " << line;
        return nullptr;
    }
}

RunResult RunTandrel(const std::vector<std::string>& arguments, const RunSettings& settings)
{
    TempDir capture;
    const std::string outPath = (capture.Path() / "stdout").string();
    const std::string errPath = (capture.Path() / "stderr").string();

    std::vector<std::string> argv{TANDREL_EXE};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // The pointers are taken only once argv is complete, since growing the vector could move the
    // strings and leave them dangling.
    std::vector<char*> argvPointers;
    for (std::string& a : argv)
        argvPointers.push_back(a.data());
    // posix_spawn finds the end of both arrays by a null pointer.
    argvPointers.push_back(nullptr);

    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        // Inherited variables that the settings override are left out here, so each such name
        // reaches the child once, with the new value.
        if (settings.Environment.find(name) == settings.Environment.end())
            environment.push_back(entry);
    }
    for (const auto& [name, value] : settings.Environment)
        environment.push_back(name + "=" + value);
    std::vector<char*> environmentPointers;
    for (std::string& e : environment)
        environmentPointers.push_back(e.data());
    environmentPointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is /dev/null, so a child that reads it gets end of file at once instead of
    // waiting on the terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string workingDirectory = settings.WorkingDirectory.string();
    if (!workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());

    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, argvPointers.data(),
                                    environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so strerror is given that and not errno.
    if (spawned != 0)
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(spawned));

    int status = 0;
    // A signal handled in this process can interrupt the wait with EINTR; the child is still
    // running then, so the wait is repeated.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            throw std::runtime_error("waitpid failed");

    RunResult result;
    // A signal shows as 128 + its number, as a shell would report it.
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Both files must be read before capture is destroyed on return, which deletes them.
    result.Out = ReadBytes(outPath);
    result.Err = ReadBytes(errPath);
    return result;
}

// Works on its own copy of the arguments, because the fixed flags go in front of the caller's.
RunResult RunHeadless(std::vector<std::string> arguments, const RunSettings& settings)
{
    // Boot, one frame, the level's scene, its start and one more frame.
    arguments.insert(arguments.begin(), {"--headless", "--frames", "6"});
    return RunTandrel(arguments, settings);
}

} // namespace Tandrel::Testing
