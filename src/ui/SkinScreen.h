#pragma once

#include "ui/Screen.h"

#include "engine/AnimationCurve.h"
#include "engine/Describe.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Subscriptions.h"
#include "engine/Widgets.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {
class Template;
class TypeRegistry;
} // namespace Engine

namespace Tandrel::UI {

// Whether a skin's button shows a received skin or a locked one. The skin in use is not a
// state of its own: it is the button's Selected marker.
enum class ButtonState : int32_t { None = 0, Unlocked = 1, Locked = 2 };

// An animation as a designer tunes it in the interface template.
struct TweenParameters {
    static void Describe(Engine::TypeBuilder<TweenParameters>& type);

    float Value = 0.0f;    // how far it swings
    float Duration = 0.0f; // seconds
    Engine::AnimationCurve Curve;
    float Delay = 0.0f; // kept with the other values; nothing waits for it
};

// One skin of the collection: its icon, whether it is received, whether it is in use.
class SkinButton final : public Engine::Component {
public:
    static void Describe(Engine::TypeBuilder<SkinButton>& type);

    Engine::Ref<Engine::Button> Button;
    int32_t Index = 0; // position of its skin in the configured list
    std::vector<Engine::Ref<Engine::Image>> Icon;
    Engine::Ref<Engine::SceneObject> Selected;
    Engine::Ref<Engine::SceneObject> UnlockedRoot;
    Engine::Ref<Engine::SceneObject> LockedRoot;
    ButtonState State = ButtonState::None;
    Engine::Event<SkinButton&> Clicked;
    TweenParameters PunchParameters;

    void SetState(ButtonState state);
    void SetSelected(bool state);
    bool IsSelected() const;
    // Springs the button's scale out and back; returns how long that takes, in seconds.
    float DoPunch();
    void OnClick();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    Engine::Ref<Engine::Button> _listening;
    int _listener = -1;
};

// Every configured skin as a button: received ones can be put on, and each rewarded video
// watched grants one more, drawn at random from those still locked.
class SkinScreen final : public Screen {
public:
    static void Describe(Engine::TypeBuilder<SkinScreen>& type);

    Engine::Ref<Engine::Button> BackButton;
    Engine::Ref<Engine::Button> UnlockButton;
    Engine::Ref<Engine::Text> Amount;
    Engine::Ref<Engine::SceneObject> Root;
    const Engine::Template* SkinButtonTemplate = nullptr;
    Engine::Ref<Engine::Text> Price;
    Engine::Ref<Engine::SceneObject> ButtonRoot;
    // The price line where no video plays (no ad network: the skin is granted at once), in
    // place of the Price text's own, which offers the video. Empty keeps the Price text's.
    std::string FreePrice;

    void Show(bool state = true) override;

    void OnBackClick();
    void OnUnlockButtonClick();
    void OnSkinClicked(SkinButton& button);

    void CheckButtons();
    void UpdateSelected();
    void UpdateMoney();
    void UpdateButtonStates();
    void UpdateUnlockButtonState();
    // The price line this platform offers: the video, or the free skin.
    void UpdatePrice();

    // The grant of one skin for a watched video, across frames: a roulette of punches over
    // the buttons that ends on the skin drawn.
    Engine::Routine GrantSkin();

    // The skin buttons, position i showing skin i; made the first time the screen is shown.
    const std::vector<Engine::Ref<SkinButton>>& Buttons() const { return _buttons; }
    bool IsGranting() const { return _grant != GrantStage::None; }

protected:
    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    enum class GrantStage { None, Drawing, Roulette, Granted };

    void OnRewarded();
    void Grant(int32_t index);
    void CompleteGrant();
    void EndGrant();
    void SetUnlockInteractable(bool interactable);

    std::vector<Engine::Ref<SkinButton>> _buttons;
    std::string _videoPrice; // the Price text as authored
    GrantStage _grant = GrantStage::None;
    int32_t _grantIndex = -1;
    Engine::Subscriptions _subscriptions;
};

// On the button of an offer paid for with a rewarded video (the skin screen's unlock, the
// game screen's skip): the button wears its authored icon, the video, only where a video
// plays. Without an ad network the offer is granted at once, and its button promises no video.
class VideoOfferIcon final : public Engine::Component {
protected:
    void Awake() override;
    void OnEnable() override;

private:
    std::string _videoIcon;
};

// Registers the skin screen's component, record and enumeration types with the scene reader,
// and the video offers' icon.

} // namespace Tandrel::UI

namespace Engine {
template <>
struct EnumNames<Tandrel::UI::ButtonState> {
    static constexpr std::pair<std::string_view, Tandrel::UI::ButtonState> Values[] = {
        {"None", Tandrel::UI::ButtonState::None},
        {"Unlocked", Tandrel::UI::ButtonState::Unlocked},
        {"Locked", Tandrel::UI::ButtonState::Locked},
    };
};
} // namespace Engine
