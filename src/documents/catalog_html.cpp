// Catalogue page:
//
//   <header>  title, the count, a text filter and a sort choice
//   <main>    one <article class="card"> per file, in input order, with
//             data-name, data-flux, data-beam, data-efficacy for sorting:
//             the preview thumbnail (a link to the full preview), the polar
//             diagram inline (a link to its own file), the figures, the
//             warnings; a failed file's card says why
//   <script>  sort and filter, from the controls and from ?sort=&filter=
#include "documents/catalog_html.h"

#include "common/number_text.h"

#include <cmath>
#include <cstdio>

#include "documents/markup.h"

namespace orbicand {
namespace {

// The default digits are for the figures a reader sees. The data- attributes pass 9, so sorting
// works on finer values.
std::string Number(double v, int digits = 4) { return NumberText(v, digits); }

// The header stays on top while the grid of cards scrolls. `.hidden` is the class the script
// toggles to filter cards out.
constexpr const char* kStyle = R"(
body{font-family:sans-serif;margin:0;background:#f4f4f2;color:#222}
header{position:sticky;top:0;background:#222;color:#fff;padding:10px 16px;display:flex;gap:16px;align-items:center;flex-wrap:wrap}
header h1{font-size:18px;margin:0 12px 0 0}
header input,header select{font-size:14px;padding:4px}
main{display:grid;grid-template-columns:repeat(auto-fill,minmax(330px,1fr));gap:14px;padding:16px}
.card{background:#fff;border-radius:6px;box-shadow:0 1px 3px #0003;padding:10px;font-size:13px}
.card h2{font-size:15px;margin:0 0 2px;overflow-wrap:anywhere}
.card .maker{color:#555;margin-bottom:6px}
.card .pictures{display:flex;gap:6px;align-items:flex-start}
.card .pictures img.thumb{width:210px;height:88px;object-fit:contain;border-radius:3px}
.card .pictures svg.polar{width:88px;height:88px;flex:none}
.card table{border-collapse:collapse;margin-top:6px;width:100%}
.card td{padding:1px 4px;overflow-wrap:anywhere}.card td:first-child{color:#666;white-space:nowrap}
.card ul.warnings{color:#a33;margin:6px 0 0;padding-left:18px}
.card.failed{border-left:4px solid #c33;align-self:start}
.hidden{display:none}
)";

// Runs on load, on each sort change and on each filter keystroke. The "name" sort reads data-title
// and the "file" sort reads data-name, both as lower-case text in ascending order. Other sorts
// parse the data- figure and put the largest first. appendChild moves each card to the end of main
// in sorted order, which reorders the page. The filter matches any text of the card regardless of
// case, and an empty filter matches all. For example, ?sort=flux&filter=led sets both controls
// before the first run.
constexpr const char* kScript = R"(
(function () {
  var main = document.querySelector('main');
  var sort = document.getElementById('sort'), filter = document.getElementById('filter');
  var shown = document.getElementById('shown');
  var texts = {name: 'title', file: 'name'};  // the title shown, the file's name
  function key(card, by) {
    return by in texts ? card.dataset[texts[by]].toLowerCase() : parseFloat(card.dataset[by]);
  }
  function apply() {
    var by = sort.value, text = filter.value.toLowerCase();
    var cards = Array.prototype.slice.call(main.querySelectorAll('.card'));
    cards.sort(function (a, b) {
      var x = key(a, by), y = key(b, by);
      if (by in texts) return x < y ? -1 : x > y ? 1 : 0;
      return y - x;  // figures: largest first
    });
    var count = 0;
    cards.forEach(function (card) {
      main.appendChild(card);
      var match = card.textContent.toLowerCase().indexOf(text) >= 0;
      card.classList.toggle('hidden', !match);
      if (match) count++;
    });
    shown.textContent = count + ' of ' + cards.length;
  }
  var query = new URLSearchParams(window.location.search);
  if (query.has('sort')) sort.value = query.get('sort');
  if (query.has('filter')) filter.value = query.get('filter');
  sort.addEventListener('change', apply);
  filter.addEventListener('input', apply);
  apply();
})();
)";

// The label is inserted unescaped. The value arrives as markup, escaped by the caller or built
// from figures and entities.
std::string Row(const char* label, const std::string& value) {
  return "<tr><td>" + std::string(label) + "</td><td>" + value + "</td></tr>";
}

// A spread in both planes, named as the report names them.
std::string Spreads(const CatalogCard& c, double CatalogCard::*in0, double CatalogCard::*in90) {
  // `in0` and `in90` choose the beam or the field pair. With beam0 25 and beam90 30 this gives
  // "<plane0> 25&deg;, <plane90> 30&deg;", with the plane names escaped.
  return EscapeMarkup(c.plane0) + " " + Number(c.*in0, 3) + "&deg;, " + EscapeMarkup(c.plane90) + " " +
         Number(c.*in90, 3) + "&deg;";
}

std::string Card(const CatalogCard& c) {
  // When no luminaire name is known the file name is used, both for the heading and for the
  // data-title that the name sort reads.
  const std::string title = c.luminaire.empty() ? c.fileName : c.luminaire;
  // The data- attributes are the sort keys the script reads. Every card carries them, failed ones
  // too.
  std::string s = "<article class=\"card" + std::string(c.failed ? " failed" : "") + "\" data-name=\"" +
                  EscapeMarkup(c.fileName) + "\" data-title=\"" + EscapeMarkup(title) + "\" data-flux=\"" +
                  Number(c.flux, 9) + "\" data-beam=\"" + Number(c.beam, 9) + "\" data-efficacy=\"" +
                  Number(c.efficacy, 9) + "\">\n";
  s += "<h2>" + EscapeMarkup(title) + "</h2>\n";
  // A failed card stops here with only the file name and the reason. It keeps its data-
  // attributes, so it still sorts and filters with the rest.
  if (c.failed)
    return s + "<div class=\"file\">" + EscapeMarkup(c.fileName) + "</div>\n<p class=\"reason\">" +
           EscapeMarkup(c.reason) + "</p>\n</article>\n";
  // The separator appears only when there is a catalogue number to follow the maker.
  s += "<div class=\"maker\">" + EscapeMarkup(c.maker) + (c.catalogNumber.empty() ? "" : " &middot; ") +
       EscapeMarkup(c.catalogNumber) + "</div>\n";
  // polarThumbnail is inserted unescaped because it is the inline polar diagram's markup. The
  // other links and the thumbnail source are escaped.
  s += "<div class=\"pictures\"><a href=\"" + EscapeMarkup(c.preview) +
       "\"><img class=\"thumb\" loading=\"lazy\" src=\"" + EscapeMarkup(c.thumbnail) +
       "\" alt=\"preview\"></a><a href=\"" + EscapeMarkup(c.polar) + "\" title=\"polar diagram\">" + c.polarThumbnail +
       "</a></div>\n";
  // An efficacy of 0 or less is shown as a dash rather than a figure.
  s += "<table>" + Row("File", EscapeMarkup(c.fileName)) + Row("Format", EscapeMarkup(c.format)) +
       Row("Flux", Number(c.flux, 5) + " lm") + Row("Peak", Number(c.peak, 5) + " cd") +
       Row("Beam (50 %)", Spreads(c, &CatalogCard::beam0, &CatalogCard::beam90)) +
       Row("Field (10 %)", Spreads(c, &CatalogCard::field0, &CatalogCard::field90)) +
       Row("Efficacy", c.efficacy > 0 ? Number(c.efficacy, 3) + " lm/W" : "&ndash;") +
       Row("Symmetry", EscapeMarkup(c.symmetry)) + "</table>\n";
  // The warnings list is left out entirely when there are none.
  if (!c.warnings.empty()) {
    s += "<ul class=\"warnings\">";
    for (const std::string& w : c.warnings) s += "<li>" + EscapeMarkup(w) + "</li>";
    s += "</ul>\n";
  }
  return s + "</article>\n";
}

}  // namespace

std::string BuildCatalogHtml(const std::vector<CatalogCard>& cards, const std::string& title) {
  // The count starts as all cards shown. The script rewrites it on its first run from the filter
  // given in the query, if any.
  std::string s = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                  EscapeMarkup(title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n<header><h1>" +
                  EscapeMarkup(title) +
                  "</h1>\n<label>Filter <input id=\"filter\" type=\"search\" "
                  "placeholder=\"any text\"></label>\n<label>Sort by <select id=\"sort\"><option value=\"name\">name"
                  "</option><option value=\"file\">file name</option><option value=\"flux\">flux</option><option "
                  "value=\"beam\">beam angle</option>"
                  "<option value=\"efficacy\">efficacy</option></select></label>\n<span id=\"shown\">" +
                  std::to_string(cards.size()) + " of " + std::to_string(cards.size()) + "</span></header>\n<main>\n";
  // Cards go in input order, and the script sorts them in the page.
  for (const CatalogCard& c : cards) s += Card(c);
  return s + "</main>\n<script>" + kScript + "</script>\n</body>\n</html>\n";
}

}  // namespace orbicand
