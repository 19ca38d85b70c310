// The date the report is printed, in the item's date format.
#include "platform/report/ItemKinds.h"

namespace qv::report {

const ItemKindUnit& PrintDateItemUnit() {
  static const ItemKindUnit unit{
      ItemKind::PrintDate, "printDate", "Date", kTextualProps, QSize(300, 50), nullptr,
      [](const ReportItem& it) { return it.format.isEmpty() ? QStringLiteral("dd/MM/yyyy") : it.format; }};
  return unit;
}

}  // namespace qv::report
