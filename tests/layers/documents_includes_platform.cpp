// Documents are text from values: no clock, no files. Must not compile.
#include "platform/clock.h"
