// stb's font rasteriser for the labels' atlas. The page's ImGui carries private copies of its
// own, which nothing else can call. What the page does differently from a desktop goes in
// Page*.cpp files like this one (the desktop's in Desktop*.cpp), not in #if blocks in shared
// code.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
