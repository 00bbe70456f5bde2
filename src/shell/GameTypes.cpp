/*
 * Ties the names that data files use to the C++ types they stand for. The engine's types go in
 * first, then the game's, all into the one registry that loading shares; Session's constructor
 * runs this before it loads the settings.
 */
#include "shell/GameTypes.h"

#include "levels/LoadingScreen.h"
#include "model/Colors.h"
#include "model/Configuration.h"
#include "model/SceneData.h"
#include "shell/Game.h"
#include "ui/BackKey.h"
#include "ui/RecordingMeter.h"
#include "ui/Screen.h"
#include "ui/Screens.h"
#include "ui/SettingsScreen.h"
#include "ui/SkinScreen.h"
#include "ui/TuningScreen.h"
#include "ui/UI.h"
#include "views/BurstEffect.h"
#include "views/CellView.h"
#include "views/CubeView.h"
#include "views/DeactivateAfter.h"
#include "views/ObjectPool.h"
#include "views/TutorialHand.h"

#include "engine/Reflection.h"

namespace Tandrel {

// Which of the game's types a data file may name, and by what name; a base before the types
// that take over its fields. Each type lists its own fields in its Describe.
void RegisterGameTypes()
{
    Engine::RegisterEngineTypes();
    // The registry is a single instance, and each new Session comes through here again, so the
    // same names may be registered more than once in a process.
    auto& r = Engine::TypeRegistry::Instance();
    // The string is what a data file spells: changing it breaks the files that use it, while
    // renaming the C++ type does not. Scopes are dropped or folded in, as in UI::UI to "UI".
    r.Register<Colors::Pair>("ColorsPair");
    r.Register<Colors>("Colors");
    r.Register<SkinData>("SkinData");
    r.Register<Configuration>("Configuration");
    r.Register<CellView>("CellView");
    // StartCube is a CubeView, so CubeView has to stay ahead of it.
    r.Register<CubeView>("CubeView");
    r.Register<StartCube>("StartCube");
    r.Register<DeactivateAfter>("DeactivateAfter");
    r.Register<BurstEffect>("BurstEffect");
    r.Register<TutorialHand>("TutorialHand");
    r.Register<HeightScaler>("HeightScaler");
    r.Register<GridData>("GridData");
    r.Register<SceneData>("SceneData");
    r.Register<Game>("Game");
    r.Register<Boot>("Boot");
    r.Register<LoadingScreen>("LoadingScreen");
    r.Register<UI::Screen>("Screen");
    r.Register<UI::GameScreen>("GameScreen");
    r.Register<UI::WinScreen>("WinScreen");
    r.Register<UI::MenuScreen>("MenuScreen");
    r.Register<UI::SwitchToggle>("SwitchToggle");
    r.Register<UI::UI>("UI");
    r.Register<UI::SettingsScreen>("SettingsScreen");
    r.Register<UI::LevelButton>("LevelButton");
    r.Register<UI::LevelScreen>("LevelScreen");
    r.Register<UI::TweenParameters>("TweenParameters");
    r.Register<UI::SkinButton>("SkinButton");
    r.Register<UI::SkinScreen>("SkinScreen");
    r.Register<UI::VideoOfferIcon>("VideoOfferIcon");
    r.Register<ChoseMissionScreen>("ChoseMissionScreen");
    r.Register<MissionButton>("MissionButton");
    r.Register<Quit>("Quit");
    r.Register<UI::AdSlider>("AdSlider");
}

} // namespace Tandrel
