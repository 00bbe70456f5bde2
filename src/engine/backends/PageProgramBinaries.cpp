// The page keeps no program binaries: WebGL has none, so every start links from source. What
// the page does differently from a desktop goes in Page*.cpp files like this one (the desktop's
// in Desktop*.cpp), not in #if blocks in shared code.
#include "engine/backends/ProgramBinaries.h"

namespace Engine::Backends {

GLuint ProgramFromBinary(const std::filesystem::path&) { return 0; }

void AskForProgramBinary(GLuint) {}

void KeepProgramBinary(GLuint, const std::filesystem::path&) {}

} // namespace Engine::Backends
