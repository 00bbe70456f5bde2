#include "store/FolderLock.h"

#include "engine/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace Engine {
namespace {

TEST(FolderLock, ASecondHoldIsRefusedNamingTheFolderUntilTheFirstEnds)
{
    Testing::TempFolder folder;
    const std::filesystem::path data = folder.Path() / "data";
    std::unique_ptr<FolderLock> first = FolderLock::Take(data);
    ASSERT_NE(first, nullptr) << "a folder the game can write to is held";
    try {
        FolderLock::Take(data);
        FAIL() << "two holds on one folder";
    } catch (const FolderInUse& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(data.string()), std::string::npos) << message;
        EXPECT_NE(message.find("already running"), std::string::npos) << message;
    }
    first.reset();
    EXPECT_NE(FolderLock::Take(data), nullptr) << "the folder is free once its game has gone";
}

// A game killed outright (or a power cut) leaves the lock file behind but no hold on it.
TEST(FolderLock, AKilledGameLeavesNoHoldBehind)
{
    Testing::TempFolder folder;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::unique_ptr<FolderLock> held = FolderLock::Take(folder.Path());
        const char byte = held ? 1 : 0;
        (void)!write(ready[1], &byte, 1);
        pause();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    close(ready[1]);
    ASSERT_EQ(byte, 1) << "the other game took the folder";
    EXPECT_THROW(FolderLock::Take(folder.Path()), FolderInUse) << "held by another process";
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / FolderLock::FileName));
    EXPECT_NE(FolderLock::Take(folder.Path()), nullptr);
}

// No hold can be taken where the folder cannot be made: the game goes on, and its store says
// what it can keep, as before there was a hold.
TEST(FolderLock, WhereNoHoldCanBeTakenTheGameGoesOn)
{
    Testing::TempFolder folder;
    folder.Write("not-a-folder", "a file");
    EXPECT_EQ(FolderLock::Take(folder.Path() / "not-a-folder"), nullptr);
}

} // namespace
} // namespace Engine
