#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace Tandrel::Wrappers {

// The install-attribution client. The game uses one thing of it: connecting once at launch.
// It receives no game events and writes no file. Its key is a build setting and a secret: it
// is held here for the connection and never logged, written or handed out.
//
// This layer stands in for the service and accepts any key, an empty one included.
class AttributionSdk {
public:
    static std::shared_ptr<AttributionSdk> GetInstance(std::string key);

    void Connect();
    int32_t ConnectCount() const { return _connects; }
    bool HasKey() const { return !_key.empty(); }

private:
    explicit AttributionSdk(std::string key) : _key(std::move(key)) {}

    const std::string _key;
    std::atomic<int32_t> _connects{0};
};

} // namespace Tandrel::Wrappers
