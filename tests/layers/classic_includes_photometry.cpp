// The exact path computes nothing from the continuous model. Must not compile.
#include "photometry/distribution.h"
