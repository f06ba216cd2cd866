// Headers of the two TIFF maps: 8-bit grey and 32-bit float.
#pragma once

#include <string_view>

#include "image/little_endian.h"
#include "platform/clock.h"

namespace orbicand {

// "YYYY:MM:DD HH:MM:SS" and a NUL: 20 bytes.
ByteString TiffDateTimeText(const LocalDateTime& now);
// The Software text and its NUL.
ByteString IdentificationText();

// Everything before the strip; the strip follows the header directly.
ByteString BuildGreyTiffHeader(const LocalDateTime& now, std::string_view identification);
ByteString BuildFloatTiffHeader(const LocalDateTime& now, std::string_view identification);
ByteString BuildGreyTiffHeader(const LocalDateTime& now);
ByteString BuildFloatTiffHeader(const LocalDateTime& now);

}  // namespace orbicand
