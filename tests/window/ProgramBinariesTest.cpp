/*
 * Checks that linked GL programs are kept as driver binaries in a folder and taken from there the
 * next time, by linking, drawing with the result and looking at the files left behind. The path
 * tests need no GL. The linking tests share one small off-screen target, and each starts without
 * its cache folder. Fill turns a program into one pixel value, so that a program loaded from a
 * binary can be compared with one built from its sources.
 */
#include "engine/backends/ProgramBinaries.h"

#include "window/OffscreenGl.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Engine::Backends::LinkProgram;
using Engine::Backends::ProgramBinaryFile;
using Engine::Backends::ProgramSource;

// Passes the position straight through to clip space. Its input sits at location 0, which is the
// attribute Fill sets up.
const char* const Vertex = "#version 300 es\nlayout(location = 0) in vec2 p;\nvoid main() { gl_Position = vec4(p, 0.0, 1.0); }\n";
const char* const Fragment =
    "#version 300 es\nprecision highp float;\nout vec4 c;\nvoid main() { c = vec4(1.0, 0.5, 0.25, 1.0); }\n";
// Red and blue are swapped against Fragment, so a single pixel tells which of the two programs was
// drawn.
const char* const OtherFragment =
    "#version 300 es\nprecision highp float;\nout vec4 c;\nvoid main() { c = vec4(0.25, 0.5, 1.0, 1.0); }\n";

TEST(ProgramBinaryFile, IsNamedForTheProgramAndEveryCharacterOfItsSources)
{
    const fs::path folder = "/cache";
    const fs::path file = ProgramBinaryFile(folder, {"lit", Vertex, Fragment});
    EXPECT_EQ(file.parent_path(), folder);
    // With a start position of 0, rfind finds only a match at the very front, which makes this a
    // prefix test.
    EXPECT_EQ(file.filename().string().rfind("lit-", 0), 0u) << file;
    EXPECT_EQ(ProgramBinaryFile(folder, {"lit", Vertex, Fragment}), file);
    EXPECT_NE(ProgramBinaryFile(folder, {"stream", Vertex, Fragment}), file);
    EXPECT_NE(ProgramBinaryFile(folder, {"lit", Vertex, OtherFragment}), file);
    // The same characters split otherwise between the two sources are other sources.
    const std::string shorter(Vertex, std::string(Vertex).size() - 1);
    // The newline that ends Vertex moves to the front of Fragment. Joined, the two pairs are byte
    // for byte the same, so a name made from the joined text alone would be equal here.
    const std::string longer = std::string(1, Vertex[std::string(Vertex).size() - 1]) + Fragment;
    EXPECT_NE(ProgramBinaryFile(folder, {"lit", shorter.c_str(), longer.c_str()}), file);
    // No folder gives an empty path, not a bare file name in the working directory.
    EXPECT_TRUE(ProgramBinaryFile({}, {"lit", Vertex, Fragment}).empty());
}

