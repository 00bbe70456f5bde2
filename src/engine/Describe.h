#pragma once

namespace Engine {

// A type that data files name lists its fields once, beside its declaration:
//
//     static void Describe(Engine::TypeBuilder<CellView>& type);
//
// defined in the type's own source file with the builder's Field(...) calls (the name a file
// spells, the member, its bounds). TypeRegistry::Register builds the registry from them, and
// the one list of which types exist calls it (engine/EngineTypes.cpp, shell/GameTypes.cpp).
template <class T>
class TypeBuilder;

} // namespace Engine
