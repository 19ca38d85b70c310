#pragma once
// The item kinds of a layout, each one unit (items/<Kind>Item.cpp) registered in one table: its
// name in the layout's JSON, the properties of ReportItem it uses (the JSON keys it writes and the
// rows the designer shows for it), and how the designer adds and shows it. A new kind is an
// ItemKind value, its unit file and one line of the table in ItemKinds.cpp.
#include <QSize>
#include <QString>
#include <QVector>

#include "platform/report/ReportLayout.h"

namespace qv::report {

// The properties of ReportItem beyond its kind, name, position, size and visibility.
enum ItemProperty : quint32 {
  kPropText = 1u << 0,        // "text": a template with {expr} parts
  kPropExpression = 1u << 1,  // "expression"
  kPropFile = 1u << 2,        // "file"
  kPropFormat = 1u << 3,      // "format"
  kPropFont = 1u << 4,        // "font", and bold, italic and underline in the designer
  kPropColor = 1u << 5,       // "color"
  kPropAlign = 1u << 6,       // "align"
  kPropWordWrap = 1u << 7,    // "wordWrap"
  kPropStretch = 1u << 8,     // "stretch"
  kPropBlankWhenZero = 1u << 9,  // "blankWhenZero"
  kPropBorder = 1u << 10,     // "border" (its pen width with it)
  kPropPenWidth = 1u << 11,   // "penWidth"
  kPropFillColor = 1u << 12,  // "fillColor"
  kPropScale = 1u << 13,      // "scale"
};
// What every kind that prints text has.
inline constexpr quint32 kTextualProps =
    kPropFormat | kPropFont | kPropColor | kPropAlign | kPropWordWrap | kPropBlankWhenZero | kPropBorder;

// What a new item of a kind starts from in the designer.
struct NewItemContext {
  QString firstField;  // the first field of the main pipeline, or empty
};

struct ItemKindUnit {
  ItemKind kind;
  const char* jsonName;   // the item's "kind" in the layout's JSON
  const char* caption;    // the designer's button for adding one
  quint32 properties;     // ItemProperty bits
  QSize newSize;          // the size of an item the designer adds (tenths of a millimetre)
  // Sets what a new item holds beyond its size (may be null).
  void (*initNew)(ReportItem& item, const NewItemContext& context);
  // The text the designer draws inside the item (empty: none).
  QString (*designText)(const ReportItem& item);

  bool uses(quint32 property) const { return (properties & property) != 0; }
};

// Every kind, in the order of the designer's buttons.
const QVector<const ItemKindUnit*>& ItemKindUnits();
const ItemKindUnit& ItemKindUnitOf(ItemKind kind);

// The units, one per file under items/.
const ItemKindUnit& TextItemUnit();
const ItemKindUnit& FieldItemUnit();
const ItemKindUnit& MemoItemUnit();
const ItemKindUnit& PictureItemUnit();
const ItemKindUnit& LineItemUnit();
const ItemKindUnit& BoxItemUnit();
const ItemKindUnit& PageNumberItemUnit();
const ItemKindUnit& PrintDateItemUnit();

}  // namespace qv::report
