// Upward: must not compile.
#include "platform/clock.h"
