// A page has no threads and no file system of its own: its analytics files live in the
// page's memory beside the store and reach the browser's storage with the store's copies.
#include "services/EventSync.h"

namespace Tandrel::Wrappers {
namespace {

class NoEventSync final : public EventSync {
public:
    void Written(const std::filesystem::path&, bool) override {}
    int Synced() const override { return 0; }
};

} // namespace

std::unique_ptr<EventSync> EventSync::Start() { return std::make_unique<NoEventSync>(); }

} // namespace Tandrel::Wrappers
