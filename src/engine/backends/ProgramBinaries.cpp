#include "engine/backends/ProgramBinaries.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

#if !defined(__EMSCRIPTEN__)
#include <unistd.h>
#endif

namespace Engine::Backends {
namespace {

// What the driver said of a shader or program that failed.
template <typename Get, typename GetLog>
std::string InfoLog(GLuint object, Get get, GetLog getLog)
{
    GLint length = 0;
    get(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    getLog(object, length, nullptr, log.data());
    return log.c_str();
}

GLuint CompileShader(GLenum kind, const char* source, std::string& error)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return shader;
    error = fmt::format("{} shader: {}", kind == GL_VERTEX_SHADER ? "vertex" : "fragment",
                        InfoLog(shader, glGetShaderiv, glGetShaderInfoLog));
    glDeleteShader(shader);
    return 0;
}

// Into `program`, which may then be asked for its binary.
bool LinkFromSource(GLuint program, const ProgramSource& source, std::string& error)
{
    const GLuint vertex = CompileShader(GL_VERTEX_SHADER, source.Vertex, error);
    if (!vertex)
        return false;
    const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, source.Fragment, error);
    if (!fragment) {
        glDeleteShader(vertex);
        return false;
    }
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
#if !defined(__EMSCRIPTEN__)
    glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
#endif
    glLinkProgram(program);
    glDetachShader(program, vertex);
    glDetachShader(program, fragment);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE)
        return true;
    error = fmt::format("shader link: {}", InfoLog(program, glGetProgramiv, glGetProgramInfoLog));
    return false;
}

#if !defined(__EMSCRIPTEN__)
// The binary a driver gave for the program, as the file keeps it: its format, then its bytes.
bool LoadProgramBinary(GLuint program, const std::filesystem::path& file)
{
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec))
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

// Written aside and renamed into place, so another start never reads half of one.
void SaveProgramBinary(GLuint program, const std::filesystem::path& file)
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
#endif

} // namespace

std::filesystem::path ProgramBinaryFile(const std::filesystem::path& folder, const ProgramSource& source)
{
    if (folder.empty())
        return {};
    // FNV-1a over the name and both sources, each with its terminator so that no two splits of
    // the same characters hash alike.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char* text : {source.Name, source.Vertex, source.Fragment}) {
        const std::string_view part(text);
        for (std::size_t i = 0; i <= part.size(); ++i) {
            hash ^= i < part.size() ? static_cast<unsigned char>(part[i]) : 0u;
            hash *= 0x100000001b3ull;
        }
    }
    return folder / fmt::format("{}-{:016x}.bin", source.Name, hash);
}

LinkedProgram LinkProgram(const ProgramSource& source, [[maybe_unused]] const std::filesystem::path& folder)
{
    LinkedProgram linked;
    linked.Id = glCreateProgram();
#if !defined(__EMSCRIPTEN__)
    const std::filesystem::path file = ProgramBinaryFile(folder, source);
    if (LoadProgramBinary(linked.Id, file)) {
        linked.FromCache = true;
        return linked;
    }
    // A refused binary may leave the program in a state a new link does not clear.
    glDeleteProgram(linked.Id);
    linked.Id = glCreateProgram();
#endif
    if (!LinkFromSource(linked.Id, source, linked.Error)) {
        glDeleteProgram(linked.Id);
        linked.Id = 0;
        return linked;
    }
#if !defined(__EMSCRIPTEN__)
    SaveProgramBinary(linked.Id, file);
#endif
    return linked;
}

} // namespace Engine::Backends
