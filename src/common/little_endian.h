// The one place where multi-byte numbers become little-endian bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace orbicand {

using ByteString = std::string;

// Appends the low `bytes` bytes of value, least significant first. For example, 0x01020304 with 4
// appends 04 03 02 01, and with 2 appends 04 03.
inline void AppendLittleEndian(ByteString& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}
inline void AppendU16(ByteString& out, std::uint16_t v) { AppendLittleEndian(out, v, 2); }
inline void AppendU32(ByteString& out, std::uint32_t v) { AppendLittleEndian(out, v, 4); }

// memcpy takes the float's bit pattern without an aliasing cast, so AppendU32(out, SingleBits(x))
// writes the IEEE single in little-endian byte order.
inline std::uint32_t SingleBits(float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

}  // namespace orbicand
