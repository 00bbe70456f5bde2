#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>

namespace Engine {

// Another running game holds the data folder.
class FolderInUse : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One running game per data folder. Two games on one store would each hold the progress
// they read at start and write it back over the other's wins, so the second refuses to
// start instead. The hold is the kernel's on a file in the folder: it goes with the process
// however that ends (a kill, a power cut), so no stale lock ever keeps a player out.
class FolderLock {
public:
    // The name of the file the hold is taken on, in the data folder.
    static constexpr const char* FileName = "tandrel.lock";

    // Holds `folder` for as long as the result lives. Throws FolderInUse, naming the folder,
    // when another game (another process, or another hold in this one) has it. Where no hold
    // can be taken at all (a read-only folder, a file system without locks) the game goes on
    // unguarded, as it did before: the store then says what it can keep.
    static std::unique_ptr<FolderLock> Take(const std::filesystem::path& folder);

    virtual ~FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

protected:
    FolderLock() = default;
};

} // namespace Engine
