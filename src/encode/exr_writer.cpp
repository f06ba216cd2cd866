// OpenEXR light maps, written by the OpenEXR library into memory.
//
//   scanline file, ZIP compression (16 rows per block)
//   channels  B G R  (the same grey value in each), half or 32-bit float
//   attributes
//     envmap          latlong or cube (maps of those projections)
//     candelaPerUnit  double: pixel x candelaPerUnit = candela
//     projection, frame, scale, source, software   string
//     rotation        double, degrees
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfDoubleAttribute.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfIO.h>
#include <OpenEXR/ImfOutputFile.h>
#include <OpenEXR/ImfStandardAttributes.h>
#include <OpenEXR/ImfStringAttribute.h>

#include <Imath/half.h>

#include <cstring>
#include <exception>
#include <vector>

#include "encode/encode.h"

namespace orbicand {
namespace {

constexpr const char* kChannels[] = {"R", "G", "B"};

// An OpenEXR output stream into a byte string.
class MemoryStream final : public Imf::OStream {
 public:
  explicit MemoryStream(ByteString& bytes) : Imf::OStream("memory"), bytes_(bytes) {}
  void write(const char c[], int n) override {
    const std::size_t end = position_ + static_cast<std::size_t>(n);
    if (end > bytes_.size()) bytes_.resize(end);
    std::memcpy(bytes_.data() + position_, c, static_cast<std::size_t>(n));
    position_ = end;
  }
  std::uint64_t tellp() override { return position_; }
  void seekp(std::uint64_t pos) override { position_ = static_cast<std::size_t>(pos); }

 private:
  ByteString& bytes_;
  std::size_t position_ = 0;
};

Imf::Header HeaderFor(const FloatImage& image, const MapLabel& label, bool half) {
  Imf::Header header(image.width, image.height);
  header.compression() = Imf::ZIP_COMPRESSION;
  for (const char* name : kChannels) header.channels().insert(name, Imf::Channel(half ? Imf::HALF : Imf::FLOAT));
  if (label.envmap == EnvmapKind::kLatLong) Imf::addEnvmap(header, Imf::ENVMAP_LATLONG);
  if (label.envmap == EnvmapKind::kCube) Imf::addEnvmap(header, Imf::ENVMAP_CUBE);
  header.insert("candelaPerUnit", Imf::DoubleAttribute(label.candelaPerUnit));
  header.insert("rotation", Imf::DoubleAttribute(label.rotation));
  header.insert("projection", Imf::StringAttribute(label.projection));
  header.insert("frame", Imf::StringAttribute(label.frame));
  header.insert("scale", Imf::StringAttribute(label.scale));
  header.insert("source", Imf::StringAttribute(label.source));
  header.insert("software", Imf::StringAttribute(label.software));
  return header;
}

}  // namespace

EncodedMap EncodeExr(const FloatImage& image, const MapLabel& label, bool half, unsigned threads) {
  EncodedMap out;
  try {
    MemoryStream stream(out.bytes);
    Imf::OutputFile file(stream, HeaderFor(image, label, half), static_cast<int>(threads > 1 ? threads : 0));
    // The library codes the pixels in the channels' own type.
    const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    std::vector<Imath::half> halves;
    if (half) halves.assign(image.values, image.values + count);  // rounded to nearest, ties to even
    const std::size_t size = half ? sizeof(Imath::half) : sizeof(float);
    char* base =
        half ? reinterpret_cast<char*>(halves.data()) : reinterpret_cast<char*>(const_cast<float*>(image.values));
    Imf::FrameBuffer frame;
    for (const char* name : kChannels)
      frame.insert(name,
                   Imf::Slice(half ? Imf::HALF : Imf::FLOAT, base, size, size * static_cast<std::size_t>(image.width)));
    file.setFrameBuffer(frame);
    file.writePixels(image.height);
  } catch (const std::exception& e) {
    out.bytes.clear();
    out.error = std::string("OpenEXR: ") + e.what();
  }
  return out;
}

}  // namespace orbicand
