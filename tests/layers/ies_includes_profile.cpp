// Upward: must not compile.
#include "profile/profile.h"
