#include "model/Colors.h"

#include "engine/Reflection.h"

namespace Tandrel {

void Colors::Init()
{
    // The tables count as built while they hold one entry per pair; two pairs with the same
    // number never match that count, so such a palette rebuilds on every lookup, with the
    // same result.
    if (Dictionary.size() == Pairs.size())
        return;
    Dictionary.clear();
    for (const Pair& pair : Pairs) {
        Dictionary[pair.Number] = pair.Color;
        LabelDictionary[pair.Number] = pair.LabelColor;
    }
}

Engine::Color Colors::GetColor(int32_t number)
{
    Init();
    auto it = Dictionary.find(number);
    return it == Dictionary.end() ? DefaultColor : it->second;
}

Engine::Color Colors::GetLabelColor(int32_t number)
{
    Init();
    auto it = LabelDictionary.find(number);
    return it == LabelDictionary.end() ? DefaultLabelColor : it->second;
}

void Colors::Validate() const
{
    // Level starts and skin changes index these by cycle modulo their length.
    if (BackgroundColors.empty())
        throw Engine::FieldError("field 'BackgroundColors': a palette needs at least one background colour");
    if (CellColors.empty())
        throw Engine::FieldError("field 'CellColors': a palette needs at least one cell colour");
}

void SkinData::Validate() const
{
    if (!Colors)
        throw Engine::FieldError("field 'Colors': a skin needs a palette");
}

} // namespace Tandrel
