// A desktop holds the folder with flock(2) on a file of its own: unlike the fcntl locks
// SQLite takes on the store, it is not dropped when some other descriptor of the same file
// is closed, and it is held per open file, so a second hold in one process is refused too.
#include "store/FolderLock.h"

#include <fmt/format.h>

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Engine {
namespace {

class FlockHold final : public FolderLock {
public:
    explicit FlockHold(int descriptor) : _descriptor(descriptor) {}
    ~FlockHold() override { close(_descriptor); }

private:
    int _descriptor;
};

} // namespace

std::unique_ptr<FolderLock> FolderLock::Take(const std::filesystem::path& folder)
{
    std::error_code ignored;
    // The store makes the folder too; made here first so the hold comes before anything else.
    std::filesystem::create_directories(folder, ignored);
    const std::filesystem::path path = folder / FileName;
    const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (descriptor < 0)
        return nullptr;
    int result = 0;
    do
        result = flock(descriptor, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0)
        return std::make_unique<FlockHold>(descriptor);
    const int error = errno;
    close(descriptor);
    if (error == EWOULDBLOCK)
        throw FolderInUse(fmt::format("{}: the game is already running with this data folder (another game holds {}); "
                                      "close it first, or give this one another folder",
                                      folder.string(), path.string()));
    return nullptr;
}

} // namespace Engine
