#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Engine {

// A list of callbacks the UI raises (a click, a changed value). Listeners are called in the
// order they were added. A listener may add or remove listeners while the event is being
// raised: one removed is not called any more, one added waits for the next Invoke.
template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Returns the id that RemoveListener takes; ids are never 0 or negative, so callers may
    // keep -1 for "none".
    int AddListener(Listener listener)
    {
        const int id = _nextId++;
        _entries.push_back(std::make_unique<Entry>(Entry{id, std::move(listener), false}));
        return id;
    }

    void RemoveListener(int id)
    {
        for (auto& entry : _entries)
            if (entry->Id == id && !entry->Removed) {
                Drop(*entry);
                break;
            }
        CompactUnlessInvoking();
    }

    void RemoveAllListeners()
    {
        for (auto& entry : _entries)
            if (!entry->Removed)
                Drop(*entry);
        CompactUnlessInvoking();
    }

    void Invoke(Args... args)
    {
        // Entries live behind pointers, so a listener that adds another (and makes the list
        // grow) does not move the function that is running; the count is taken first so the
        // new one waits for the next Invoke.
        const std::size_t count = _entries.size();
        Depth depth(*this);
        for (std::size_t i = 0; i < count; ++i) {
            Entry& entry = *_entries[i];
            if (!entry.Removed)
                entry.Call(args...);
        }
    }

    std::size_t ListenerCount() const { return _entries.size() - _removed; }

private:
    struct Entry {
        int Id;
        Listener Call;
        bool Removed;
    };

    // Compacts the list once the outermost Invoke is over, also when a listener throws.
    struct Depth {
        explicit Depth(Event& event) : Owner(event) { ++Owner._invoking; }
        ~Depth()
        {
            if (--Owner._invoking == 0)
                Owner.Compact();
        }
        Depth(const Depth&) = delete;
        Depth& operator=(const Depth&) = delete;
        Event& Owner;
    };

    void Drop(Entry& entry)
    {
        entry.Removed = true;
        ++_removed;
    }

    // A listener may be removing itself; its function object must outlive the call, so
    // during an Invoke entries are only marked.
    void CompactUnlessInvoking()
    {
        if (_invoking == 0)
            Compact();
    }

    void Compact()
    {
        if (_removed == 0)
            return;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < _entries.size(); ++i)
            if (!_entries[i]->Removed) {
                if (kept != i)
                    _entries[kept] = std::move(_entries[i]);
                ++kept;
            }
        _entries.resize(kept);
        _removed = 0;
    }

    std::vector<std::unique_ptr<Entry>> _entries;
    std::size_t _removed = 0;
    int _invoking = 0;
    int _nextId = 1;
};

} // namespace Engine
