#include "shell/GameTypes.h"

#include "levels/LoadingScreen.h"
#include "model/Colors.h"
#include "model/Configuration.h"
#include "model/Limits.h"
#include "model/SceneData.h"
#include "shell/Game.h"
#include "ui/DebugTools.h"
#include "ui/Screen.h"
#include "ui/Screens.h"
#include "ui/SettingsScreen.h"
#include "ui/SkinScreen.h"
#include "ui/UI.h"
#include "views/BurstEffect.h"
#include "views/CellView.h"
#include "views/CubeView.h"
#include "views/DeactivateAfter.h"
#include "views/ObjectPool.h"
#include "views/TutorialHand.h"

#include "engine/Audio.h"
#include "engine/Material.h"
#include "engine/Reflection.h"

namespace Tandrel {
namespace {
using Engine::Range;
// Cube numbers double as they merge: a level's numbers start well inside 32 bits.
constexpr Range<int32_t> CubeNumber{1, Limits::LargestNumber};
constexpr Range<float> Seconds{0.0f, 3600.0f};
} // namespace

void RegisterGameTypes()
{
    Engine::RegisterEngineTypes();
    auto& r = Engine::TypeRegistry::Instance();

    r.Record<Colors::Pair>("ColorsPair")
        .Field("Number", &Colors::Pair::Number, CubeNumber)
        .Field("Color", &Colors::Pair::Color)
        .Field("LabelColor", &Colors::Pair::LabelColor);
    r.AssetType<Colors>("Colors")
        .Field("EmissionPower", &Colors::EmissionPower, Range<float>{0.0f, 100.0f})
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
        .Field("Speed", &Configuration::Speed, Range<float>{0.5f, 100.0f})
        .Field("Acceleration", &Configuration::Acceleration, Range<float>{0.0f, 1000.0f})
        .Field("SquashPower", &Configuration::SquashPower, Range<float>{0.1f, 10.0f})
        .Field("ScaleTime", &Configuration::ScaleTime, Seconds)
        .Field("FinalScaleEase", &Configuration::FinalScaleEase)
        .Field("SquashAnimation", &Configuration::SquashAnimation)
        .Field("SwipeSensitivityInInches", &Configuration::SwipeSensitivityInInches, Range<float>{0.01f, 5.0f})
        .Field("NonRepeatLevelOffset", &Configuration::NonRepeatLevelOffset)
        .Field("RepaintMaterials", &Configuration::RepaintMaterials)
        .Field("MergeEffect", &Configuration::MergeEffect)
        .Field("MaxHeight", &Configuration::MaxHeight, Range<float>{0.0f, 10.0f})
        .Field("HeightCurve", &Configuration::HeightCurve)
        .Field("CubeHeight", &Configuration::CubeHeight, Range<float>{0.05f, 10.0f})
        .Field("CameraHeightMultiplier", &Configuration::CameraHeightMultiplier, Range<float>{0.1f, 100.0f})
        .Field("NoMergeTimeBeforeSkipLevelPopup", &Configuration::NoMergeTimeBeforeSkipLevelPopup, Seconds)
        .Field("RestartsForSkipLevelScreen", &Configuration::RestartsForSkipLevelScreen, Range<int32_t>{0, 1000})
        .Field("SwipeLifeTime", &Configuration::SwipeLifeTime, Range<float>{0.0f, 10.0f})
        .Field("CameraOffset", &Configuration::CameraOffset, Range<float>{-100.0f, 100.0f})
        .Field("AdSlider", &Configuration::AdSlider)
        .Field("SwipeSound", &Configuration::SwipeSound)
        .Field("MergeSound", &Configuration::MergeSound)
        .Field("WinSound", &Configuration::WinSound);

    r.Component<CellView>("CellView").Field("Renderer", &CellView::Renderer);
    const Engine::TypeInfo& cubeView = r.Component<CubeView>("CubeView")
                                           .Field("Number", &CubeView::Number, CubeNumber)
                                           .Field("Label", &CubeView::Label)
                                           .Field("Renderer", &CubeView::Renderer)
                                           .Field("Root", &CubeView::Root)
                                           .Info();
    r.Component<StartCube>("StartCube")
        .Base<CubeView>(cubeView)
        .Field("Arrow", &StartCube::Arrow)
        .Field("TrailRenderer", &StartCube::TrailRenderer)
        .Field("StartAnimation", &StartCube::StartAnimation);
    r.Component<DeactivateAfter>("DeactivateAfter").Field("Seconds", &DeactivateAfter::Seconds, Seconds);
    r.Component<BurstEffect>("BurstEffect")
        .Field("Renderer", &BurstEffect::Renderer)
        .Field("Seconds", &BurstEffect::Seconds, Seconds)
        .Field("StartScale", &BurstEffect::StartScale, Range<float>{0.0f, 100.0f})
        .Field("EndScale", &BurstEffect::EndScale, Range<float>{0.0f, 100.0f})
        .Field("Glow", &BurstEffect::Glow, Range<float>{0.0f, 10.0f});
    r.Component<TutorialHand>("TutorialHand")
        .Field("Steps", &TutorialHand::Steps)
        .Field("Finger", &TutorialHand::Finger)
        .Field("Tip", &TutorialHand::Tip)
        .Field("Trails", &TutorialHand::Trails)
        .Field("Height", &TutorialHand::Height, Range<float>{0.0f, 10.0f})
        .Field("StartOffset", &TutorialHand::StartOffset, Range<float>{0.0f, 2.0f})
        .Field("Distance", &TutorialHand::Distance, Range<float>{0.1f, 10.0f})
        .Field("Seconds", &TutorialHand::Seconds, Range<float>{0.2f, 60.0f});
    r.Component<HeightScaler>("HeightScaler").Field("Configuration", &HeightScaler::Configuration);

    r.Record<GridData>("GridData").Field("Cells", &GridData::Cells).Required();
    r.Component<SceneData>("SceneData")
        .Field("TargetNumber", &SceneData::TargetNumber, Range<int32_t>{1, Limits::LargestTarget})
        .Required()
        .Field("GridData", &SceneData::GridData)
        .Required()
        .Field("TutorialGO", &SceneData::TutorialGO)
        .Field("Size", &SceneData::Size, Range<int32_t>{0, Limits::MaxBoardSide - 1})
        .Field("Camera", &SceneData::Camera)
        .Field("Flip", &SceneData::Flip)
        .Field("ShowAdSlider", &SceneData::ShowAdSlider);

    r.Component<Game>("Game")
        .Field("SceneData", &Game::SceneData)
        .Required()
        .Field("Configuration", &Game::Configuration)
        .Required();
    r.Component<Boot>("Boot").Field("Configuration", &Boot::Configuration).Required();
    r.Component<LoadingScreen>("LoadingScreen");
    r.Component<UI::Screen>("Screen");
    r.Component<UI::GameScreen>("GameScreen")
        .Field("RestartButton", &UI::GameScreen::RestartButton)
        .Field("SkipLevelButton", &UI::GameScreen::SkipLevelButton)
        .Field("SkinsButton", &UI::GameScreen::SkinsButton)
        .Field("LevelLabel", &UI::GameScreen::LevelLabel)
        .Field("TargetLabel", &UI::GameScreen::TargetLabel)
        .Field("SettingsButton", &UI::GameScreen::SettingsButton)
        .Field("DebugScreenButton", &UI::GameScreen::DebugScreenButton)
        .Field("HintButton", &UI::GameScreen::HintButton)
        .Field("HintArrow", &UI::GameScreen::HintArrow)
        .Field("LostLabel", &UI::GameScreen::LostLabel)
        .Field("PulsePeriod", &UI::GameScreen::PulsePeriod, Range<float>{0.1f, 5.0f})
        .Field("PulseScale", &UI::GameScreen::PulseScale, Range<float>{0.0f, 0.5f})
        .Field("HintReach", &UI::GameScreen::HintReach, Range<float>{0.0f, 400.0f});
    r.Component<UI::WinScreen>("WinScreen")
        .Field("NextLevelButton", &UI::WinScreen::NextLevelButton)
        .Field("Title", &UI::WinScreen::Title)
        .Field("Dim", &UI::WinScreen::Dim)
        .Field("EntranceSeconds", &UI::WinScreen::EntranceSeconds, Range<float>{0.0f, 0.6f})
        .Field("Rise", &UI::WinScreen::Rise, Range<float>{0.0f, 400.0f})
        .Field("Margin", &UI::WinScreen::Margin, Range<float>{0.0f, 400.0f})
        .Field("Inset", &UI::WinScreen::Inset, Range<float>{0.0f, 400.0f})
        .Field("ColumnHeight", &UI::WinScreen::ColumnHeight, Range<float>{0.0f, 10.0f});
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
        .Field("EventSystem", &UI::UI::EventSystem)
        .Field("TapSound", &UI::UI::TapSound);
}

} // namespace Tandrel
