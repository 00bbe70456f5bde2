// stb's font rasteriser and rectangle packer, compiled in for the interface library and the
// labels' atlas alike. Debian's static Dear ImGui calls them from libstb.so, a shared library of
// every stb module mapped in whole for these two. What a desktop does differently from the page
// goes in Desktop*.cpp files like this one (the page's in Page*.cpp), not in #if blocks in shared
// code.
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
