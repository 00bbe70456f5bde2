/*
 * Tells the engine's reflection which members of a level's scene data a data file may set, with
 * the range allowed for some numbers.
 */
#include "model/SceneData.h"

#include "model/Limits.h"

#include "engine/Reflection.h"

// --- Fields a data file may set ---

namespace Tandrel {

void GridData::Describe(Engine::TypeBuilder<GridData>& type) { type.Field("Cells", &GridData::Cells).Required(); }

void SceneData::Describe(Engine::TypeBuilder<SceneData>& type)
{
    // Required binds to the field named just before it. Size stops one below the board side
    // because it holds the largest coordinate, not a count.
    type.Field("TargetNumber", &SceneData::TargetNumber, Engine::Range<int32_t>{1, Limits::LargestTarget})
        .Required()
        .Field("Par", &SceneData::Par, Engine::Range<int32_t>{0, Limits::LargestPar})
        .Field("GridData", &SceneData::GridData)
        .Required()
        .Field("TutorialGO", &SceneData::TutorialGO)
        .Field("Size", &SceneData::Size, Engine::Range<int32_t>{0, Limits::MaxBoardSide - 1})
        .Field("Camera", &SceneData::Camera)
        .Field("Flip", &SceneData::Flip)
        .Field("ShowAdSlider", &SceneData::ShowAdSlider)
        .Field("Lesson", &SceneData::Lesson);
}

} // namespace Tandrel
