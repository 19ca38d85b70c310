// A straight line from the item's top-left corner to its bottom-right one.
#include "platform/report/ItemKinds.h"

namespace qv::report {

const ItemKindUnit& LineItemUnit() {
  static const ItemKindUnit unit{ItemKind::Line, "line", "Line", kPropColor | kPropPenWidth, QSize(1000, 0), nullptr,
                                 nullptr};
  return unit;
}

}  // namespace qv::report
