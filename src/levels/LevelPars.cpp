#include "levels/LevelPars.h"

#include "model/Configuration.h"
#include "model/Service.h"

#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

#include <fmt/format.h>

#include <exception>
#include <limits>
#include <string>

namespace Tandrel::LevelPars {
namespace {
// The running game's answer: the scene files do not change under a run.
struct KnownPars {
    bool Read = false;
    std::vector<int32_t> Pars;
};

// The Par of the first SceneData in `objects` or their children; 0 when there is none.
int32_t ParIn(const Engine::Json& objects)
{
    if (!objects.is_array())
        return 0;
    for (const Engine::Json& object : objects) {
        if (!object.is_object())
            continue;
        if (auto components = object.find("components"); components != object.end() && components->is_array())
            for (const Engine::Json& component : *components) {
                if (!component.is_object() || component.value("type", std::string()) != "SceneData")
                    continue;
                const auto par = component.find("Par");
                // The scene's own load holds the field to its range; here a value it would refuse
                // is only no par.
                return par != component.end() && par->is_number_integer() && par->get<int64_t>() > 0 &&
                               par->get<int64_t>() <= std::numeric_limits<int32_t>::max()
                           ? par->get<int32_t>()
                           : 0;
            }
        if (auto children = object.find("children"); children != object.end())
            if (const int32_t par = ParIn(*children))
                return par;
    }
    return 0;
}
} // namespace

const std::vector<int32_t>& ConfiguredPars()
{
    Engine::Runtime& runtime = Engine::Runtime::Current();
    KnownPars& known = runtime.Owned<KnownPars>();
    const Configuration* configuration = Service<Configuration>::Get();
    if (known.Read || !configuration)
        return known.Pars;
    known.Read = true;
    for (const std::string& name : configuration->Levels) {
        int32_t par = 0;
        try {
            const Engine::Json scene = runtime.GetAssets().SceneDocument(name);
            if (auto objects = scene.find("objects"); objects != scene.end())
                par = ParIn(*objects);
        } catch (const std::exception& e) {
            // The level itself says so when it is loaded; here it only has no par to count.
            Engine::Log::Warning(fmt::format("The par of level scene '{}' cannot be read: {}", name, e.what()));
        }
        known.Pars.push_back(par);
    }
    return known.Pars;
}

} // namespace Tandrel::LevelPars
