#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace Engine::Backends {

// A GL program's GLSL, and the name its driver binary is kept under.
struct ProgramSource {
    const char* Name;
    const char* Vertex;
    const char* Fragment;
};

struct LinkedProgram {
    GLuint Id = 0; // 0 when it did not link, with Error saying why
    bool FromCache = false;
    std::string Error;
};

// Where a program's driver binary is kept in `folder`: named for the program and a hash of its
// sources, so a binary of other sources (another version of the game) is never taken for it.
std::filesystem::path ProgramBinaryFile(const std::filesystem::path& folder, const ProgramSource& source);

// The program from the driver's binary an earlier start kept in `folder`, when the driver still
// takes it; else linked from its sources and kept there for the next start. The first program
// a process links from source pays for the driver's whole GLSL compiler: on Mesa several
// milliseconds of the start and some 6 MB held for the rest of the run, which a start that
// finds every binary never pays. An empty folder, or the page (WebGL has no binaries), links
// from source every time. Needs a current GL context.
LinkedProgram LinkProgram(const ProgramSource& source, const std::filesystem::path& folder);

// How the platform keeps the driver's binaries, which LinkProgram goes through: a desktop in
// files (DesktopProgramBinaries.cpp); the page not at all (PageProgramBinaries.cpp). Each needs
// a current GL context.
// A program made from the binary kept at `file`, or 0 when there is none the driver takes.
// A file larger than MaxProgramBinaryBytes is not read: the game's programs come to a few
// kilobytes, and a file of gigabytes named like one would be held whole in memory.
GLuint ProgramFromBinary(const std::filesystem::path& file);
inline constexpr std::uintmax_t MaxProgramBinaryBytes = 4u * 1024u * 1024u;
// Before `program` is linked: asks the driver to keep a binary of it for KeepProgramBinary.
void AskForProgramBinary(GLuint program);
// Keeps the driver's binary of the linked `program` at `file` for the next start (an empty
// `file`: nowhere).
void KeepProgramBinary(GLuint program, const std::filesystem::path& file);

} // namespace Engine::Backends
