// Sideways: encoders take plain images. Must not compile.
#include "maps/light_map.h"
