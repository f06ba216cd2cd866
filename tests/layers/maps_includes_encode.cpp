// Upward: projections know no file format. Must not compile.
#include "encode/encode.h"
