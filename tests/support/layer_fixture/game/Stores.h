#pragma once
// A game file that reaches past the engine: the layer check refuses it.
#include <sqlite3.h>
#include <glm/vec3.hpp>

#include <vector>
