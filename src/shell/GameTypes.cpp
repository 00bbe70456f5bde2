#include "shell/GameTypes.h"

#include "levels/LoadingScreen.h"
#include "model/Colors.h"
#include "model/Configuration.h"
#include "model/SceneData.h"
#include "shell/Game.h"
#include "ui/DebugTools.h"
#include "ui/Screen.h"
#include "ui/Screens.h"
#include "ui/SettingsScreen.h"
#include "ui/SkinScreen.h"
#include "ui/UI.h"
#include "views/CellView.h"
#include "views/CubeView.h"
#include "views/DeactivateAfter.h"
#include "views/ObjectPool.h"

#include "engine/Audio.h"
#include "engine/Material.h"
#include "engine/Reflection.h"

namespace Tandrel {

void RegisterGameTypes()
{
    Engine::RegisterEngineTypes();
    auto& r = Engine::TypeRegistry::Instance();

    r.Record<Colors::Pair>("ColorsPair")
        .Field("Number", &Colors::Pair::Number)
        .Field("Color", &Colors::Pair::Color)
        .Field("LabelColor", &Colors::Pair::LabelColor);
    r.AssetType<Colors>("Colors")
        .Field("EmissionPower", &Colors::EmissionPower)
        .Field("DefaultColor", &Colors::DefaultColor)
        .Field("DefaultLabelColor", &Colors::DefaultLabelColor)
        .Field("Pairs", &Colors::Pairs)
        .Field("BackgroundColors", &Colors::BackgroundColors)
        .Field("CellColors", &Colors::CellColors);
    r.AssetType<SkinData>("SkinData")
        .Field("Name", &SkinData::Name)
        .Field("Colors", &SkinData::Colors)
        .Field("Icon", &SkinData::Icon);

    r.AssetType<Configuration>("Configuration")
        .Field("Levels", &Configuration::Levels)
        .Field("GameAnalytics", &Configuration::GameAnalytics)
        .Field("UI", &Configuration::UI)
        .Field("LoadingScreen", &Configuration::LoadingScreen)
        .Field("Skins", &Configuration::Skins)
        .Field("Speed", &Configuration::Speed)
        .Field("Acceleration", &Configuration::Acceleration)
        .Field("SquashPower", &Configuration::SquashPower)
        .Field("ScaleTime", &Configuration::ScaleTime)
        .Field("FinalScaleEase", &Configuration::FinalScaleEase)
        .Field("SquashAnimation", &Configuration::SquashAnimation)
        .Field("SwipeSensitivityInInches", &Configuration::SwipeSensitivityInInches)
        .Field("NonRepeatLevelOffset", &Configuration::NonRepeatLevelOffset)
        .Field("RepaintMaterials", &Configuration::RepaintMaterials)
        .Field("MergeEffect", &Configuration::MergeEffect)
        .Field("MaxHeight", &Configuration::MaxHeight)
        .Field("HeightCurve", &Configuration::HeightCurve)
        .Field("CubeHeight", &Configuration::CubeHeight)
        .Field("CameraHeightMultiplier", &Configuration::CameraHeightMultiplier)
        .Field("NoMergeTimeBeforeSkipLevelPopup", &Configuration::NoMergeTimeBeforeSkipLevelPopup)
        .Field("RestartsForSkipLevelScreen", &Configuration::RestartsForSkipLevelScreen)
        .Field("SwipeLifeTime", &Configuration::SwipeLifeTime)
        .Field("CameraOffset", &Configuration::CameraOffset)
        .Field("AdSlider", &Configuration::AdSlider)
        .Field("SwipeSound", &Configuration::SwipeSound)
        .Field("MergeSound", &Configuration::MergeSound)
        .Field("WinSound", &Configuration::WinSound);

    r.Component<CellView>("CellView").Field("Renderer", &CellView::Renderer);
    const Engine::TypeInfo& cubeView = r.Component<CubeView>("CubeView")
                                           .Field("Number", &CubeView::Number)
                                           .Field("Label", &CubeView::Label)
                                           .Field("Renderer", &CubeView::Renderer)
                                           .Field("Root", &CubeView::Root)
                                           .Info();
    r.Component<StartCube>("StartCube")
        .Base<CubeView>(cubeView)
        .Field("Arrow", &StartCube::Arrow)
        .Field("TrailRenderer", &StartCube::TrailRenderer)
        .Field("StartAnimation", &StartCube::StartAnimation);
    r.Component<DeactivateAfter>("DeactivateAfter").Field("Seconds", &DeactivateAfter::Seconds);
    r.Component<HeightScaler>("HeightScaler").Field("Configuration", &HeightScaler::Configuration);

    r.Record<GridData>("GridData").Field("Cells", &GridData::Cells);
    r.Component<SceneData>("SceneData")
        .Field("TargetNumber", &SceneData::TargetNumber)
        .Field("GridData", &SceneData::GridData)
        .Field("TutorialGO", &SceneData::TutorialGO)
        .Field("Size", &SceneData::Size)
        .Field("Camera", &SceneData::Camera)
        .Field("Flip", &SceneData::Flip)
        .Field("ShowAdSlider", &SceneData::ShowAdSlider);

    r.Component<Game>("Game").Field("SceneData", &Game::SceneData).Field("Configuration", &Game::Configuration);
    r.Component<Boot>("Boot").Field("Configuration", &Boot::Configuration);
    r.Component<LoadingScreen>("LoadingScreen");
    r.Component<UI::Screen>("Screen");
    r.Component<UI::GameScreen>("GameScreen")
        .Field("RestartButton", &UI::GameScreen::RestartButton)
        .Field("SkipLevelButton", &UI::GameScreen::SkipLevelButton)
        .Field("SkinsButton", &UI::GameScreen::SkinsButton)
        .Field("LevelLabel", &UI::GameScreen::LevelLabel)
        .Field("TargetLabel", &UI::GameScreen::TargetLabel)
        .Field("SettingsButton", &UI::GameScreen::SettingsButton)
        .Field("DebugScreenButton", &UI::GameScreen::DebugScreenButton);
    r.Component<UI::WinScreen>("WinScreen").Field("NextLevelButton", &UI::WinScreen::NextLevelButton);
    r.Component<UI::MenuScreen>("MenuScreen");
    UI::RegisterSettingsScreenTypes(r);
    UI::RegisterSkinScreenTypes(r);
    RegisterDebugToolTypes(r);
    r.Component<UI::SwitchToggle>("SwitchToggle")
        .Field("Active", &UI::SwitchToggle::Active)
        .Field("Disabled", &UI::SwitchToggle::Disabled)
        .Field("Icon", &UI::SwitchToggle::Icon);
    r.Component<UI::UI>("UI")
        .Field("GameScreen", &UI::UI::GameScreen)
        .Field("WinScreen", &UI::UI::WinScreen)
        .Field("AudioSource", &UI::UI::AudioSource)
        .Field("SettingsScreen", &UI::UI::SettingsScreen)
        .Field("ChoseMissionScreen", &UI::UI::ChoseMissionScreen)
        .Field("SkinScreen", &UI::UI::SkinScreen)
        .Field("EventSystem", &UI::UI::EventSystem);
}

} // namespace Tandrel
