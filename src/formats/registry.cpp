/*
 * Lists the two luminaire formats, each with a content test, a reader and a writer that wrap the
 * LM-63 and EULUMDAT code in Reading or Written results. ChooseFormat picks a format by forced
 * name, then file extension, then content; ReadLuminaireFile reads with it and, when a file named
 * for one format fails there, retries the other formats whose content test accepts the bytes.
 */
#include "formats/registry.h"

#include <algorithm>
#include <cctype>

#include "formats/eulumdat.h"
#include "formats/lm63.h"

namespace orbicand {
namespace {

// LM-63 is the complement of EULUMDAT's test, so any content matches exactly one of the two
// formats.
bool LooksLikeLm63(std::string_view bytes) { return !LooksLikeLdt(bytes); }

// LM-63's reader reads anything: a file without a whole table is not a
// luminaire, and says why.
Reading ReadIes(std::string_view bytes) {
  // Unlike ReadEulumdat, the luminaire and its warnings are kept alongside the error.
  Reading r{ReadLm63(bytes), ""};
  if (const std::string problem = Lm63TableProblem(r.luminaire); !problem.empty())
    r.error = "no complete candela table (" + problem + ")";
  return r;
}

Reading ReadEulumdat(std::string_view bytes) {
  const LdtFile ldt = ReadLdt(bytes);
  if (!ldt.error.empty()) return {{}, "EULUMDAT " + ldt.error};
  Luminaire l = LuminaireOfLdt(ldt);
  // LuminaireOfLdt's last warning is given as the reason.
  if (!l.complete) return {{}, "EULUMDAT: " + l.warnings.back()};
  return {std::move(l), ""};
}

// LM-63-2019.
Written WriteIes(const Luminaire& l, const DerivedFigures&) {
  // Only an LM-63 source can name a tilt file; WriteLm63 would write it as TILT=NONE and drop the
  // tilt.
  if (l.format == SourceFormat::kIes && l.hasTilt && !l.hasTiltTable && l.tilt != "NONE")
    return {"", "TILT=" + l.tilt + " names a file, which LM-63-2019 no longer allows: not converted"};
  if (!l.complete) return {"", "no complete candela table to convert"};
  return {WriteLm63(l), ""};
}

Written WriteEulumdat(const Luminaire& l, const DerivedFigures& figures) {
  const LdtFile ldt = LdtOfLuminaire(l, {figures.flux, figures.downwardFlux});
  if (!ldt.error.empty()) return {"", "cannot be written as EULUMDAT: " + ldt.error};
  return {WriteLdt(ldt), ""};
}

bool Succeeded(const Reading& r) { return r.error.empty(); }

std::string Lowercase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

const std::vector<FileFormat>& FileFormats() {
  static const std::vector<FileFormat> formats = {
      {"ies", "IES LM-63", ".ies", "LM-63-2019 file", &LooksLikeLm63, &ReadIes, &WriteIes},
      {"ldt", "EULUMDAT", ".ldt", "EULUMDAT file", &LooksLikeLdt, &ReadEulumdat, &WriteEulumdat},
  };
  return formats;
}

std::string FormatNames() {
  std::string names;
  for (std::size_t k = 0; k < FileFormats().size(); ++k)
    names += (k == 0 ? "" : k + 1 == FileFormats().size() ? " or " : ", ") + std::string(FileFormats()[k].name);
  return names;
}

const FileFormat* FormatNamed(std::string_view name) {
  for (const FileFormat& f : FileFormats())
    if (f.name == name) return &f;
  return nullptr;
}

const FileFormat* FormatOfPath(std::string_view path) {
  const std::string lower = Lowercase(path);
  // A case-insensitive suffix test, so "LAMP.IES" matches ".ies"; the first row in table order
  // wins.
  for (const FileFormat& f : FileFormats())
    if (lower.size() >= f.extension.size() &&
        lower.compare(lower.size() - f.extension.size(), f.extension.size(), f.extension) == 0)
      return &f;
  return nullptr;
}

const FileFormat& ChooseFormat(std::string_view bytes, std::string_view path, std::string_view forced) {
  // An unknown or empty forced name matches nothing and falls through to the path.
  if (const FileFormat* f = FormatNamed(forced)) return *f;
  if (const FileFormat* f = FormatOfPath(path)) return *f;
  for (const FileFormat& f : FileFormats())
    if (f.looksLike(bytes)) return f;
  return FileFormats().front();
}

FileReading ReadLuminaireFile(std::string_view bytes, std::string_view path, std::string_view forced) {
  const FileFormat& chosen = ChooseFormat(bytes, path, forced);
  FileReading out{&chosen, chosen.read(bytes)};
  // A name is a hint a user may have got wrong; a format asked for is not.
  if (FormatNamed(forced) || !FormatOfPath(path) || Succeeded(out.reading)) return out;
  // Example: "x.ies" holding EULUMDAT fails the LM-63 reader, EULUMDAT's test accepts it, and it
  // is read as EULUMDAT with the warning placed first.
  for (const FileFormat& other : FileFormats()) {
    if (&other == &chosen || !other.looksLike(bytes)) continue;
    Reading second = other.read(bytes);
    if (!Succeeded(second)) continue;
    second.luminaire.warnings.insert(second.luminaire.warnings.begin(),
                                     "read as " + std::string(other.title) + ": the file is named " +
                                         std::string(chosen.extension) + " but holds " + std::string(other.title));
    return {&other, std::move(second)};
  }
  return out;
}

}  // namespace orbicand
