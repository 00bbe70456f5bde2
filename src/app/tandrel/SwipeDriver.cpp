#include "app/tandrel/SwipeDriver.h"

#include "model/GameData.h"
#include "model/GameProbe.h"
#include "model/Service.h"
#include "ui/Screens.h"
#include "ui/UI.h"

#include "ecs/World.h"

namespace Tandrel::App {

SwipeDriver::SwipeDriver(std::string letters, Engine::InjectedInput& input, Engine::Vector2 centre)
    : _letters(std::move(letters)), _input(input), _centre(centre), _rest(centre)
{
}

void SwipeDriver::BeforeFrame()
{
    GameData* gameData = Service<GameData>::Get();
    Ecs::World* world = Service<Ecs::World>::Get();
    if (_phase == 1) {
        _input.Move(_end);
        _phase = 2;
        return;
    }
    if (_phase == 2) {
        _input.Release(_end);
        _rest = _end;
        _phase = 0;
        ++_next;
        return;
    }
    if (_next >= _letters.size() || !gameData || !world)
        return;
    const bool back = _letters[_next] == 'B';
    // Swipes on the win screen would only be drags over it; the back key is tried there too.
    if (gameData->State == State::Win && !back)
        return;
    // An undo being shown takes no swipe: the next letter waits for it as for a slide.
    const bool ready = (_started ? !GameProbe::AnyPlayerSliding() : GameProbe::PlayerRegistered() && !GameProbe::OverlayShown()) &&
        !gameData->Undoing;
    if (!ready)
        return;
    _started = true;
    if (_letters[_next] == 'Z') {
        // The undo button, pressed as a tap would press it: once it takes taps, which it does
        // from the frame after the cubes come to rest (a Z with no move to undo presses it
        // anyway, and nothing happens).
        UI::UI* ui = Service<UI::UI>::Get();
        UI::GameScreen* game = ui ? ui->GameScreen.Get() : nullptr;
        Engine::Button* undo = game ? game->UndoButton.Get() : nullptr;
        if (undo && !undo->Interactable && !gameData->Path.empty())
            return;
        if (undo)
            undo->Click();
        ++_next;
        return;
    }
    if (_letters[_next] == 'H') {
        // The hint button, pressed as a tap would press it.
        if (UI::UI* ui = Service<UI::UI>::Get())
            if (UI::GameScreen* game = ui->GameScreen.Get())
                if (Engine::Button* hint = game->HintButton.Get())
                    hint->Click();
        ++_next;
        return;
    }
    if (back) {
        // One frame with the key down and the pointer resting where the last drag ended.
        Engine::PointerSample press;
        press.Position = _rest;
        press.BackKey = true;
        _input.Queue(press);
        ++_next;
        return;
    }
    const float reach = static_cast<float>(gameData->SensitivityInPixels) + 1.0f;
    Engine::Vector2 direction{0.0f, 0.0f};
    switch (_letters[_next]) {
    case 'R': direction = {1.0f, 0.0f}; break;
    case 'L': direction = {-1.0f, 0.0f}; break;
    case 'U': direction = {0.0f, 1.0f}; break;
    default: direction = {0.0f, -1.0f}; break;
    }
    _end = _centre + direction * reach;
    _input.Press(_centre);
    _phase = 1;
}

bool SwipeDriver::AfterFrame()
{
    if (GameProbe::WinScreenShown()) {
        if (++_winFrames >= 30)
            return true;
    }
    Ecs::World* world = Service<Ecs::World>::Get();
    GameData* gameData = Service<GameData>::Get();
    const bool won = gameData && gameData->State == State::Win;
    const bool allPerformed = _phase == 0 && (_next >= _letters.size() || won);
    // The answer about the last position, and a hint asked for it, are part of the outcome.
    const bool answered = !gameData || (!gameData->Checking && !gameData->HintWanted && !gameData->Undoing);
    if (allPerformed && _winFrames < 0 && world && !GameProbe::AnyPlayerSliding() && answered) {
        // Two frames after the last slide came to rest.
        if (++_restFrames >= 2 && !won)
            return true;
    }
    return false;
}

} // namespace Tandrel::App
