#pragma once

#include <cstdint>
#include <string_view>

namespace Engine {

// An object on the Android side (a JNI global reference on the device); 0 is "none".
struct AndroidObject {
    int64_t Handle = 0;
    explicit operator bool() const { return Handle != 0; }
};

// The engine's bridge to Android objects. On the device it is JNI; elsewhere there is none
// (Platform::AndroidBridge is null), and tests use a recording fake. Only the calls the game
// makes are here.
class IAndroidBridge {
public:
    virtual ~IAndroidBridge() = default;
    virtual int32_t GetStaticIntField(std::string_view className, std::string_view field) = 0;
    // The activity that hosts the game.
    virtual AndroidObject CurrentActivity() = 0;
    virtual AndroidObject NewObject(std::string_view className) = 0;
    // A method with no arguments that returns an object.
    virtual AndroidObject CallObjectMethod(AndroidObject target, std::string_view method) = 0;
    // A method with one object argument and no result.
    virtual void CallVoidMethod(AndroidObject target, std::string_view method, AndroidObject argument) = 0;
    // A method with one int argument that returns a boolean.
    virtual bool CallBooleanMethod(AndroidObject target, std::string_view method, int32_t argument) = 0;
    virtual float GetFloatField(AndroidObject target, std::string_view field) = 0;
};

} // namespace Engine
