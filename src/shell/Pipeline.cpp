#include "shell/Pipeline.h"

#include "systems/AnalyzeSwipeSystem.h"
#include "systems/ChangePositionSystem.h"
#include "systems/ChangeSkinSystem.h"
#include "systems/ChangeStateSystem.h"
#include "systems/CheckLostSystem.h"
#include "systems/CheckShowSkipLevelForAdSystem.h"
#include "systems/CheckWinSystem.h"
#include "systems/ControlSystem.h"
#include "systems/CubeSyncSystem.h"
#include "systems/DestroySystem.h"
#include "systems/InitializeSystem.h"
#include "systems/MoveSystem.h"
#include "systems/PaintCubeSystem.h"
#include "systems/UndoSystem.h"

namespace Tandrel {

void AddSystems(Ecs::Systems& systems)
{
    systems.Add<InitializeSystem>();
    systems.Add<ChangeStateSystem>();
    systems.Add<ControlSystem>();
    // Before the swipes are tried: an undo drops those waiting.
    systems.Add<UndoSystem>();
    systems.Add<AnalyzeSwipeSystem>();
    systems.Add<ChangeSkinSystem>();
    systems.Add<MoveSystem>();
    systems.Add<ChangePositionSystem>();
    systems.Add<CubeSyncSystem>();
    systems.Add<CheckWinSystem>();
    systems.Add<CheckShowSkipLevelForAdSystem>();
    systems.Add<DestroySystem>();
    systems.Add<PaintCubeSystem>();
    // Last: it reads the position once this frame's moves, merges and removals are done.
    systems.Add<CheckLostSystem>();
}

} // namespace Tandrel
