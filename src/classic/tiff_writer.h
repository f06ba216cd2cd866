// Headers of the two TIFF maps: 8-bit grey and 32-bit float.
#pragma once

#include <string_view>

#include "common/calendar.h"
#include "common/little_endian.h"

namespace orbicand {

// "YYYY:MM:DD HH:MM:SS" and a NUL: 20 bytes.
ByteString TiffDateTimeText(const LocalDateTime& now);

// Everything before the strip; the strip follows the header directly.
// `identification` is the Software text (7-bit ASCII, no NUL).
ByteString BuildGreyTiffHeader(const LocalDateTime& now, std::string_view identification);
ByteString BuildFloatTiffHeader(const LocalDateTime& now, std::string_view identification);

}  // namespace orbicand
