// A desktop's GL drivers are shared libraries of their own. What a desktop does differently from
// the page goes in Desktop*.cpp files like this one (the page's in Page*.cpp), not in #if blocks
// in shared code.
#include "engine/backends/SdlWindow.h"

#if defined(__linux__)
#include <dlfcn.h>
#include <link.h>
#endif

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Backends {

void KeepGraphicsDriversLoaded()
{
#if defined(__linux__)
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) {
            const char* name = info->dlpi_name;
            const std::size_t length = name ? std::strlen(name) : 0;
            constexpr std::string_view Suffix = "_dri.so";
            if (length > Suffix.size() && std::string_view(name + length - Suffix.size()) == Suffix)
                static_cast<std::vector<std::string>*>(out)->emplace_back(name);
            return 0;
        },
        &drivers);
    // Opening a loaded library again with NODELETE only marks it; the handle is never closed.
    for (const std::string& driver : drivers)
        dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

} // namespace Engine::Backends
