// A long text, wrapped inside the item; with stretch the item and its band grow to fit it and
// continue on the next pages.
#include "platform/report/ItemKinds.h"

namespace qv::report {

const ItemKindUnit& MemoItemUnit() {
  static const ItemKindUnit unit{
      ItemKind::Memo, "memo", "Memo", kPropText | kPropExpression | kPropStretch | kTextualProps, QSize(400, 50),
      [](ReportItem& it, const NewItemContext& c) {
        it.expression = c.firstField.isEmpty() ? QStringLiteral("''") : c.firstField;
        it.stretch = true;
      },
      [](const ReportItem& it) { return "Memo: " + (it.expression.isEmpty() ? it.text : it.expression); },
      [](const ReportItem& it) { return ExpressionOrText(it); },
      [](const ReportItem& it, ItemRenderContext& c, ItemLayout& out) { LayOutText(it, c, out, true, it.stretch); }};
  return unit;
}

}  // namespace qv::report
