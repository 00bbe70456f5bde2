/*
 * Ties button sounds and screen visibility to one interface root that outlives level loads. Awake
 * stores the id of its click subscription, and OnDestroy unsubscribes with that id. ResetAll works
 * apart from this, hiding the linked screens before it settles the event dispatcher.
 */
#include "ui/UI.h"

#include "ui/Screens.h"
#include "ui/SettingsScreen.h"
#include "ui/SkinScreen.h"
#include "ui/TuningScreen.h"

#include "progress/Progress.h"

#include "engine/Reflection.h"
#include "engine/Runtime.h"

namespace Tandrel::UI {

void UI::Awake()
{
    _tapListener = GetRuntime().ButtonClicks().AddListener([this] {
        // Read on every click, so switching the sound off or on takes effect at the next press
        // without a new subscription.
        if (Progress::SoundOn())
            if (Engine::AudioSource* source = AudioSource.Get())
                source->PlayOneShot(TapSound);
    });
}

void UI::Start() { Object().KeepAcrossLoads(); }

void UI::OnDestroy()
{
    if (_tapListener > 0)
        GetRuntime().ButtonClicks().RemoveListener(_tapListener);
    _tapListener = -1;
}

void UI::ResetAll()
{
    // A reference that resolves to nothing becomes null here and is skipped by the loop.
    Screen* screens[] = {GameScreen.Get(), WinScreen.Get(), SettingsScreen.Get(), ChoseMissionScreen.Get(),
                         SkinScreen.Get()};
    for (Screen* screen : screens)
        if (screen)
            screen->Show(false);
    // Never a second dispatcher beside one the level scene brought.
    if (Engine::EventDispatcher* own = EventSystem.Get())
        own->Object().SetActive(Engine::EventDispatcher::Current() == own);
}

// --- Fields a data file may set ---

void UI::Describe(Engine::TypeBuilder<UI>& type)
{
    type.Field("GameScreen", &UI::GameScreen)
        .Field("WinScreen", &UI::WinScreen)
        .Field("AudioSource", &UI::AudioSource)
        .Field("SettingsScreen", &UI::SettingsScreen)
        .Field("ChoseMissionScreen", &UI::ChoseMissionScreen)
        .Field("SkinScreen", &UI::SkinScreen)
        .Field("EventSystem", &UI::EventSystem)
        .Field("TapSound", &UI::TapSound);
}

} // namespace Tandrel::UI
