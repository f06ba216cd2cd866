// Upward: the model knows no file format. Must not compile.
#include "formats/lm63.h"
