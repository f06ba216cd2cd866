#include "encode/encode.h"

#include <cstdio>

namespace orbicand {

std::string LabelText(const MapLabel& label) {
  char factor[64], rotation[64];
  std::snprintf(factor, sizeof factor, "%.17g", label.candelaPerUnit);
  std::snprintf(rotation, sizeof rotation, "%.17g", label.rotation);
  return "candelaPerUnit=" + std::string(factor) + "; projection=" + label.projection + "; frame=" + label.frame +
         "; rotation=" + rotation + "; scale=" + label.scale;
}

}  // namespace orbicand
