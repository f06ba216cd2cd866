// The Python module `orbicand`: the converter's capabilities on one luminaire
// file at a time, for pipeline scripts and 3D applications. A thin layer over
// the same functions the command line calls, so that a report, a light map or
// a converted file is the same as orbicand-convert's, and a failure carries
// the same message.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/showable.h"
#include "common/version.h"
#include "console/driver.h"
#include "converter/input.h"
#include "converter/light_maps.h"
#include "documents/polar_svg.h"
#include "documents/report.h"
#include "formats/lm63.h"
#include "formats/text_encoding.h"
#include "photometry/distribution.h"

namespace py = pybind11;

namespace orbicand {
namespace {

// A file that is not a luminaire, or a request it cannot meet: orbicand.Error.
struct LuminaireError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// A file that cannot be read or written: OSError.
struct FileFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// FileFailure is turned into OSError by the translator registered in the module, so a message
// built here reads as name: error N: cause.
[[noreturn]] void FailFile(const std::string& name, const FileError& e) {
  throw FileFailure(ShowableName(name) + ": error " + std::to_string(e.number) + ": " + ShowableName(e.cause));
}

// hardware_concurrency may report 0 when it cannot tell, so at least one thread is requested.
unsigned Cores() { return std::max(1u, std::thread::hardware_concurrency()); }

// %.17g prints enough digits to get the same double back, so a rotation's text matches its value;
// 0.1 prints as 0.10000000000000001.
std::string Number(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", v);
  return buffer;
}

// A file's text as Python text (UTF-8, else Windows-1252).
py::str Text(const std::string& text) { return py::str(TextToUtf8(text)); }

// Goes through Python's json module, so callers get plain dicts, lists and numbers.
py::object ParseJson(const std::string& json) { return py::module_::import("json").attr("loads")(py::str(json)); }

// Copies into a new one-dimensional array, so the result does not refer to the luminaire's own
// vectors.
py::array_t<double> Array(const std::vector<double>& values) {
  py::array_t<double> a(static_cast<py::ssize_t>(values.size()));
  std::copy(values.begin(), values.end(), a.mutable_data());
  return a;
}

// Wraps one luminaire that has already been read, together with its computed photometry. Every
// method is const and reads from l_, so repeated calls give the same answers. Light map and
// conversion requests go through the same request checks and writers as the command line.
class PyLuminaire {
 public:
  PyLuminaire(std::string name, std::string path, LuminaireFile l)
      : name_(std::move(name)), path_(std::move(path)), l_(std::move(l)) {}

  const std::string& Name() const { return name_; }
  std::string Format() const { return Eulumdat() ? "EULUMDAT" : "IES"; }
  std::string Version() const { return TextToUtf8(EditionName(l_.luminaire)); }
  // Uses the same codes as PhotometricTypeOf: 2 is B, 3 is A and anything else is C.
  std::string PhotometricType() const {
    switch (l_.luminaire.photometricType) {
      case 2: return "B";
      case 3: return "A";
      default: return "C";
    }
  }
  const std::string& Symmetry() const { return l_.photometry.symmetry; }

  py::list Keywords() const {
    py::list list;
    // Keys and values go through Text, so file text in Windows-1252 still reaches Python as valid
    // str.
    for (const auto& [key, value] : Lm63Keywords(l_.luminaire)) list.append(py::make_tuple(Text(key), Text(value)));
    return list;
  }
  py::object Fields() const {
    if (!Eulumdat()) return py::none();
    return ParseJson(LdtJson(l_.luminaire, l_.comparison));
  }
  py::list Warnings() const {
    py::list list;
    for (const std::string& w : l_.luminaire.warnings) list.append(Text(w));
    // Warnings from the reader come first, then warnings from the photometry.
    for (const std::string& w : l_.photometry.warnings) list.append(Text(w));
    return list;
  }
  py::array_t<double> VerticalAngles() const { return Array(l_.luminaire.verticalAngles); }
  py::array_t<double> HorizontalAngles() const { return Array(l_.luminaire.horizontalAngles); }
  // Rows follow the file's order of horizontal angles, not the sorted order. Each row must hold at
  // least as many values as there are vertical angles.
  py::array_t<double> Candela() const {
    const auto planes = static_cast<py::ssize_t>(l_.luminaire.candela.size());
    const auto angles = static_cast<py::ssize_t>(l_.luminaire.verticalAngles.size());
    py::array_t<double> a({planes, angles});
    auto out = a.mutable_unchecked<2>();
    for (py::ssize_t p = 0; p < planes; ++p)
      for (py::ssize_t v = 0; v < angles; ++v) out(p, v) = l_.luminaire.candela[p][v];
    return a;
  }

