// A rectangle, outlined and optionally filled.
#include "platform/report/ItemKinds.h"

namespace qv::report {

const ItemKindUnit& BoxItemUnit() {
  static const ItemKindUnit unit{ItemKind::Box,  "box",  "Box", kPropColor | kPropFillColor | kPropPenWidth,
                                 QSize(400, 200), nullptr, nullptr};
  return unit;
}

}  // namespace qv::report
