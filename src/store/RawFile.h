#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace Engine::StoreDetail {

// A file read through SQLite's own file layer, so the test's faulty devices reach it and a
// read error arrives as SQLite's code. The layer also keeps the process's POSIX locks on
// the file when this descriptor closes; a plain stream's close would drop the locks of any
// other connection to it in this process.
class RawFile {
public:
    explicit RawFile(const std::filesystem::path& path);
    ~RawFile();
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    int Open();
    int Size(sqlite3_int64& size);
    // Fills `bytes` from the offset; the file must hold them all.
    int Read(std::string& bytes, sqlite3_int64 offset);

private:
    sqlite3_vfs* _vfs;
    sqlite3_filename _name;
    std::unique_ptr<std::max_align_t[]> _storage;
    sqlite3_file* _file = nullptr;
};

} // namespace Engine::StoreDetail
