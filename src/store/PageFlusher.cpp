// A page has no threads: each of its commits is synced, and the page copies the file on, so
// there is nothing to make lasting later and no one to share the connection with. What the
// store does differently on a platform goes in Desktop*.cpp and Page*.cpp files like this one.
#include "store/Flusher.h"

namespace Engine::StoreDetail {
namespace {

class PageFlusher final : public Flusher {
public:
    void Committed() override {}
    void Now() override {}
    int Done() const override { return 0; }

private:
    void LockConnection() override {}
    void UnlockConnection() override {}
};

} // namespace

std::unique_ptr<Flusher> Flusher::Start(const std::filesystem::path&, sqlite3*, bool)
{
    return std::make_unique<PageFlusher>();
}

} // namespace Engine::StoreDetail
