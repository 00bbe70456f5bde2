/*
 * Turns a sprite's name into its loaded asset, remembering which loads threw, and supplies the
 * range checks and the field list for a sprite's data.
 */
#include "engine/Sprite.h"

#include "engine/Log.h"
#include "engine/Reflection.h"

#include <set>
#include <string>
#include <typeindex>
#include <utility>

namespace Engine {

const Sprite* Sprite::Find(Assets& assets, std::string_view name)
{
    // Neither case is recorded in `failed`, so a name asked for before Sprite is registered can
    // still be found later.
    if (name.empty() || !TypeRegistry::Instance().Find(std::type_index(typeid(Sprite))))
        return nullptr;
    const std::string asset = "sprites/" + std::string(name);
    if (!assets.HasAsset(asset))
        return nullptr;
    // A bad file would otherwise be read again, and reported again, in every frame.
    static std::set<std::pair<std::string, std::string>> failed;
    // The root is part of the key, so a failure under one root does not hide the same sprite name
    // under another.
    auto key = std::make_pair(assets.Root().string(), asset);
    if (failed.count(key) != 0)
        return nullptr;
    try {
        return &assets.Get<Sprite>(asset);
    } catch (const std::exception& e) {
        failed.insert(std::move(key));
        Log::Error(e.what());
        return nullptr;
    }
}

void Sprite::Validate() const
{
    // Negated so that NaN, which fails both comparisons, is refused too; 0 and 0.5 themselves
    // pass.
    if (!(CornerShare >= 0.0f && CornerShare <= 0.5f))
        throw FieldError("CornerShare: a share of the shorter side between 0 and 0.5");
    if (Colors.size() > 9)
        throw FieldError("Colors: at most nine swatches fit on a tile");
}

// --- Fields a data file may set ---

void Sprite::Describe(TypeBuilder<Sprite>& type)
{
    type.Field("Background", &Sprite::Background)
        .Field("Colors", &Sprite::Colors)
        .Field("CornerShare", &Sprite::CornerShare);
}

} // namespace Engine
