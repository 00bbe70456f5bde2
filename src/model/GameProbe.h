#pragma once

#include "ecs/Entity.h"
#include "engine/Math.h"

#include <functional>
#include <vector>

namespace Tandrel {

// The questions asked of the game in play by whoever drives it from outside — the window, the
// headless run, the scripted swipes — and by the views and screens that point at "the player's
// cube", answered in one place so that none of them can drift from the others. The model
// answers what it holds; the screens that the layers above put over the level are seen through
// the answers the game's composition root gives (ScreenAnswers), as the model names no screen.
class GameProbe {
public:
    struct ScreenAnswers {
        std::function<bool()> OverlayShown;   // the loading overlay covers the level
        std::function<bool()> WinScreenShown; // the win screen is up
    };
    // For the current runtime; a runtime never told answers false to both.
    static void SeeScreensBy(ScreenAnswers answers);

    static bool OverlayShown();
    static bool WinScreenShown();

    // The level takes swipes: playing, with its camera, and the loading overlay gone.
    static bool LevelTakesSwipes();
    // A player's cube of the level stands registered on its cell: the level's first frames
    // are over.
    static bool PlayerRegistered();
    // A player's cube is sliding.
    static bool AnyPlayerSliding();
    // The live player's cube that entered the level first: the one the tutorial hand, the hint
    // arrow and a run's outcome speak of when a level has several. A null entity when none.
    static Ecs::Entity FirstPlayer();

    // Where the top face of each of the level's cells is seen on a screen of `screen` pixels,
    // counted from the top-left as screenshots and pointer tools count them; the cell as the
    // grid counts it. Empty while the level does not take swipes.
    struct CellOnScreen {
        Engine::Vector2Int Cell;
        Engine::Vector2 Screen;
    };
    static std::vector<CellOnScreen> CellsOnScreen(Engine::Vector2Int screen);
};

} // namespace Tandrel
