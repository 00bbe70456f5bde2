/*
 * Reads a file through SQLite's default VFS: the constructor finds the layer and builds the name,
 * Open must succeed before Size or Read, and the destructor closes.
 */
#include "store/RawFile.h"

namespace Engine::StoreDetail {

RawFile::RawFile(const std::filesystem::path& path)
    : _vfs(sqlite3_vfs_find(nullptr)), _name(sqlite3_create_filename(path.string().c_str(), "", "", 0, nullptr))
{
}

RawFile::~RawFile()
{
    // A failed xOpen can still leave methods set, and the file then needs closing; null methods
    // mean there is nothing to close.
    if (_file && _file->pMethods)
        _file->pMethods->xClose(_file);
    sqlite3_free_filename(_name);
}

int RawFile::Open()
{
    if (!_vfs || !_name)
        return SQLITE_NOMEM;
    // The layer's file object needs the alignment of anything it may hold.
    const std::size_t words =
        (static_cast<std::size_t>(_vfs->szOsFile) + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
    // Rounds up: with 16-byte units, a 100-byte file object takes (100 + 15) / 16 = 7.
    _storage = std::make_unique<std::max_align_t[]>(words);
    _file = reinterpret_cast<sqlite3_file*>(_storage.get());
    int flags = 0;
    return _vfs->xOpen(_vfs, _name, _file, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &flags);
}

int RawFile::Size(sqlite3_int64& size) { return _file->pMethods->xFileSize(_file, &size); }

int RawFile::Read(std::string& bytes, sqlite3_int64 offset)
{
    if (bytes.empty())
        return SQLITE_OK;
    return _file->pMethods->xRead(_file, bytes.data(), static_cast<int>(bytes.size()), offset);
}

} // namespace Engine::StoreDetail
