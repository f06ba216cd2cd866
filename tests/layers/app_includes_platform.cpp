// Downward: compiles.
#include "image/tiff_writer.h"
#include "platform/clock.h"
