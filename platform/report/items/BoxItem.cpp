// A rectangle, outlined and optionally filled.
#include "platform/report/ItemKinds.h"

namespace qv::report {

// The unit is built on the first call and lives until the program ends, so the reference can be
// kept.
const ItemKindUnit& BoxItemUnit() {
  static const ItemKindUnit unit{
      ItemKind::Box, "box", "Box", kPropColor | kPropFillColor | kPropPenWidth, QSize(400, 200), nullptr, nullptr, nullptr,
      [](const ReportItem& it, ItemRenderContext&, ItemLayout& out) {
        Primitive p;
        p.kind = Primitive::Rect;
        // QRect takes a size: x 100 with width 400 gives right() 499.
        p.rect = QRect(it.x, it.y, it.width, it.height);
        p.color = it.color;
        p.fill = it.fillColor;
        p.penWidth = it.penWidth;
        out.items.append(std::move(p));
      }};
  return unit;
}

}  // namespace qv::report