  // LuminaireJson builds the JSON text, which is then parsed into a dict.
  py::object Report() const { return ParseJson(LuminaireJson(name_, l_)); }
  std::string ReportText() const { return TextToUtf8(LuminaireText(name_, l_)); }
  std::string PolarSvg() const {
    return BuildPolarSvg(l_.photometry.curves, LuminaireName(l_.luminaire, name_), l_.photometry.peak);
  }
  py::dict PolarCurves() const {
    const auto& c = l_.photometry.curves;
    py::dict d;
    d["angles0"] = Array(c.angles0);
    d["right0"] = Array(c.right0);
    d["left0"] = Array(c.left0);
    d["angles90"] = Array(c.angles90);
    d["right90"] = Array(c.right90);
    d["left90"] = Array(c.left90);
    // The peak-plane entries appear only when the curves carry that pair, so callers must check
    // for the key.
    if (c.hasPeakPlane) {
      d["peakPlane"] = c.peakPlane;
      d["anglesPeak"] = Array(c.anglesPeak);
      d["rightPeak"] = Array(c.rightPeak);
      d["leftPeak"] = Array(c.leftPeak);
    }
    return d;
  }

  py::tuple Bake(const std::string& projection, int size, const std::string& frame, double rotate,
                 const std::string& scale) const {
    // An empty format keeps the request's default, and cube faces are off, since only pixels come
    // back.
    const LightMapRequest r = Request(projection, size, "", frame, rotate, scale, false);
    ScaledMap scaled;
    {
      // The GIL is released only around C++ work on data the object already owns; Python objects
      // are made after it is taken back.
      py::gil_scoped_release unlocked;
      scaled = BakeScaledMap(MakeDistribution(l_.luminaire), l_.photometry, r, r.projections.front(), ScaleOf(r), Cores());
    }
    // The error is raised once the GIL is held again, when the release scope has ended.
    if (!scaled.error.empty()) Fail(scaled.error);
    py::array_t<float> a({static_cast<py::ssize_t>(scaled.map.height), static_cast<py::ssize_t>(scaled.map.width)});
    // The copy assumes the map holds height * width floats, row-major with the top row first,
    // matching the array's shape.
    std::memcpy(a.mutable_data(), scaled.map.values.data(), scaled.map.values.size() * sizeof(float));
    return py::make_tuple(a, scaled.factor);
  }

  std::vector<std::string> WriteMap(const std::filesystem::path& target, const std::string& projection, int size,
                                    const std::string& format, const std::string& frame, double rotate,
                                    const std::string& scale, bool cubeFaces) const {
    const std::string path = target.string();
    const std::string extension = target.extension().string();
    // Without format=, the format the extension names; .exr names the
    // default, which is written as exr32 where a half float cannot hold the
    // map, as on the command line.
    const LightMapFormat* byExtension = LightMapFormatOfExtension(extension);
    // Without format= the path's extension is the only clue, so an unknown extension is an error.
    if (format.empty() && !byExtension)
      throw LuminaireError("cannot tell the format from " + ShowableName(path) + ": give format=");
    // With format= given, that format is used. Otherwise .exr leaves the format empty so the
    // request's default applies, with its exr32 fallback, and any other extension asks for its own
    // format, such as png for a.png.
    const std::string asked =
        !format.empty() || byExtension == &DefaultLightMapFormat() ? format : std::string(byExtension->name);
    const LightMapRequest r = Request(projection, size, asked, frame, rotate, scale, cubeFaces);
    const LightMapFormat& chosen = FormatOf(r);
    // The path's extension must be the chosen format's extension, so a.png with format="exr" is
    // refused before any work is done.
    if (!byExtension || byExtension->extension != chosen.extension)
      throw LuminaireError(ShowableName(path) + ": format " + std::string(chosen.name) + " writes ." +
                           std::string(chosen.extension) + " files");
    LightMapOutcome outcome;
    {
      py::gil_scoped_release unlocked;
      outcome = BuildLightMaps(l_.luminaire, l_.photometry, r, SourceName(), Cores());
    }
    if (!outcome.error.empty()) Fail(outcome.error);
    std::vector<std::string> written;
    for (const LightMapFile& file : outcome.files) {
      std::string out = path;
      // Several files mean cube faces. The face comes from the file's ending: "_cube_px.exr"
      // yields "_px", so out/lamp.exr becomes out/lamp_px.exr.
      if (outcome.files.size() > 1) {
        // "_cube_px.exr": the face's name before the extension.
        const std::string face = file.ending.substr(file.ending.rfind('_'), 3);
        out = (target.parent_path() / (target.stem().string() + face + extension)).string();
      }
      Write(out, file.bytes);
      written.push_back(out);
    }
    // What the command line says on stderr, as a warning once the files are written.
    for (std::size_t k = 0; k < outcome.files.size(); ++k)
      if (!outcome.files[k].note.empty()) Warn(ShowableName(written[k]) + ": " + outcome.files[k].note);
    return written;
  }

