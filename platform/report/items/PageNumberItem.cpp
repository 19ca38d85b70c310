// The page number, as a template ("Page {Page} of {Pages}").
#include "platform/report/ItemKinds.h"

namespace qv::report {

// The template is repeated for the new item, its caption and its sources, so an item whose text
// was cleared still prints "Page {Page} of {Pages}". A change to the wording has to be made in all
// three.
const ItemKindUnit& PageNumberItemUnit() {
  static const ItemKindUnit unit{
      ItemKind::PageNumber, "pageNumber", "Page No.", kPropText | kTextualProps, QSize(500, 50),
      [](ReportItem& it, const NewItemContext&) { it.text = QStringLiteral("Page {Page} of {Pages}"); },
      [](const ReportItem& it) { return it.text.isEmpty() ? QStringLiteral("Page {Page} of {Pages}") : it.text; },
      [](const ReportItem& it) { return ExpressionOrText(it, QStringLiteral("Page {Page} of {Pages}")); },
      [](const ReportItem& it, ItemRenderContext& c, ItemLayout& out) { LayOutText(it, c, out, false, false); }};
  return unit;
}

}  // namespace qv::report
