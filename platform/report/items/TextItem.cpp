// A fixed text, or a template with {expr} parts.
#include "platform/report/ItemKinds.h"

namespace qv::report {

// The sources are built here and not by ExpressionOrText: useText is set whatever the item holds,
// so its expression is ignored, and an empty text gets no default and no error.
const ItemKindUnit& TextItemUnit() {
  static const ItemKindUnit unit{
      ItemKind::Text, "text", "Text", kPropText | kTextualProps, QSize(400, 50),
      [](ReportItem& it, const NewItemContext&) { it.text = QStringLiteral("Text"); },
      [](const ReportItem& it) { return it.text; },
      [](const ReportItem& it) { return ItemSources{{}, it.text, true, {}}; },
      [](const ReportItem& it, ItemRenderContext& c, ItemLayout& out) { LayOutText(it, c, out, false, false); }};
  return unit;
}

}  // namespace qv::report
