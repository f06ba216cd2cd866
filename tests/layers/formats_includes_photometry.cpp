// Upward: readers and writers compute nothing. Must not compile.
#include "photometry/figures.h"
