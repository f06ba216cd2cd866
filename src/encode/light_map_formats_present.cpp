#include "encode/encode.h"

namespace orbicand {

// This build links OpenEXR, libpng and libtiff.
bool CanWrite(LightMapFormat) { return true; }

}  // namespace orbicand
