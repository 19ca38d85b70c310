// A straight line from the item's top-left corner to its bottom-right one.
#include <algorithm>

#include "platform/report/ItemKinds.h"

namespace qv::report {

const ItemKindUnit& LineItemUnit() {
  static const ItemKindUnit unit{
      ItemKind::Line, "line", "Line", kPropColor | kPropPenWidth, QSize(1000, 0), nullptr, nullptr, nullptr,
      [](const ReportItem& it, ItemRenderContext&, ItemLayout& out) {
        Primitive p;
        p.kind = Primitive::Line;
        p.rect = QRect(it.x, it.y, it.width, it.height);
        p.color = it.color;
        p.penWidth = std::max(1, it.penWidth);
        out.items.append(std::move(p));
      }};
  return unit;
}

}  // namespace qv::report