  // Convert's error, if any, is raised by WriteConversion before anything is written.
  py::object ToIesFile(const py::object& path) const { return WriteConversion(path, Convert(l_, "ies")); }
  py::object ToLdtFile(const py::object& path) const { return WriteConversion(path, Convert(l_, "ldt")); }

  std::string Repr() const {
    // The name is JSON-quoted so quotes or control characters in it stay readable.
    return "<orbicand.Luminaire " + Json(TextToUtf8(name_)) + ": " + Version() + ", type " + PhotometricType() + ", " +
           std::to_string(l_.luminaire.verticalAngles.size()) + " x " +
           std::to_string(l_.luminaire.horizontalAngles.size()) + " angles>";
  }

 private:
  bool Eulumdat() const { return l_.luminaire.format == SourceFormat::kEulumdat; }

  // Both the name and the reason go through ShowableName, matching the command line's messages.
  [[noreturn]] void Fail(const std::string& why) const {
    throw LuminaireError(ShowableName(name_) + ": " + ShowableName(why));
  }

  // Only the last path component of name_ is handed to the light-map builder.
  std::string SourceName() const { return std::filesystem::path(name_).filename().string(); }

  // The light map request from the arguments, through the command line's
  // value readers and checks, in the order the module has always checked
  // them: the same messages.
  static LightMapRequest Request(const std::string& projection, int size, const std::string& format,
                                 const std::string& frame, double rotate, const std::string& scale, bool cubeFaces) {
    // A comma would let AddProjections accept several projections, while Bake and WriteMap each
    // use one.
    if (projection.find(',') != std::string::npos)
      throw LuminaireError("one projection at a time: " + ShowableName(projection));
    LightMapRequest r;
    // Each setter returns an error text, and any non-empty text becomes orbicand.Error with that
    // message.
    auto require = [](const std::string& error) {
      if (!error.empty()) throw LuminaireError(error);
    };
    require(AddProjections(r, projection));
    require(SetFrame(r, frame));
    // The rotation goes in with its text, so a message can quote it as given.
    require(SetRotation(r, rotate, Number(rotate)));
    // A size of 0, an empty format and an empty scale leave the request's defaults in place.
    if (size != 0) require(SetSize(r, size, std::to_string(size)));
    if (!format.empty()) require(SetFormat(r, format));
    if (!scale.empty()) require(SetScale(r, scale));
    r.cubeFaces = cubeFaces;
    // This runs last, after every value is set, so it can check them together.
    require(CheckLightMapRequest(r));
    return r;
  }

  static void Warn(const std::string& message) {
    // PyErr_WarnEx returns non-zero when a warning filter turns the warning into an exception, and
    // that exception is passed on to Python.
    if (PyErr_WarnEx(PyExc_UserWarning, message.c_str(), 1) != 0) throw py::error_already_set();
  }

  void Write(const std::string& out, const std::string& bytes) const {
    // Every output goes through here along with path_, and a failure becomes OSError via FailFile.
    if (const FileError e = WriteOutputFile(out, path_, bytes, {})) FailFile(out, e);
  }

  // The file's bytes when no path is given, else None once they are written.
  py::object WriteConversion(const py::object& path, const Written& c) const {
    // A conversion error is raised before any file is touched.
    if (!c.error.empty()) Fail(c.error);
    if (path.is_none()) return py::bytes(c.bytes);
    // pybind11's filesystem caster accepts str and os.PathLike alike.
    Write(path.cast<std::filesystem::path>().string(), c.bytes);
    return py::none();
  }

