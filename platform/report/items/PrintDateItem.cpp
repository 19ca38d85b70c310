// The date and time the report is printed, in the item's format ("dd/MM/yyyy HH:mm" prints
// both; without a format the date only).
#include "platform/report/Expression.h"
#include "platform/report/ItemKinds.h"

namespace qv::report {

const ItemKindUnit& PrintDateItemUnit() {
  static const ItemKindUnit unit{
      ItemKind::PrintDate, "printDate", "Date", kTextualProps, QSize(300, 50), nullptr,
      [](const ReportItem& it) { return it.format.isEmpty() ? QStringLiteral("dd/MM/yyyy") : it.format; },
      nullptr,
      [](const ReportItem& it, ItemRenderContext& c, ItemLayout& out) {
        Primitive p;
        p.kind = Primitive::Text;
        p.rect = QRect(it.x, it.y, it.width, it.height);
        p.font = quint16(c.font());
        p.color = it.color;
        p.align = it.align;
        p.text = FormatValue(c.printDate(), it.format.isEmpty() ? QStringLiteral("dd/MM/yyyy") : it.format);
        out.items.append(std::move(p));
      }};
  return unit;
}

}  // namespace qv::report
