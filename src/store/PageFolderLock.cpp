// A page's data folder is the page's own memory, copied to and from the browser's storage
// whole: no other game can open it, so a hold here would guard nothing.
#include "store/FolderLock.h"

namespace Engine {

std::unique_ptr<FolderLock> FolderLock::Take(const std::filesystem::path&) { return nullptr; }

} // namespace Engine
