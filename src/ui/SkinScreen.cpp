#include "ui/SkinScreen.h"

#include "model/Colors.h"
#include "model/Components.h"
#include "model/Configuration.h"
#include "model/GameData.h"
#include "model/Service.h"
#include "progress/Progress.h"
#include "services/AnalyticsWrapper.h"
#include "services/IronSourceWrapper.h"
#include "ui/Screens.h"
#include "ui/UI.h"

#include "ecs/World.h"
#include "engine/Assets.h"
#include "engine/Layout.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "engine/Tween.h"

#include <fmt/format.h>

#include <algorithm>

namespace Tandrel::UI {
namespace {
constexpr const char* Placement = "UnlockSkin";

// The stored list and every skin each player holds from the start. Those are left out of the
// stored list, so it keeps meaning what it meant, and being held they are never drawn: the
// rewarded unlock draws among the same skins, in the same way, as before they came.
std::vector<int32_t> Held(const Configuration* configuration)
{
    std::vector<int32_t> held = Progress::Skins().ReceivedSkins;
    if (configuration)
        for (std::size_t i = 0; i < configuration->Skins.size(); ++i) {
            const auto index = static_cast<int32_t>(i);
            const SkinData* skin = configuration->Skins[i];
            if (skin && skin->ForEveryone && std::find(held.begin(), held.end(), index) == held.end())
                held.push_back(index);
        }
    return held;
}

bool IsReceived(int32_t index)
{
    const std::vector<int32_t> held = Held(Service<Configuration>::Get());
    return std::find(held.begin(), held.end(), index) != held.end();
}

// The running level applies the skin through its skin change, like any other pick.
void EmitSkinChanged(int32_t index)
{
    if (Ecs::World* world = Service<Ecs::World>::Get())
        world->NewEntity().Emplace<SkinChangedEvent>().NewSkin = index;
}
} // namespace

// --- SkinButton ------------------------------------------------------------------------------

void SkinButton::Awake()
{
    // The template's card is usually the button itself.
    if (!Button)
        Button = Object().GetComponent<Engine::Button>();
}

void SkinButton::Start()
{
    if (Engine::Button* button = Button.Get()) {
        _listening = button;
        _listener = button->OnClick.AddListener([this] { OnClick(); });
    }
}

void SkinButton::OnDestroy()
{
    if (Engine::Button* button = _listening.Get())
        button->OnClick.RemoveListener(_listener);
    Clicked.RemoveAllListeners();
}

void SkinButton::OnClick()
{
    if (Clicked.ListenerCount() > 0)
        Clicked.Invoke(*this);
}

void SkinButton::SetState(ButtonState state)
{
    State = state;
    // The received face stays under the lock, so a locked card still shows what it holds.
    if (Engine::SceneObject* unlocked = UnlockedRoot.Get())
        unlocked->SetActive(true);
    if (Engine::SceneObject* locked = LockedRoot.Get())
        locked->SetActive(state == ButtonState::Locked);
}

void SkinButton::SetSelected(bool state)
{
    if (Engine::SceneObject* selected = Selected.Get())
        selected->SetActive(state);
}

bool SkinButton::IsSelected() const
{
    const Engine::SceneObject* selected = Selected.Get();
    return selected && selected->ActiveSelf();
}

float SkinButton::DoPunch()
{
    Engine::Tweens& tweens = GetRuntime().GetTweens();
    // A punch still swinging (the screen was closed and opened again mid-roulette) would
    // otherwise become the rest scale of this one.
    tweens.Kill(Object(), true);
    const TweenParameters& p = PunchParameters;
    const Engine::Vector3 punch{p.Value, p.Value, 0.0f};
    // An empty curve would hold the punch at its start for its whole length.
    if (p.Curve.Keys.empty())
        tweens.PunchScale(Object(), punch, p.Duration, 10, 1.0f);
    else
        tweens.PunchScale(Object(), punch, p.Duration, p.Curve, 10, 1.0f);
    return p.Duration;
}

// --- SkinScreen ------------------------------------------------------------------------------

void SkinScreen::Awake()
{
    if (const Engine::Text* price = Price.Get())
        _videoPrice = price->Value;
}

void SkinScreen::Start()
{
    _subscriptions.Add(BackButton, &Engine::Button::OnClick, [this] { OnBackClick(); });
    _subscriptions.Add(UnlockButton, &Engine::Button::OnClick, [this] { OnUnlockButtonClick(); });
}

void SkinScreen::OnDestroy() { _subscriptions.Clear(); }

void SkinScreen::OnDisable()
{
    // Hiding the screen (the back button, or every level start) stops its routines, the grant
    // among them. A watched video always pays, so a grant cut short completes here at once.
    CompleteGrant();
}

void SkinScreen::Show(bool state)
{
    Screen::Show(state);
    if (!state)
        return;
    if (GameData* gameData = Service<GameData>::Get())
        Wrappers::AnalyticsWrapper::RewardedSuggested(Placement, gameData->Level);
    CheckButtons();
    UpdateSelected();
    UpdateMoney();
    UpdatePrice();
    UpdateButtonStates();
    UpdateUnlockButtonState();
}

void SkinScreen::CheckButtons()
{
    // The screen lives in the interface root for the whole run: its buttons are made once.
    if (!_buttons.empty())
        return;
    Configuration* configuration = Service<Configuration>::Get();
    Engine::SceneObject* root = Root.Get();
    if (!configuration || !root || !SkinButtonTemplate)
        return;
    Engine::Runtime& runtime = GetRuntime();
    for (std::size_t i = 0; i < configuration->Skins.size(); ++i) {
        Engine::SceneObject& made = runtime.Instantiate(*SkinButtonTemplate, root);
        SkinButton* button = made.GetComponent<SkinButton>();
        if (!button) {
            Engine::Log::Error(fmt::format("Skin button template '{}' has no SkinButton", SkinButtonTemplate->Name()));
            runtime.Destroy(made);
            return;
        }
        const auto index = static_cast<int32_t>(i);
        button->Index = index;
        if (const SkinData* skin = configuration->Skins[i])
            for (const Engine::Ref<Engine::Image>& icon : button->Icon)
                if (Engine::Image* image = icon.Get())
                    image->Sprite = skin->Icon;
        Engine::Ref<SkinScreen> self(this);
        button->Clicked.AddListener([self](SkinButton& clicked) {
            if (SkinScreen* screen = self.Get())
                screen->OnSkinClicked(clicked);
        });
        button->SetState(IsReceived(index) ? ButtonState::Unlocked : ButtonState::Locked);
        _buttons.emplace_back(button);
    }
    // Placed now, so the first frame does not draw every button on the same spot.
    if (Engine::GridLayout* grid = root->GetComponent<Engine::GridLayout>())
        grid->Arrange();
}

void SkinScreen::UpdateSelected()
{
    const int32_t current = Progress::CurrentSkin();
    for (const Engine::Ref<SkinButton>& ref : _buttons)
        if (SkinButton* button = ref.Get())
            button->SetSelected(button->Index == current);
}

void SkinScreen::UpdateMoney()
{
    if (Engine::Text* amount = Amount.Get())
        amount->Value = fmt::format("<sprite=0 tint=1>{0}", Progress::Money());
}

void SkinScreen::UpdateButtonStates()
{
    for (const Engine::Ref<SkinButton>& ref : _buttons)
        if (SkinButton* button = ref.Get())
            button->SetState(IsReceived(button->Index) ? ButtonState::Unlocked : ButtonState::Locked);
}

void SkinScreen::UpdateUnlockButtonState()
{
    Engine::SceneObject* buttonRoot = ButtonRoot.Get();
    Configuration* configuration = Service<Configuration>::Get();
    if (!buttonRoot || !configuration)
        return;
    Progress::CollectionState held{Progress::Skins().Key};
    held.ReceivedSkins = Held(configuration);
    buttonRoot->SetActive(held.ReceivedCount(configuration->Skins.size()) < configuration->Skins.size());
}

void SkinScreen::UpdatePrice()
{
    if (Engine::Text* price = Price.Get())
        price->Value = Wrappers::IronSourceWrapper::PlaysVideos() || FreePrice.empty() ? _videoPrice : FreePrice;
}

void SkinScreen::OnSkinClicked(SkinButton& button)
{
    if (button.State != ButtonState::Unlocked || button.IsSelected())
        return;
    Progress::SetCurrentSkin(button.Index);
    UpdateSelected();
    EmitSkinChanged(button.Index);
}

void SkinScreen::OnBackClick()
{
    Show(false);
    if (UI* ui = Service<UI>::Get())
        if (GameScreen* game = ui->GameScreen.Get())
            game->Show(true);
}

void SkinScreen::OnUnlockButtonClick()
{
    Wrappers::IronSourceWrapper* ads = Service<Wrappers::IronSourceWrapper>::Get();
    if (!ads)
        return;
    Engine::Ref<SkinScreen> self(this);
    ads->ShowRewarded(Placement).Subscribe([self](const bool& rewarded) {
        // No video, or one closed before its reward: nothing is granted.
        if (!rewarded)
            return;
        if (SkinScreen* screen = self.Get())
            screen->OnRewarded();
    });
}

void SkinScreen::OnRewarded()
{
    if (IsActiveAndEnabled()) {
        StartRoutine(GrantSkin());
        return;
    }
    // The screen was closed while the video played: no roulette to watch, but the skin is paid for.
    _grant = GrantStage::Drawing;
    CompleteGrant();
}

Engine::Routine SkinScreen::GrantSkin()
{
    Configuration* configuration = Service<Configuration>::Get();
    _grant = GrantStage::Drawing;
    _grantIndex = -1;
    SetUnlockInteractable(false);
    co_await Engine::NextFrame{};
    int32_t index = -1;
    if (configuration && Configuration::GetFree(configuration->Skins, Held(configuration), index)) {
        _grant = GrantStage::Roulette;
        _grantIndex = index;
        // Every button up to the drawn one takes its turn, received or not; the last is the prize.
        for (int32_t i = 0; i <= index && i < static_cast<int32_t>(_buttons.size()); ++i)
            if (SkinButton* button = _buttons[static_cast<std::size_t>(i)].Get())
                co_await Engine::WaitSeconds{button->DoPunch()};
        Grant(index);
        _grant = GrantStage::Granted;
    }
    co_await Engine::NextFrame{};
    EndGrant();
}

void SkinScreen::Grant(int32_t index)
{
    Progress::SetCurrentSkin(index);
    Progress::Skins().Add(index);
    EmitSkinChanged(index);
}

void SkinScreen::CompleteGrant()
{
    if (_grant == GrantStage::None)
        return;
    if (_grant == GrantStage::Drawing) {
        Configuration* configuration = Service<Configuration>::Get();
        int32_t index = -1;
        if (configuration && Configuration::GetFree(configuration->Skins, Held(configuration), index))
            Grant(index);
    } else if (_grant == GrantStage::Roulette) {
        Grant(_grantIndex);
    }
    // The roulette's punches would go on swinging on the hidden buttons.
    Engine::Tweens& tweens = GetRuntime().GetTweens();
    for (const Engine::Ref<SkinButton>& ref : _buttons)
        if (SkinButton* button = ref.Get())
            tweens.Kill(button->Object(), true);
    EndGrant();
}

void SkinScreen::EndGrant()
{
    _grant = GrantStage::None;
    _grantIndex = -1;
    SetUnlockInteractable(true);
    UpdateUnlockButtonState();
    UpdateButtonStates();
    UpdateSelected();
}

void SkinScreen::SetUnlockInteractable(bool interactable)
{
    if (Engine::Button* unlock = UnlockButton.Get())
        unlock->Interactable = interactable;
}

// --- VideoOfferIcon --------------------------------------------------------------------------

void VideoOfferIcon::Awake()
{
    if (const Engine::Button* button = Object().GetComponent<Engine::Button>())
        _videoIcon = button->Icon;
}

void VideoOfferIcon::OnEnable()
{
    // Asked at every showing: the platform decides, and a test may change it between runs.
    if (Engine::Button* button = Object().GetComponent<Engine::Button>())
        button->Icon = Wrappers::IronSourceWrapper::PlaysVideos() ? _videoIcon : std::string();
}

// --- Fields a data file may set ---

void TweenParameters::Describe(Engine::TypeBuilder<TweenParameters>& type)
{
    type.Field("Value", &TweenParameters::Value)
        .Field("Duration", &TweenParameters::Duration)
        .Field("Curve", &TweenParameters::Curve)
        .Field("Delay", &TweenParameters::Delay);
}

void SkinButton::Describe(Engine::TypeBuilder<SkinButton>& type)
{
    type.Field("Button", &SkinButton::Button)
        .Field("Index", &SkinButton::Index)
        .Field("Icon", &SkinButton::Icon)
        .Field("Selected", &SkinButton::Selected)
        .Field("UnlockedRoot", &SkinButton::UnlockedRoot)
        .Field("LockedRoot", &SkinButton::LockedRoot)
        .Field("State", &SkinButton::State)
        .Field("PunchParameters", &SkinButton::PunchParameters);
}

void SkinScreen::Describe(Engine::TypeBuilder<SkinScreen>& type)
{
    type.Field("BackButton", &SkinScreen::BackButton)
        .Field("UnlockButton", &SkinScreen::UnlockButton)
        .Field("Amount", &SkinScreen::Amount)
        .Field("Root", &SkinScreen::Root)
        .Field("SkinButtonTemplate", &SkinScreen::SkinButtonTemplate)
        .Field("Price", &SkinScreen::Price)
        .Field("ButtonRoot", &SkinScreen::ButtonRoot)
        .Field("FreePrice", &SkinScreen::FreePrice);
}

} // namespace Tandrel::UI