class ProgramLinking : public ::testing::Test {
protected:
    // Resize runs only after a successful Open. If either fails, opened stays false and SetUp
    // skips each test.
    static void SetUpTestSuite() { opened = target.Open(why, "program binaries test") && target.Resize(4, 4); }
    static void TearDownTestSuite() { target.Close(); }
    void SetUp() override
    {
        if (!opened)
            GTEST_SKIP() << "no GLES 3 context (" << why << ")";
        // The process id keeps test programs running side by side out of each other's folders. A
        // folder left by an earlier process with the same id is removed.
        folder = fs::temp_directory_path() / ("tandrel-binaries-" + std::to_string(::getpid()));
        fs::remove_all(folder);
    }
    void TearDown() override
    {
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // The colour the program fills the target with.
    static std::uint32_t Fill(GLuint program)
    {
        // The target is cleared to black first, so a program that draws nothing gives black and
        // not what an earlier call left there.
        target.Bind();
        glViewport(0, 0, 4, 4);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // One triangle larger than the target: its long side runs along x + y = 2 through the
        // corner (1, 1), so the whole clip square from -1 to 1 is covered.
        static const float corners[] = {-1.0f, -1.0f, 3.0f, -1.0f, -1.0f, 3.0f};
        GLuint vao = 0, vbo = 0;
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glUseProgram(program);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        std::uint32_t pixel = 0;
        // The four bytes land in one integer whose value depends on byte order, which is fine
        // because results are only compared with each other.
        glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
        // GL puts off deleting a program that is in use, so it is released here to let the
        // caller's glDeleteProgram take effect at once.
        glUseProgram(0);
        glDeleteBuffers(1, &vbo);
        glDeleteVertexArrays(1, &vao);
        return pixel;
    }

    static inline Tandrel::Testing::OffscreenGl target;
    static inline bool opened = false;
    static inline std::string why;
    fs::path folder;
};

TEST_F(ProgramLinking, TheNextStartTakesTheBinaryAndDrawsTheSame)
{
    if (!Tandrel::Testing::DriverOffersProgramBinaries())
        GTEST_SKIP() << "this driver offers no program binaries";
    const ProgramSource source{"fill", Vertex, Fragment};
    const auto first = LinkProgram(source, folder);
    ASSERT_NE(first.Id, 0u) << first.Error;
    EXPECT_FALSE(first.FromCache);
    EXPECT_TRUE(fs::is_regular_file(ProgramBinaryFile(folder, source))) << "no binary was kept";
    const std::uint32_t drawn = Fill(first.Id);
    glDeleteProgram(first.Id);

    const auto next = LinkProgram(source, folder);
    ASSERT_NE(next.Id, 0u) << next.Error;
    EXPECT_TRUE(next.FromCache);
    EXPECT_EQ(Fill(next.Id), drawn);
    glDeleteProgram(next.Id);

    // Other sources of the same name are linked afresh, and draw as they say.
    const auto other = LinkProgram({"fill", Vertex, OtherFragment}, folder);
    ASSERT_NE(other.Id, 0u) << other.Error;
    EXPECT_FALSE(other.FromCache);
    EXPECT_NE(Fill(other.Id), drawn);
    glDeleteProgram(other.Id);
}

// A file far larger than any program is not read (it would be held whole): the program is
// linked from its sources and its own binary takes the file's place.
TEST_F(ProgramLinking, AKeptBinaryLargerThanAnyProgramIsNotRead)
{
    const ProgramSource source{"fill", Vertex, Fragment};
    const fs::path file = ProgramBinaryFile(folder, source);
    fs::create_directories(folder);
    {
        // The inner scope closes the stream, so the file is written out before it is resized.
        std::ofstream huge(file, std::ios::binary);
        huge << "huge";
    }
    // Sparse: a gigabyte named like a kept binary, taking no room on the disk.
    fs::resize_file(file, std::uintmax_t{1} << 30);
    // On Linux this is the highest memory use so far in KiB. It does not fall again, so even a
    // buffer already freed shows in the difference.
    auto peakKiB = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    };
    const long before = peakKiB();
    const auto linked = LinkProgram(source, folder);
    // The limit is 256 MiB, a quarter of the gigabyte file: ordinary linking has plenty of room,
    // while reading the file whole goes far past it.
    EXPECT_LT(peakKiB() - before, 256L * 1024) << "the file was read into memory";
    ASSERT_NE(linked.Id, 0u) << linked.Error;
    EXPECT_FALSE(linked.FromCache);
    glDeleteProgram(linked.Id);
    // A driver without program binaries has nothing to put in the file's place, so the size is
    // checked only where it offers them.
    if (Tandrel::Testing::DriverOffersProgramBinaries()) {
        EXPECT_LT(fs::file_size(file), Engine::Backends::MaxProgramBinaryBytes) << "the program's own binary replaces it";
    }
}

TEST_F(ProgramLinking, WithoutAFolderOrWithSourcesThatFailNothingIsKept)
{
    const auto uncached = LinkProgram({"fill", Vertex, Fragment}, {});
    ASSERT_NE(uncached.Id, 0u) << uncached.Error;
    EXPECT_FALSE(uncached.FromCache);
    glDeleteProgram(uncached.Id);
    const auto again = LinkProgram({"fill", Vertex, Fragment}, {});
    EXPECT_FALSE(again.FromCache);
    glDeleteProgram(again.Id);

    // The call to an undeclared function stops the fragment stage from compiling. The error then
    // starts with the stage's name, the id is 0 and no file appears.
    const ProgramSource broken{"broken", Vertex, "#version 300 es\nvoid main() { undefined(); }\n"};
    const auto failed = LinkProgram(broken, folder);
    EXPECT_EQ(failed.Id, 0u);
    EXPECT_EQ(failed.Error.rfind("fragment shader:", 0), 0u) << failed.Error;
    EXPECT_FALSE(fs::exists(ProgramBinaryFile(folder, broken)));
}

} // namespace
