#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace Tandrel::Levels {

// The designer's level tool, `tandrel-levels`, as a function so tests can run its commands
// in-process. `arguments` leaves out the program name; `defaultAssets` is the folder used
// when no --assets is given. Returns the exit code: 0 when all went well, 1 when a command
// found faults (bad maps, bad levels, differing scenes, unsolvable levels), 2 when the
// command line was wrong.
int RunTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
            const std::filesystem::path& defaultAssets);

const char* ToolUsage();

} // namespace Tandrel::Levels
