// Downward: compiles.
#include "common/errors.h"
#include "profile/profile.h"
