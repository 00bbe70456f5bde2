#include "ui/UI.h"

namespace Tandrel::UI {

void UI::Start() { Object().KeepAcrossLoads(); }

void UI::ResetAll()
{
    for (Engine::Ref<Screen>* screen : {&GameScreen, &WinScreen, &SettingsScreen, &ChoseMissionScreen, &SkinScreen})
        if (Screen* s = screen->Get())
            s->Show(false);
}

} // namespace Tandrel::UI
