// Upward: must not compile.
#include "app/identity.h"
