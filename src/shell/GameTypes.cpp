#include "shell/GameTypes.h"

#include "levels/LoadingScreen.h"
#include "model/Colors.h"
#include "model/Configuration.h"
#include "model/SceneData.h"
#include "shell/Game.h"
#include "ui/Screen.h"
#include "ui/UI.h"
#include "views/CellView.h"
#include "views/CubeView.h"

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
    r.AssetType<SkinData>("SkinData").Field("Colors", &SkinData::Colors).Field("Icon", &SkinData::Icon);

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
        .Field("AdSlider", &Configuration::AdSlider);

    r.Component<CellView>("CellView");
    const Engine::TypeInfo& cubeView = r.Component<CubeView>("CubeView").Field("Number", &CubeView::Number).Info();
    r.Component<StartCube>("StartCube").Base<CubeView>(cubeView);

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
    r.Component<UI::UI>("UI")
        .Field("GameScreen", &UI::UI::GameScreen)
        .Field("WinScreen", &UI::UI::WinScreen)
        .Field("SettingsScreen", &UI::UI::SettingsScreen)
        .Field("ChoseMissionScreen", &UI::UI::ChoseMissionScreen)
        .Field("SkinScreen", &UI::UI::SkinScreen);
}

} // namespace Tandrel
