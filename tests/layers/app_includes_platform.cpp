// Downward: compiles.
#include "platform/clock.h"
#include "image/tiff_writer.h"
