#pragma once
// The item kinds of a layout, each one unit (items/<Kind>Item.cpp) registered in one table: its
// name in the layout's JSON, the properties of ReportItem it uses (the JSON keys it writes and the
// rows the designer shows for it), what the renderer compiles for it and how it lays it out, and
// how the designer adds and shows it. A new kind is an ItemKind value, its unit file and one line
// of the table in ItemKinds.cpp.
#include <QDateTime>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "platform/report/RenderedReport.h"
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

// What the renderer compiles for an item: an expression, or a text template ({expr} parts).
struct ItemSources {
  QString expression;
  QString text;
  bool useText = false;
  QString error;  // the item cannot print (a field without a field name)
};

// What a kind's layout reads from the renderer while a band is laid out.
class ItemRenderContext {
 public:
  virtual ~ItemRenderContext() = default;
  // The item's text as printed now; *value gets the value behind it when one expression gives all
  // of it (a number stays a number in a spreadsheet).
  virtual QString text(QVariant* value) = 0;
  // The value of the item's expression (null without one).
  virtual QVariant value() = 0;
  // An image of the report (from a blob, an image or a file name value, else the file), or -1.
  virtual int image(const QVariant& v, const QString& file) = 0;
  virtual QSize imageSize(int image) const = 0;
  // Lines of text wrapped to a width, broken between words, and the font they print in (*font):
  // the item's own, or where a word is wider than the width, the same font smaller (by half
  // points, up to two points smaller and never under 7 pt, as fit) until every word stands whole
  // on a line; a word too wide even at the smallest breaks inside. A run of Chinese, Japanese or
  // Korean characters breaks between any two of them.
  virtual QStringList wrap(const QString& text, int width, int* font) = 0;
  virtual int lineHeight(int font) = 0;  // a font's line height
  virtual int font() const = 0;  // the item's font, an index into the report's fonts
  // The font a line of text prints in within a width: the item's own when it fits, else the same
  // font up to two points smaller, never under 7 pt; a text that is still too wide is cut short
  // with an ellipsis unless it is a figure (a figure is never shown cut); *cut says whether it was.
  virtual int fit(QString& text, int width, bool figure, bool* cut) = 0;
  // Lines of a text that does not fit its place even in the smallest font fit takes: wrapped in
  // that font or, where a word is still too wide, smaller (never under 7 pt), words kept whole
  // where they can be.
  virtual QStringList wrapSmaller(const QString& text, int width, int* font) = 0;
  // Whether the item's text is the layout's own (a heading or label), the same on every print.
  virtual bool constantText() const = 0;
  virtual QDateTime printDate() const = 0;
};

// Where a kind lays out its item: primitives relative to the band's top, and the band's height,
// which a stretching item may raise above the designed one.
struct ItemLayout {
  QVector<Primitive>& items;
  int& bandHeight;
  int designHeight;
  // Whether a text too long for its place may take more lines than its height holds, the band
  // growing with it, rather than be cut short (not in a page header or footer).
  bool mayGrow = true;
  // Set by a layout whose item took more room than its height (the band moves what lies under it).
  bool grew = false;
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
  // What the renderer compiles for an item (null: nothing).
  ItemSources (*sources)(const ReportItem& item);
  // Lays out an item of the kind with the current values.
  void (*layout)(const ReportItem& item, ItemRenderContext& context, ItemLayout& out);

  bool uses(quint32 property) const { return (properties & property) != 0; }
};

// Every kind, in the order of the designer's buttons.
const QVector<const ItemKindUnit*>& ItemKindUnits();
const ItemKindUnit& ItemKindUnitOf(ItemKind kind);

// The layout shared by the kinds that print text: a frame when asked, then the text on one line,
// or wrapped (always with wrapAlways, else with the item's word wrap) and cut at the item's
// height unless it grows (then the band grows with it). A text that does not fit its place even
// in a smaller font prints whole where the band may grow: a line too wide is wrapped in the
// smaller font, wrapped lines too many for the height print smaller and, still too many, make
// the band grow.
void LayOutText(const ReportItem& item, ItemRenderContext& context, ItemLayout& out, bool wrapAlways, bool grows);
// The expression of an item when it has one, else its text (or defaultText) as a template.
ItemSources ExpressionOrText(const ReportItem& item, const QString& defaultText = {});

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