  std::string name_;  // as given: the path, or the name given for bytes
  std::string path_;  // the file it was read from ("" for bytes): never written over
  // This holds the parsed file together with the photometry computed from it when it was read.
  LuminaireFile l_;
};

PyLuminaire Read(const py::object& source, const std::string& format, const std::string& name) {
  std::string bytes, path, shown = name;
  if (py::isinstance<py::bytes>(source) || py::isinstance<py::bytearray>(source)) {
    // builtins.bytes turns a bytearray into bytes, which then casts to std::string.
    bytes = py::module_::import("builtins").attr("bytes")(source).cast<std::string>();
    if (shown.empty()) shown = "<bytes>";
  } else {
    // os.fspath accepts str and os.PathLike; bytes and bytearray were taken by the branch above.
    path = py::str(py::module_::import("os").attr("fspath")(source));
    if (shown.empty()) shown = path;
    std::string text;
    // An unreadable file raises OSError before the format argument is even checked.
    if (const FileError e = LoadInputFile(path, text)) FailFile(path, e);
    bytes = std::move(text);
  }
  if (!format.empty() && !FormatNamed(format))
    throw LuminaireError("unknown input format " + ShowableName(format) + " (" + FormatNames() + ")");
  // Each step runs only while there is no error, so the first error is the one reported.
  LuminaireFile l = PrepareLuminaire(std::move(bytes), shown, format);
  if (l.error.empty()) ReadLuminaire(l);
  // A file may parse without a complete candela table; that case is refused here, so every
  // Luminaire has valid photometry.
  if (l.error.empty() && !l.photometry.valid) l.error = "no complete candela table";
  if (!l.error.empty()) throw LuminaireError(ShowableName(shown) + ": " + ShowableName(l.error));
  return PyLuminaire(shown, path, std::move(l));
}

}  // namespace
}  // namespace orbicand

