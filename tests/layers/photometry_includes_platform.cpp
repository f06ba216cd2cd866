// Stages never touch files, the screen or the clock. Must not compile.
#include "platform/files.h"
