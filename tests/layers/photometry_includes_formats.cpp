// Sideways: figures are computed from the model, never from a format. Must not compile.
#include "formats/lm63.h"
