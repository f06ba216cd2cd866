// The luminaire file formats, one row each: how the user names a format,
// the file names it takes, how its content is told, and its reader and
// writer. The converter, the catalogue and the Python module read this table;
// a new format is a reader and a writer around the luminaire model and one
// row here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "luminaire/luminaire.h"

namespace orbicand {

// A reader's result: the luminaire, or why the bytes are none.
struct Reading {
  Luminaire luminaire;
  std::string error;
};

// A writer's result: the file's bytes, or why there are none.
struct Written {
  std::string bytes;
  std::string error;
};

// What the intensities give, for the fields a format states that a luminaire
// from another format may lack (EULUMDAT's LORL and DFF, its lamp flux under
// absolute photometry).
struct DerivedFigures {
  double flux = 0;          // lm, the whole sphere
  double downwardFlux = 0;  // lm, below the horizontal
};

struct FileFormat {
  std::string_view name;       // --input-format, and the ending that joins names that collide
  std::string_view title;      // in messages and reports
  std::string_view extension;  // ".ies"; matched in any case
  std::string_view written;    // "LM-63-2019 file": what its writer writes, for "Created ... as ..."
  bool (*looksLike)(std::string_view bytes);
  Reading (*read)(std::string_view bytes);
  Written (*write)(const Luminaire& luminaire, const DerivedFigures& figures);
};

const std::vector<FileFormat>& FileFormats();
// "ies or ldt": the names, for messages.
std::string FormatNames();
const FileFormat* FormatNamed(std::string_view name);
// The format whose extension the path ends with (any case), if any.
const FileFormat* FormatOfPath(std::string_view path);

// A luminaire file read: by `forced` when given (a format's name), else by
// the file's name, else by its content. A file named for one format that
// its reader cannot read but another can is read by that one, with a
// warning saying so.
struct FileReading {
  const FileFormat* format = nullptr;
  Reading reading;
};
FileReading ReadLuminaireFile(std::string_view bytes, std::string_view path, std::string_view forced);

// How a format is told: by name, path or content (for the classic path,
// which reads LM-63 bytes itself and needs the model only for other formats).
const FileFormat& ChooseFormat(std::string_view bytes, std::string_view path, std::string_view forced);

}  // namespace orbicand
