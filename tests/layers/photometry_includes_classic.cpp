// Sideways: the figures never lean on the exact path. Must not compile.
#include "classic/profile.h"
