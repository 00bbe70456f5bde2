#include "systems/ChangeStateSystem.h"

#include "model/Numbers.h"
#include "model/Stars.h"
#include "progress/Progress.h"
#include "services/AnalyticsWrapper.h"
#include "services/Haptic.h"
#include "ui/Screens.h"

#include <stdexcept>
#include <string>

namespace Tandrel {

void ChangeStateSystem::Init() { _reviewManager = std::make_unique<ReviewManager>(); }

void ChangeStateSystem::Run()
{
    for (int i : _filter->Pass()) {
        const State next = _filter->Get<ChangeStateEvent>(i).NewState;
        // Read anew for each event, so a second win in the same pass already sees the Win that the
        // first one set.
        const State previous = _gameData->State;
        switch (next) {
        case State::None:
        case State::Before:
            _gameData->State = next;
            break;
        case State::Playing:
            _gameData->State = next;
            EnterPlaying();
            break;
        case State::Win:
            _gameData->State = next;
            // Two player's cubes reaching the target in one frame raise two wins; only the
            // first one may advance the stored level.
            if (previous != State::Win)
                EnterWin();
            break;
        default:
            // An unknown value leaves the state as it was, and its event is not destroyed.
            throw std::out_of_range("NewState: no such State " + std::to_string(static_cast<int32_t>(next)));
        }
        _filter->GetEntity(i).Destroy();
    }
}

void ChangeStateSystem::EnterPlaying()
{
    _gameData->LastMergeTime = static_cast<float>(_clock->Now());
    Wrappers::AnalyticsWrapper::LogLevelStart(Progress::CurrentLevel());
    if (_ui)
        if (UI::GameScreen* game = _ui->GameScreen.Get())
            game->Show(true);
}

void ChangeStateSystem::EnterWin()
{
    if (Progress::SoundOn() && _ui)
        if (Engine::AudioSource* source = _ui->AudioSource.Get())
            source->PlayOneShot(_configuration->WinSound);
    Haptic::Strong();
    _gameData->LastMergeTime = static_cast<float>(_clock->Now());
    if (_ui)
        if (UI::GameScreen* game = _ui->GameScreen.Get())
            game->Show(false);
    if (Engine::SceneObject* tutorial = _sceneData->TutorialGO.Get())
        tutorial->SetActive(false);
    // Against the par the level's start was searched for; CheckLostSystem finishes that search
    // in the frame the win is found, so only a level with no exact answer has none.
    _gameData->Stars = _gameData->HasPar() ? StarRule::ForWin(_gameData->Moves, _gameData->Par, _gameData->HintGranted) : 0;
    Wrappers::AnalyticsWrapper::LogLevelWin(_gameData->Level, _gameData->SwipeNumber, _gameData->Moves,
                                            _gameData->Stars);
    if (_gameData->Level == 11 && _sceneData->IsActiveAndEnabled())
        _sceneData->StartRoutine(_reviewManager->Request());
    Progress::RecordWin(_gameData->Level, _gameData->Moves, _gameData->Stars,
                        Numbers::NextLevel(Progress::CurrentLevel()));
    if (_ui)
        if (UI::WinScreen* win = _ui->WinScreen.Get())
            win->Show(true);
}

} // namespace Tandrel
