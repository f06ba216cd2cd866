/*
 * Joins a label's fields into one "key=value; ..." line, numbers at kExactDigits, without source,
 * software or envmap.
 */
#include "encode/encode.h"

#include "common/number_text.h"

namespace orbicand {

std::string LabelText(const MapLabel& label) {
  return "candelaPerUnit=" + NumberText(label.candelaPerUnit, kExactDigits) + "; projection=" + label.projection +
         "; frame=" + label.frame + "; rotation=" + NumberText(label.rotation, kExactDigits) +
         "; scale=" + label.scale;
}

}  // namespace orbicand
