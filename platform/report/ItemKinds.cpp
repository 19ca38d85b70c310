/*
 * Holds the table of item kinds and finds entries by kind or JSON name, scanning from the first.
 */
#include "platform/report/ItemKinds.h"

namespace qv::report {

const QVector<const ItemKindUnit*>& ItemKindUnits() {
  static const QVector<const ItemKindUnit*> units = {
      &TextItemUnit(), &FieldItemUnit(), &MemoItemUnit(),       &PictureItemUnit(),
      &LineItemUnit(), &BoxItemUnit(),   &PageNumberItemUnit(), &PrintDateItemUnit(),
  };
  return units;
}

const ItemKindUnit& ItemKindUnitOf(ItemKind kind) {
  for (const ItemKindUnit* u : ItemKindUnits())
    if (u->kind == kind) return *u;
  // A kind absent from the table is handled as text, so callers always get a unit.
  return TextItemUnit();
}

QString ItemKindName(ItemKind k) { return QString::fromLatin1(ItemKindUnitOf(k).jsonName); }

std::optional<ItemKind> ItemKindFromName(const QString& s) {
  for (const ItemKindUnit* u : ItemKindUnits())
    if (s.compare(QLatin1String(u->jsonName), Qt::CaseInsensitive) == 0) return u->kind;
  // An unknown name gets no such fallback.
  return std::nullopt;
}

}  // namespace qv::report
