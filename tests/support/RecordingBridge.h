/*
 * Each call appends a line of text to one log and returns a canned answer, so a test can check the
 * exchange in order. Later lines name an object by its made-up handle.
 */
#pragma once

#include "engine/AndroidBridge.h"

#include <map>
#include <string>
#include <vector>

namespace Tandrel::Testing {

// Stands in for JNI: answers the calls the game makes and records them.
class RecordingBridge final : public Engine::IAndroidBridge {
public:
    std::vector<std::string> Calls;
    // Keyed by field name alone; the class name shows only in the log.
    std::map<std::string, int32_t> StaticInts{{"VIRTUAL_KEY", 1}, {"KEYBOARD_TAP", 3}, {"CLOCK_TICK", 4}};
    float XDpi = 400.0f;
    float YDpi = 410.0f;
    bool PerformResult = true;
    std::vector<int32_t> Performed;

    int32_t GetStaticIntField(std::string_view className, std::string_view field) override
    {
        Calls.push_back("static " + std::string(className) + "." + std::string(field));
        // A name not in the map throws std::out_of_range, after the call is logged.
        return StaticInts.at(std::string(field));
    }
    Engine::AndroidObject CurrentActivity() override
    {
        Calls.push_back("activity");
        return {1};
    }
    Engine::AndroidObject NewObject(std::string_view className) override
    {
        Calls.push_back("new " + std::string(className));
        return {2};
    }
    Engine::AndroidObject CallObjectMethod(Engine::AndroidObject target, std::string_view method) override
    {
        Calls.push_back(std::to_string(target.Handle) + "." + std::string(method));
        // The handle spells its path: a call on the activity, 1, gives 11, and one on that gives
        // 111. Different methods on one target share a handle.
        return {target.Handle * 10 + 1};
    }
    void CallVoidMethod(Engine::AndroidObject target, std::string_view method, Engine::AndroidObject argument) override
    {
        Calls.push_back(std::to_string(target.Handle) + "." + std::string(method) + "(" +
                        std::to_string(argument.Handle) + ")");
    }
    bool CallBooleanMethod(Engine::AndroidObject target, std::string_view method, int32_t argument) override
    {
        Calls.push_back(std::to_string(target.Handle) + "." + std::string(method) + "(" + std::to_string(argument) +
                        ")");
        // Kept whatever the method, and even when PerformResult is false.
        Performed.push_back(argument);
        return PerformResult;
    }
    float GetFloatField(Engine::AndroidObject target, std::string_view field) override
    {
        Calls.push_back(std::to_string(target.Handle) + "." + std::string(field));
        // Every field but xdpi reads as YDpi.
        return field == "xdpi" ? XDpi : YDpi;
    }
};

} // namespace Tandrel::Testing
