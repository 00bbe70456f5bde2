#pragma once

#include "engine/Ref.h"
#include "engine/Routine.h"

#include <cstddef>
#include <vector>

namespace Engine {

class Component;
class Runtime;

// The routines running on a runtime's components: each belongs to its component and ends
// with it; the frame resumes those whose wait is over once, in its routine step.
class RoutineScheduler {
public:
    // The runtime's clock decides when a wait is over.
    explicit RoutineScheduler(const Runtime& clock) : _clock(clock) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine now up to its first wait; refused (with a warning) for a component
    // that is inactive or going.
    void Start(Component& owner, Routine routine);
    // Every routine of `owner` ends, one running now as soon as it suspends.
    void Stop(const Component& owner);
    // Every routine ends where it waits: the runtime's tear-down.
    void StopAll();
    // Resumes, in the order they were started, the routines whose wait is over; those of
    // a component gone inactive or destroyed end instead.
    void ResumeDue();
    std::size_t Count() const { return _routines.size(); }

private:
    struct Running {
        Ref<Component> Owner;
        const Component* OwnerKey;
        Routine::Handle Handle;
    };

    // Resumes one routine; false when it has finished (or failed) and was destroyed.
    bool Step(Running& routine);
    bool IsWaitOver(const RoutineWait& wait) const;
    // Ended routines leave the list, except while ResumeDue walks it by index.
    void DropEnded();

    const Runtime& _clock;
    std::vector<Running> _routines;
    // The routines being resumed now, innermost last, and those of them stopped meanwhile:
    // a frame cannot be destroyed while it runs.
    std::vector<void*> _executing;
    std::vector<void*> _stopWhenSuspended;
    bool _resuming = false;
};

} // namespace Engine
