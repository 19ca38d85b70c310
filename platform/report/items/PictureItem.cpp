// An image from an expression (a blob field, an image, a file name) or a file.
#include "platform/report/ItemKinds.h"

namespace qv::report {

const ItemKindUnit& PictureItemUnit() {
  static const ItemKindUnit unit{
      ItemKind::Picture, "picture", "Picture", kPropExpression | kPropFile | kPropScale | kPropColor, QSize(300, 300),
      nullptr, [](const ReportItem& it) { return "Picture: " + (it.expression.isEmpty() ? it.file : it.expression); }};
  return unit;
}

}  // namespace qv::report
