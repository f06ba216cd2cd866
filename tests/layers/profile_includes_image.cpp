// Upward: must not compile.
#include "image/raster.h"
