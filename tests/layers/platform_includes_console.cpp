// Upward: must not compile.
#include "console/console.h"
