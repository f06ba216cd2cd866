// The catalogue page of a folder of luminaires: one card per file, sorted and
// filtered by a small script inside the page (no network; opens from disk).
// The page reads "?sort=name|file|flux|beam|efficacy&filter=TEXT" on opening,
// as its controls set them ("name": the luminaire's name each card shows as
// its title; "file": the file's name).
#pragma once

#include <string>
#include <vector>

namespace orbicand {

struct CatalogCard {
  std::string fileName;  // as shown (escaped here)
  bool failed = false;
  std::string reason;  // why the file could not be read
  std::string luminaire, maker, catalogNumber, format, symmetry;
  double flux = 0, peak = 0, efficacy = 0;
  double beam = 0;                         // the wider of the two planes', for sorting
  std::string plane0 = "C0-180", plane90 = "C90-270";  // the planes' names
  double beam0 = 0, beam90 = 0, field0 = 0, field90 = 0;
  std::vector<std::string> warnings;
  std::string thumbnail, preview, polar;  // links relative to the page
  std::string polarThumbnail;             // an inline <svg> of the polar diagram
};

std::string BuildCatalogHtml(const std::vector<CatalogCard>& cards, const std::string& title);

}  // namespace orbicand
