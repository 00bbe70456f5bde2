#include "app/tandrel/Presentation.h"

namespace Tandrel::App {

Engine::Backends::SceneContent SceneContent()
{
    Engine::Backends::SceneContent content;
    // Every level's scene lays a plane in this material under the board.
    content.BackgroundMaterial = "materials/Background";
    return content;
}

const Engine::Backends::IconSet& Icons()
{
    using Engine::Backends::Drawing;
    static const Engine::Backends::IconSet icons{
        {"restart", Drawing::CircularArrow},    // play the level again
        {"undo", Drawing::HookedArrowBack},     // take the last move back
        {"settings", Drawing::Cog},
        {"skins", Drawing::CornerCube},         // the skins are the cubes' looks
        {"video", Drawing::ScreenWithPlay},     // watch a video for a reward
        {"debug", Drawing::Beetle},
        {"next", Drawing::BoldArrowRight},      // on to the next level
        {"back", Drawing::BoldArrowLeft},       // back to where the player came from
        {"lock", Drawing::Padlock},             // a skin not yet unlocked
        {"check", Drawing::Tick},               // the skin in use
        {"coin", Drawing::Coin},
        {"star", Drawing::FivePointedStar},     // a rating in the store review
        {"circle", Drawing::Disc},              // the ground of a badge
        {"frame", Drawing::RoundedFrame},       // marks the chosen card
        {"hint", Drawing::LightBulb},           // an idea for the next move
        {"arrow-right", Drawing::RimmedArrowRight},
        {"arrow-left", Drawing::RimmedArrowLeft},
        {"arrow-up", Drawing::RimmedArrowUp},
        {"arrow-down", Drawing::RimmedArrowDown},
        {"close", Drawing::Cross},              // leave an overlay before it ends
    };
    return icons;
}

} // namespace Tandrel::App
