// The value of an expression (a field name is one), formatted.
#include "platform/report/ItemKinds.h"

namespace qv::report {

const ItemKindUnit& FieldItemUnit() {
  static const ItemKindUnit unit{
      ItemKind::Field, "field", "Field", kPropExpression | kTextualProps, QSize(400, 50),
      [](ReportItem& it, const NewItemContext& c) {
        // The quoted empty string keeps the expression non-blank, so a new item without a first
        // field passes the check for a missing one.
        it.expression = c.firstField.isEmpty() ? QStringLiteral("''") : c.firstField;
      },
      [](const ReportItem& it) { return "[" + it.expression + "]"; },
      [](const ReportItem& it) {
        ItemSources s = ExpressionOrText(it);
        // The error needs both a blank expression and an empty text; an expression of spaces
        // counts as blank.
        if (s.useText && s.text.isEmpty()) s.error = QStringLiteral("no field given");
        return s;
      },
      [](const ReportItem& it, ItemRenderContext& c, ItemLayout& out) { LayOutText(it, c, out, false, false); }};
  return unit;
}

}  // namespace qv::report
