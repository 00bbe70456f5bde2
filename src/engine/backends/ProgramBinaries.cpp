/*
 * Turns a pair of GLSL sources into a linked GL program, reusing a driver binary from an earlier
 * start where the platform has one. The sources are hashed into a file name, and the binary under
 * that name is tried first. Failing that, both shaders are compiled and linked, and the result is
 * offered for keeping under the same name. Compile and link failures travel back as text beside a
 * zero id.
 */
#include "engine/backends/ProgramBinaries.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace Engine::Backends {
namespace {

// What the driver said of a shader or program that failed.
template <typename Get, typename GetLog>
std::string InfoLog(GLuint object, Get get, GetLog getLog)
{
    GLint length = 0;
    get(object, GL_INFO_LOG_LENGTH, &length);
    // At least one byte, so a reported length of 0 still gives a valid buffer and an empty string.
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    getLog(object, length, nullptr, log.data());
    // Going through c_str() drops the terminator that GL counts in the length.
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
        // Not attached to the program yet, so nothing else would free it.
        glDeleteShader(vertex);
        return false;
    }
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    AskForProgramBinary(program);
    glLinkProgram(program);
    // A deleted shader lives on while attached; detaching first lets both go now, whether or not
    // the link worked.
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
        // One step past the end: "ab" takes three rounds, the last XORing 0, which changes
        // nothing, then multiplying, which does.
        for (std::size_t i = 0; i <= part.size(); ++i) {
            // Plain char may be signed; without the cast a byte above 127 would sign-extend into
            // the hash's high bits.
            hash ^= i < part.size() ? static_cast<unsigned char>(part[i]) : 0u;
            hash *= 0x100000001b3ull;
        }
    }
    return folder / fmt::format("{}-{:016x}.bin", source.Name, hash);
}

LinkedProgram LinkProgram(const ProgramSource& source, const std::filesystem::path& folder)
{
    LinkedProgram linked;
    const std::filesystem::path file = ProgramBinaryFile(folder, source);
    linked.Id = ProgramFromBinary(file);
    if (linked.Id != 0) {
        linked.FromCache = true;
        return linked;
    }
    linked.Id = glCreateProgram();
    if (!LinkFromSource(linked.Id, source, linked.Error)) {
        // The program exists before the link is tried, so a failure must delete it here.
        glDeleteProgram(linked.Id);
        linked.Id = 0;
        return linked;
    }
    KeepProgramBinary(linked.Id, file);
    return linked;
}

} // namespace Engine::Backends
