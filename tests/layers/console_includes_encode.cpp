// The console stays free of the image libraries. Must not compile.
#include "encode/encode.h"
