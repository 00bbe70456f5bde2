/*
 * Answers questions about the store's files, with filesystem faults coming back as plain return
 * values instead of exceptions.
 */
#include "store/StorePaths.h"

#include <string>
#include <system_error>

namespace Engine::StoreDetail {

namespace fs = std::filesystem;

bool Exists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

bool IsRegularFile(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(fs::status(path, error));
}

int64_t RegularFileSize(const fs::path& path)
{
    std::error_code error;
    if (!IsRegularFile(path))
        return -1;
    const auto size = fs::file_size(path, error);
    return error ? -1 : static_cast<int64_t>(size);
}

fs::path WithSuffix(const fs::path& path, std::string_view suffix)
{
    fs::path result = path;
    // Appended with += because / would name a child: "a.db" must become "a.db-wal", not
    // "a.db/-wal".
    result += std::string(suffix);
    return result;
}

bool ChangesPending(const fs::path& path)
{
    // A missing companion measures -1 and so is not pending; a -wal of 32 bytes isn't either, one
    // of 33 is.
    return RegularFileSize(WithSuffix(path, "-wal")) > WalHeaderSize ||
        RegularFileSize(WithSuffix(path, "-journal")) > 0;
}

} // namespace Engine::StoreDetail
