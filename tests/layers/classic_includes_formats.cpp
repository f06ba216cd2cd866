// The exact path is sealed: it reads its own text, not the formats' readers. Must not compile.
#include "formats/lm63.h"
