#include "classic/map_kinds.h"

namespace orbicand {

const MapKind& KindOf(MapOption option) {
  for (const MapKind& kind : kMapKinds)
    if (kind.option == option) return kind;
  return kMapKinds[0];  // unreachable: every option has its row
}

std::optional<MapOption> OptionForMenuKey(std::string_view key) {
  for (const MapKind& kind : kMapKinds)
    if (kind.menuKey == key) return kind.option;
  return std::nullopt;
}

}  // namespace orbicand
