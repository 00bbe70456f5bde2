#include "systems/CheckWinSystem.h"

#include "model/Helper.h"

namespace Tandrel {

void CheckWinSystem::Run()
{
    for (int i : _filter->Pass()) {
        if (_gameData->State != State::Playing)
            continue;
        if (_filter->Get1(i).Number == _sceneData->TargetNumber)
            Helper::ChangeState(*_world, State::Win);
    }
}

} // namespace Tandrel
