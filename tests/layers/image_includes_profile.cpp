// Downward: compiles.
#include "profile/profile.h"
#include "common/errors.h"
