/*
 * Passes the command line, without the program name, to the level tool and returns its result as
 * the exit code.
 */
#include "app/levels/Tool.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
#ifdef TANDREL_SOURCE_ASSETS
    const std::filesystem::path assets = TANDREL_SOURCE_ASSETS;
#else
    const std::filesystem::path assets = "assets";
#endif
    return Tandrel::Levels::RunTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr, assets);
}
