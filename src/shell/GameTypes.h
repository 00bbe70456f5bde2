#pragma once

namespace Tandrel {

// Registers every component, asset and record type that the game's data files name.
// Safe to call more than once.
void RegisterGameTypes();

} // namespace Tandrel
