#pragma once

// Everything a game system needs: handles, the world, filters and the pipeline.
#include "ecs/Entity.h"
#include "ecs/Filter.h"
#include "ecs/Injector.h"
#include "ecs/Systems.h"
#include "ecs/World.h"
