// Sideways into the programs: must not compile.
#include "app/console.h"
