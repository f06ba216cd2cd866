#include "encode/encode.h"

namespace orbicand {

// This build links OpenEXR, libpng and libtiff: their writers are the real ones.
const bool kImageLibrariesLinked = true;

}  // namespace orbicand
