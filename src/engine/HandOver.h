#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Engine {

// Work handed to the main thread from any other thread (SDK callbacks). The runtime runs it
// once a frame, in the order it was queued. Shared ownership lets a callback thread keep
// posting safely even after the runtime that drained the queue has gone.
class HandOverQueue {
public:
    void Post(std::function<void()> work)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _queued.push_back(std::move(work));
    }

    // Main thread only. Work posted while this runs waits for the next call.
    template <class OnError>
    void RunAll(OnError&& onError)
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _running.swap(_queued);
        }
        for (auto& work : _running) {
            try {
                work();
            } catch (const std::exception& e) {
                onError(e);
            }
        }
        _running.clear();
    }

private:
    std::mutex _mutex;
    std::vector<std::function<void()>> _queued;
    std::vector<std::function<void()>> _running;
};

} // namespace Engine