PYBIND11_MODULE(orbicand, m) {
  using namespace orbicand;
  // The module docstring shown by help(orbicand).
  m.doc() =
      "Orbicand: luminaire files (IES LM-63 and EULUMDAT) as reports, light maps and conversions.\n"
      "\n"
      "    >>> import orbicand\n"
      "    >>> lum = orbicand.read(\"downlight.ies\")\n"
      "    >>> lum.report()[\"photometry\"][\"flux\"]\n"
      "    >>> pixels, factor = lum.bake(\"latlong\", 512, frame=\"z-up\")   # candela = pixels * factor\n"
      "    >>> lum.write_map(\"downlight_latlong.exr\", \"latlong\", 1024)\n"
      "    >>> lum.to_ldt(\"downlight.ldt\")\n"
      "\n"
      "Everything is computed as orbicand-convert computes it. A file that is not a luminaire, or a\n"
      "request it cannot meet, raises orbicand.Error (a ValueError) with the command line's message;\n"
      "a file that cannot be read or written raises OSError.";
  m.attr("__version__") = ORBICAND_VERSION_TEXT;

  // Error subclasses ValueError, so except ValueError catches it too.
  py::register_exception<LuminaireError>(m, "Error", PyExc_ValueError).doc() =
      "A file that is not a luminaire, or a request it cannot meet.";
  // pybind11 tries this translator before its own. Only FileFailure is handled here; any other
  // exception leaves the try and goes on to the other translators, including the one for Error.
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const FileFailure& e) { PyErr_SetString(PyExc_OSError, e.what()); }
  });

  // Read-only properties expose the file's contents, and methods produce reports, maps and
  // conversions; everything after py::kw_only() is keyword-only.
  py::class_<PyLuminaire>(m, "Luminaire",
                          "A luminaire file, read. Made by orbicand.read(); its figures are those of "
                          "orbicand-convert --info.")
      .def_property_readonly("name", &PyLuminaire::Name, "The file's path as given, or the name given for bytes.")
      .def_property_readonly("format", &PyLuminaire::Format, "\"IES\" or \"EULUMDAT\".")
      .def_property_readonly("version", &PyLuminaire::Version,
                             "The IES version line (\"LM-63-1986\" when there is none), or \"EULUMDAT\".")
      .def_property_readonly("keywords", &PyLuminaire::Keywords,
                             "The LM-63 keyword lines as (key, value) pairs, in the file's order (EULUMDAT: "
                             "the keywords its fields map to).")
      .def_property_readonly("fields", &PyLuminaire::Fields,
                             "EULUMDAT: the file's fields by name, with LORL and DFF stated and computed; "
                             "None for IES files.")
      .def_property_readonly("photometric_type", &PyLuminaire::PhotometricType, "\"A\", \"B\" or \"C\".")
      .def_property_readonly("symmetry", &PyLuminaire::Symmetry, "The symmetry of the horizontal angles, in words.")
      .def_property_readonly("vertical_angles", &PyLuminaire::VerticalAngles, "Degrees, as the file lists them.")
      .def_property_readonly("horizontal_angles", &PyLuminaire::HorizontalAngles, "Degrees, as the file lists them.")
      .def_property_readonly("candela", &PyLuminaire::Candela,
                             "Candela, multiplier applied: one row per horizontal angle, one column per "
                             "vertical angle.")
      .def_property_readonly("warnings", &PyLuminaire::Warnings, "What the reader and the figures found wrong.")
      .def("report", &PyLuminaire::Report,
           "The photometric report as a dict: the object orbicand-convert --info --json prints.")
      .def("report_text", &PyLuminaire::ReportText, "The photometric report as orbicand-convert --info prints it.")
      .def("polar_svg", &PyLuminaire::PolarSvg, "The polar candela diagram (orbicand-convert --plot) as SVG text.")
      .def("polar_curves", &PyLuminaire::PolarCurves,
           "The polar diagram's curves: angles from the axis and candela on either side, for the "
           "C0-C180 pair (angles0, right0, left0) and the C90-C270 pair (angles90, right90, left90); "
           "when the peak lies in neither, also the pair through it (peakPlane, anglesPeak, rightPeak, "
           "leftPeak).")
      .def("bake", &PyLuminaire::Bake, py::arg("projection") = "latlong", py::arg("size") = 0, py::kw_only(),
           py::arg("frame") = "y-up", py::arg("rotate") = 0.0, py::arg("scale") = "candela",
           "bake(projection='latlong', size=0, *, frame='y-up', rotate=0.0, scale='candela') -> (pixels, factor)\n"
           "\n"
           "The light map orbicand-convert --map writes, as a float32 array of shape (height, width),\n"
           "top row first, and the factor back to candela (candela = pixels * factor).\n"
           "projection: latlong, cube, octahedral, spot, spot:ANGLE or profile; size: 0 for the default\n"
           "(1024 for latlong, else 512); frame: y-up or z-up; rotate: degrees; scale: candela, peak,\n"
           "klm or unit-flux. All cores share the work; other Python threads run meanwhile.")
      .def("write_map", &PyLuminaire::WriteMap, py::arg("path"), py::arg("projection") = "latlong", py::arg("size") = 0,
           py::kw_only(), py::arg("format") = "", py::arg("frame") = "y-up", py::arg("rotate") = 0.0,
           py::arg("scale") = "", py::arg("cube_faces") = false,
           "write_map(path, projection='latlong', size=0, *, format='', frame='y-up', rotate=0.0, scale='',\n"
           "          cube_faces=False) -> list of the paths written\n"
           "\n"
           "Writes the light map file orbicand-convert --map writes. format: exr, exr32, png, png8, hdr\n"
           "or tif ('' to tell by the path's extension; .exr as the command line's default: half float,\n"
           "or 32-bit float with a UserWarning for a map a half float cannot hold); scale: '' for the\n"
           "format's default. With cube_faces, six files PATH_px ... PATH_nz.")
      .def("to_ies", &PyLuminaire::ToIesFile, py::arg("path") = py::none(),
           "to_ies(path=None) -> bytes or None\n\nThe luminaire as an LM-63-2019 file, written to path, or its "
           "bytes returned when no path is given.")
      .def("to_ldt", &PyLuminaire::ToLdtFile, py::arg("path") = py::none(),
           "to_ldt(path=None) -> bytes or None\n\nThe luminaire as an EULUMDAT file (type C photometry only), "
           "written to path, or its bytes returned when no path is given.")
      .def("__repr__", &PyLuminaire::Repr);

  // Read is the only way to make a Luminaire from Python, since the class binds no constructor.
  m.def("read", &Read, py::arg("source"), py::kw_only(), py::arg("format") = "", py::arg("name") = "",
        "read(source, *, format='', name='') -> Luminaire\n"
        "\n"
        "Reads an IES or EULUMDAT file. source: a path (str or os.PathLike) or the file's bytes.\n"
        "format: 'ies' or 'ldt' ('' to tell by the name, then the content); name: how the file is\n"
        "called in the report and messages (default: the path, or '<bytes>').");
}
