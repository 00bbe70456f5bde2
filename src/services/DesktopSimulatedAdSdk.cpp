// The simulated ad network's delivery on a desktop: its events come from a thread of its own,
// as a real SDK's callbacks do. What a platform does differently goes in Desktop*.cpp and
// Page*.cpp files like this one, not in #if blocks in shared code.
#include "services/SimulatedAdSdk.h"

namespace Tandrel::Wrappers {

void SimulatedAdSdk::StartDelivery() { _worker = std::thread([this] { Work(); }); }

void SimulatedAdSdk::Send(Command command)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _commands.push_back(command);
    }
    _wake.notify_one();
}

void SimulatedAdSdk::Work()
{
    for (;;) {
        Command command;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_commands.empty(); });
            if (_stopping)
                return;
            command = _commands.front();
            _commands.pop_front();
        }
        Raise(command);
    }
}

} // namespace Tandrel::Wrappers
