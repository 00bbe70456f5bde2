// The desktop's keeping of the driver's program binaries, in files. What a desktop does
// differently from the page goes in Desktop*.cpp files like this one (the page's in Page*.cpp),
// not in #if blocks in shared code.
#include "engine/backends/ProgramBinaries.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace Engine::Backends {
namespace {
// The binary a driver gave for the program, as the file keeps it: its format, then its bytes.
bool LoadProgramBinary(GLuint program, const std::filesystem::path& file)
{
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec))
        return false;
    if (const std::uintmax_t bytes = std::filesystem::file_size(file, ec); ec || bytes > MaxProgramBinaryBytes)
        return false;
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    std::uint32_t format = 0;
    if (size <= static_cast<std::streamoff>(sizeof(format)))
        return false;
    std::vector<char> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(bytes.data(), size))
        return false;
    std::memcpy(&format, bytes.data(), sizeof(format));
    // A format the driver does not offer (another driver's, or none: Mesa offers one only while
    // its own shader cache works) is an error GL would keep for whoever asks next.
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    std::vector<GLint> offered(static_cast<std::size_t>(std::max(formats, 0)));
    if (!offered.empty())
        glGetIntegerv(GL_PROGRAM_BINARY_FORMATS, offered.data());
    if (std::find(offered.begin(), offered.end(), static_cast<GLint>(format)) == offered.end())
        return false;
    // A binary from another version of the driver is refused here, not misread.
    glProgramBinary(program, static_cast<GLenum>(format), bytes.data() + sizeof(format),
                    static_cast<GLsizei>(bytes.size() - sizeof(format)));
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE)
        return true;
    while (glGetError() != GL_NO_ERROR) {
    }
    return false;
}
} // namespace

GLuint ProgramFromBinary(const std::filesystem::path& file)
{
    const GLuint program = glCreateProgram();
    if (LoadProgramBinary(program, file))
        return program;
    // A refused binary may leave the program in a state a new link does not clear.
    glDeleteProgram(program);
    return 0;
}

void AskForProgramBinary(GLuint program) { glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE); }

// Written aside and renamed into place, so another start never reads half of one.
void KeepProgramBinary(GLuint program, const std::filesystem::path& file)
{
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (file.empty() || length <= 0)
        return;
    std::vector<char> bytes(sizeof(std::uint32_t) + static_cast<std::size_t>(length));
    GLenum format = 0;
    GLsizei written = 0;
    glGetProgramBinary(program, length, &written, &format, bytes.data() + sizeof(std::uint32_t));
    if (written <= 0)
        return;
    const std::uint32_t stored = format;
    std::memcpy(bytes.data(), &stored, sizeof(stored));
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // Each start writes a file of its own: two at once must not write into one.
    const std::filesystem::path aside = fmt::format("{}.{}.new", file.string(), ::getpid());
    std::ofstream out(aside, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(sizeof(std::uint32_t) + static_cast<std::size_t>(written)));
    out.close();
    if (out)
        std::filesystem::rename(aside, file, ec);
    if (!out || ec)
        std::filesystem::remove(aside, ec);
}

} // namespace Engine::Backends
