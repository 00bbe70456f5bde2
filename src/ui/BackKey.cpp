#include "ui/BackKey.h"

#include "levels/LoadingScreen.h"
#include "model/Service.h"
#include "services/IronSourceWrapper.h"
#include "ui/Screens.h"
#include "ui/SettingsScreen.h"
#include "ui/SkinScreen.h"
#include "ui/TuningScreen.h"
#include "ui/UI.h"

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace Tandrel {

namespace {
bool Shown(const Engine::Component* screen) { return screen && screen->Object().ActiveInHierarchy(); }

struct HostCloses {
    bool CanClose = true;
};
} // namespace

bool Quit::HostCanClose() { return Engine::Runtime::Current().Owned<HostCloses>().CanClose; }
void Quit::SetHostCanClose(bool canClose) { Engine::Runtime::Current().Owned<HostCloses>().CanClose = canClose; }

void Quit::Update()
{
    if (GetRuntime().GetInput().BackKeyPressed())
        GoBack();
}

void Quit::GoBack()
{
    // A video on screen has the key to itself, as a phone's full-screen ad player does.
    if (const Wrappers::IronSourceWrapper* ads = Service<Wrappers::IronSourceWrapper>::Get();
        ads && ads->HasPendingRequest())
        return;
    // The next level is on its way: nothing on screen now is there to go back from.
    if (const LoadingScreen* overlay = Service<LoadingScreen>::Get(); Shown(overlay))
        return;
    const UI::UI* ui = Service<UI::UI>::Get();
    if (!ui)
        return;
    // Top first, in the order the interface draws them.
    if (ChoseMissionScreen* tuning = ui->ChoseMissionScreen.Get(); Shown(tuning)) {
        tuning->Show(false);
        return;
    }
    if (UI::SkinScreen* skins = ui->SkinScreen.Get(); Shown(skins)) {
        // As its own back button: the game screen comes back, and a grant under way completes.
        skins->OnBackClick();
        return;
    }
    if (UI::SettingsScreen* settings = ui->SettingsScreen.Get(); Shown(settings)) {
        if (UI::LevelScreen* levels = settings->LevelScreen.Get(); Shown(levels))
            levels->Show(false);
        else
            settings->Show(false);
        return;
    }
    // The win screen's way on is its button; the key leaves it be.
    if (Shown(ui->WinScreen.Get()) || !Shown(ui->GameScreen.Get()))
        return;
    if (!HostCanClose()) {
        Engine::Log::Info("Back key: a page cannot close; the game goes on");
        return;
    }
    Engine::Log::Info("Back key: closing the game");
    GetRuntime().RequestQuit();
}

} // namespace Tandrel
