// Run under node from the browser build: the data file readers at the deepest nesting a file
// may have, on the stack a WebAssembly page has. Exits 0 when a file nested as deep as allowed
// is read (or refused with a message) and one level deeper is refused at parse.

#include "engine/Assets.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "engine/SceneBuilder.h"

#include <cstdio>
#include <string>

namespace {
std::string Repeat(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// A scene whose objects nest through "children" as far as they can, with a component whose
// field holds the remaining depth as nested lists: every reader that recurses (the builder,
// the field codecs, the message's quote of the value) goes all the way down.
std::string Scene(int depth)
{
    const int objects = (depth - 5) / 2; // {"objects":[ ... each {"children":[ ... leaf {"components":[{
    const int lists = depth - 2 - 2 * objects - 3;
    return "{\"objects\":[" + Repeat("{\"name\":\"o\",\"children\":[", objects) +
           "{\"name\":\"leaf\",\"components\":[{\"type\":\"Camera\",\"FieldOfView\":" + Repeat("[", lists) +
           Repeat("]", lists) + "}]}" + Repeat("]}", objects) + "]}";
}

int Depth(const std::string& text)
{
    int depth = 0;
    int deepest = 0;
    for (char c : text) {
        if (c == '[' || c == '{')
            deepest = std::max(deepest, ++depth);
        else if (c == ']' || c == '}')
            --depth;
    }
    return deepest;
}
} // namespace

int main()
{
    Engine::RegisterEngineTypes();
    Engine::Runtime runtime{Engine::RuntimeOptions{}};

    const std::string deepest = Scene(Engine::MaxJsonDepth);
    std::string outcome;
    try {
        Engine::SceneBuilder builder(runtime, "deepest.json");
        builder.BuildScene(Engine::ParseJsonText(deepest, "deepest.json"));
        outcome = "read";
    } catch (const Engine::AssetError& e) {
        outcome = e.what();
    }
    std::printf("nesting %d: %s\n", Depth(deepest), outcome.c_str());
    if (Depth(deepest) != Engine::MaxJsonDepth || outcome.find("nested more than") != std::string::npos)
        return 1;

    const std::string tooDeep = "[" + deepest + "]";
    try {
        Engine::ParseJsonText(tooDeep, "too-deep.json");
    } catch (const Engine::AssetError& e) {
        std::printf("nesting %d: %s\n", Depth(tooDeep), e.what());
        return std::string(e.what()).find("nested more than") == std::string::npos ? 1 : 0;
    }
    std::printf("nesting %d: read, but should have been refused\n", Depth(tooDeep));
    return 1;
}
