// Downward: compiles.
#include "common/errors.h"
#include "luminaire/symmetry.h"
