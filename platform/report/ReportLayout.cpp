/*
 * Turns a report layout into JSON and back, and answers questions about its page and bands.
 * Loading goes from file to bytes to JSON object to layout, each step handing on to the next and
 * stopping at the first problem with a message. Saving runs the other way and leaves out many
 * values that equal their defaults, so the defaults in the structs are part of the file format.
 * Enum names come from tables indexed by enum value, which both directions share. The fit check
 * and the band sort work on the layout in memory and are not called while loading or saving.
 */
#include "platform/report/ReportLayout.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSize>
#include <algorithm>

#include "platform/report/Expression.h"
#include "platform/report/ItemKinds.h"

namespace qv::report {

namespace {

// Portrait size in tenths of a millimetre, so A4 at 210.0 x 297.0 mm is 2100 x 2970.
struct PaperEntry {
  const char* name;
  int w, h;
};
// The order here is the order PaperNames returns. Lookups ignore case, and a name not in the table
// takes the custom size.
constexpr PaperEntry kPapers[] = {
    {"A4", 2100, 2970},    {"A3", 2970, 4200},   {"A5", 1480, 2100},  {"Letter", 2159, 2794},
    {"Legal", 2159, 3556}, {"Folio", 2159, 3302}, {"B5", 1760, 2500},
};

constexpr int kMaxLength = 20000;  // two metres: anything larger is a corrupt file

// Indexed by BandKind, so the order must follow the enum exactly. The words are stored in layout
// files: renaming one makes existing files with that band type unreadable.
const char* const kBandKinds[] = {"title",     "pageHeader", "groupHeader", "detail",  "subHeader",
                                  "subDetail", "subFooter",  "groupFooter", "summary", "pageFooter"};
// Indexed by HAlign, and kScales below by PictureScale, under the same rule: a reordered enum
// would silently change the meaning of saved items.
const char* const kAligns[] = {"left", "center", "right"};
const char* const kScales[] = {"stretch", "keepAspect", "none"};

QJsonObject fontToJson(const FontSpec& f) {
  QJsonObject o;
  o["family"] = f.family;
  o["size"] = f.size;
  // Styles are written only when set, because fontFromJson reads a missing style as false.
  if (f.bold) o["bold"] = true;
  if (f.italic) o["italic"] = true;
  if (f.underline) o["underline"] = true;
  return o;
}

// The base supplies only a missing family or size. Styles ignore it: a missing "bold" reads as
// false even when base is bold.
FontSpec fontFromJson(const QJsonObject& o, const FontSpec& base) {
  FontSpec f = base;
  f.family = o.value("family").toString(base.family);
  // An odd size is pulled into range instead of failing the load: 0 becomes 1 and 500 becomes 200.
  f.size = std::clamp(o.value("size").toDouble(base.size), 1.0, 200.0);
  f.bold = o.value("bold").toBool(false);
  f.italic = o.value("italic").toBool(false);
  f.underline = o.value("underline").toBool(false);
  return f;
}

// Reads a length, failing on a value outside [min, kMaxLength].
bool readLength(const QJsonObject& o, const char* key, int& out, QString* err, int min = 0) {
  // A missing key is no error and leaves out untouched, so the caller's struct default stands.
  if (!o.contains(key)) return true;
  const QJsonValue v = o.value(key);
  // Numbers in quotes are refused, not converted: "100" as a string fails the load.
  if (!v.isDouble()) {
    if (err) *err = QStringLiteral("\"%1\" must be a number").arg(key);
    return false;
  }
  const double d = v.toDouble();
  // The test runs on the double, before the cast, because converting a double too large for int is
  // undefined behaviour. It also sees the fraction: 99.9 fails a minimum of 100.
  if (d < min || d > kMaxLength) {
    if (err) *err = QStringLiteral("\"%1\" is out of range: %2").arg(key).arg(d);
    return false;
  }
  // The fraction is cut off, not rounded: 12.7 becomes 12.
  out = static_cast<int>(d);
  return true;
}

// The index of the matching name becomes the enum value, which holds only while the table follows
// the enum's order. Case is ignored: "KEEPASPECT" matches index 1 of kScales and gives
// PictureScale::KeepAspect.
template <typename Enum, size_t N>
std::optional<Enum> enumFromName(const char* const (&names)[N], const QString& s) {
  for (size_t i = 0; i < N; ++i)
    if (s.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0) return static_cast<Enum>(i);
  return std::nullopt;
}

QJsonArray stringArray(const QStringList& l) {
  QJsonArray a;
  for (const auto& s : l) a.append(s);
  return a;
}

// A value that is not an array gives an empty list. An element that is not a string becomes an
// empty string and is not skipped, so the list keeps the array's length, which fromJson compares
// between master and detail fields.
QStringList stringList(const QJsonValue& v) {
  QStringList l;
  for (const auto& x : v.toArray()) l << x.toString();
  return l;
}

// Compares against a default-constructed item and leaves out most values that equal it. Position
// and size are written even at their defaults, so a change of those defaults does not move items
// already saved.
QJsonObject itemToJson(const ReportItem& it) {
  const ReportItem def;
  QJsonObject o;
  o["kind"] = ItemKindName(it.kind);
  if (!it.name.isEmpty()) o["name"] = it.name;
  o["x"] = it.x;
  o["y"] = it.y;
  o["width"] = it.width;
  o["height"] = it.height;
  if (!it.text.isEmpty()) o["text"] = it.text;
  if (!it.expression.isEmpty()) o["expression"] = it.expression;
  if (!it.file.isEmpty()) o["file"] = it.file;
  if (!it.format.isEmpty()) o["format"] = it.format;
  if (!it.visibleIf.isEmpty()) o["visibleIf"] = it.visibleIf;
  if (it.font) o["font"] = fontToJson(*it.font);
  if (it.color != def.color) o["color"] = it.color.name();
  if (it.align != def.align) o["align"] = kAligns[int(it.align)];
  if (it.wordWrap) o["wordWrap"] = true;
  if (it.stretch) o["stretch"] = true;
  if (it.blankWhenZero) o["blankWhenZero"] = true;
  if (it.border) o["border"] = true;
  const ItemKindUnit& unit = ItemKindUnitOf(it.kind);
  // The pen width matters for kinds that draw with it and for a frame around any item. On other
  // items a changed width is dropped and reads back as the default.
  const bool drawn = unit.uses(kPropPenWidth) || it.border;
  if (drawn && it.penWidth != def.penWidth) o["penWidth"] = it.penWidth;
  // HexArgb keeps the alpha of the fill, which the plain name() used for the text colour does not
  // write. An invalid colour means no fill and is left out.
  if (it.fillColor.isValid()) o["fillColor"] = it.fillColor.name(QColor::HexArgb);
  if (unit.uses(kPropScale) && it.scale != def.scale) o["scale"] = kScales[int(it.scale)];
  // Step and span have no meaning without a parameter to repeat over, so they are saved only
  // together with it.
  if (!it.repeatOver.isEmpty()) {
    QJsonObject r;
    r["over"] = it.repeatOver;
    r["step"] = it.repeatStep;
    if (it.repeatSpan > 0) r["span"] = it.repeatSpan;
    o["repeat"] = r;
  }
  return o;
}

// An unknown kind or a bad length fails the item, and with it the whole layout. Unknown
// alignments, scales and colours fall back to a default instead, since the item can still be
// printed.
std::optional<ReportItem> itemFromJson(const QJsonObject& o, QString* err) {
  ReportItem it;
  const auto kind = ItemKindFromName(o.value("kind").toString());
  if (!kind) {
    if (err) *err = QStringLiteral("unknown item kind \"%1\"").arg(o.value("kind").toString());
    return std::nullopt;
  }
  it.kind = *kind;
  it.name = o.value("name").toString();
  if (!readLength(o, "x", it.x, err) || !readLength(o, "y", it.y, err) ||
      !readLength(o, "width", it.width, err) || !readLength(o, "height", it.height, err) ||
      !readLength(o, "penWidth", it.penWidth, err))
    return std::nullopt;
  it.text = o.value("text").toString();
  it.expression = o.value("expression").toString();
  it.file = o.value("file").toString();
  it.format = o.value("format").toString();
  it.visibleIf = o.value("visibleIf").toString();
  // Missing parts of an item's font come from the built-in FontSpec, not from the layout's font:
  // {"size": 12} gives DejaVu Sans at 12 points whatever family the layout uses.
  if (o.contains("font")) it.font = fontFromJson(o.value("font").toObject(), FontSpec{});
  if (o.contains("color")) it.color = QColor(o.value("color").toString());
  // Catches a colour name that QColor could not parse, so the text colour is valid from here on.
  if (!it.color.isValid()) it.color = Qt::black;
  if (o.contains("align")) it.align = enumFromName<HAlign>(kAligns, o.value("align").toString()).value_or(HAlign::Left);
  it.wordWrap = o.value("wordWrap").toBool(false);
  it.stretch = o.value("stretch").toBool(false);
  it.blankWhenZero = o.value("blankWhenZero").toBool(false);
  it.border = o.value("border").toBool(false);
  // No fallback is needed here: a name that cannot be parsed leaves the colour invalid, which
  // means no fill.
  if (o.contains("fillColor")) it.fillColor = QColor(o.value("fillColor").toString());
  if (o.contains("scale"))
    it.scale = enumFromName<PictureScale>(kScales, o.value("scale").toString()).value_or(PictureScale::KeepAspect);
  if (o.contains("repeat")) {
    const QJsonObject r = o.value("repeat").toObject();
    // Trimmed so that a name of blanks counts as empty, which is how the rest of the code
    // recognises an item without repetition.
    it.repeatOver = r.value("over").toString().trimmed();
    if (!readLength(r, "step", it.repeatStep, err) || !readLength(r, "span", it.repeatSpan, err)) return std::nullopt;
  }
  return it;
}

}  // namespace

QStringList PaperNames() {
  QStringList l;
  for (const auto& p : kPapers) l << QString::fromLatin1(p.name);
  // Custom is not in kPapers, so paperSize finds no match for it and returns the custom width and
  // height.
  l << QStringLiteral("Custom");
  return l;
}

QSize PageSetup::paperSize() const {
  for (const auto& p : kPapers)
    if (paper.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0) return {p.w, p.h};
  return {customWidth, customHeight};
}

// Landscape swaps the two sides, for custom sizes too: A4 gives a width of 2970 and, from
// pageHeight, a height of 2100.
int PageSetup::pageWidth() const {
  const QSize s = paperSize();
  return orientation == Orientation::Portrait ? s.width() : s.height();
}

int PageSetup::pageHeight() const {
  const QSize s = paperSize();
  return orientation == Orientation::Portrait ? s.height() : s.width();
}

// Indexes the table without a bounds check, so a new BandKind needs its entry in kBandKinds at the
// same position.
QString BandKindName(BandKind k) { return QString::fromLatin1(kBandKinds[int(k)]); }
std::optional<BandKind> BandKindFromName(const QString& s) { return enumFromName<BandKind>(kBandKinds, s); }

// Captions are for messages to the user and are separate from the names in the file, so they can
// be reworded without touching saved layouts. This table too must follow the order of BandKind.
QString BandCaption(const Band& b) {
  static const char* const captions[] = {"title",          "page header",        "group header",
                                         "detail",         "sub-report header",  "sub-report detail",
                                         "sub-report footer", "group footer",    "summary",
                                         "page footer"};
  QString c = QString::fromLatin1(captions[int(b.kind)]);
  if (!b.group.isEmpty()) c += QStringLiteral(" of ") + b.group;
  if (!b.subReport.isEmpty()) c += QStringLiteral(" of ") + b.subReport;
  return c;
}

namespace {
// Formats a length for messages: 64 gives "6.4 mm".
QString Mm(int tenths) { return QString::number(tenths / 10.0, 'f', 1) + QStringLiteral(" mm"); }
}  // namespace

QStringList ReportLayout::fitProblems() const {
  QStringList out;
  // The area inside the margins. A layout from NewLayout has 2100 - 64 - 64 = 1972 by 2970 - 64 -
  // 64 = 2842.
  const int width = page.pageWidth() - page.marginLeft - page.marginRight;
  const int height = page.pageHeight() - page.marginTop - page.marginBottom;
  if (width <= 0 || height <= 0) {
    out << QStringLiteral("The margins leave no room on the page (%1 x %2 with margins %3, %4, %5, %6).")
               .arg(Mm(page.pageWidth()), Mm(page.pageHeight()), Mm(page.marginLeft), Mm(page.marginTop),
                    Mm(page.marginRight), Mm(page.marginBottom));
    // Without a printable area every band and item would fail the tests below, so the margins are
    // reported alone.
    return out;
  }
  int frame = 0;  // page header and footer print on every page
  for (const Band& b : bands) {
    // A band exactly as high as the printable area still fits.
    if (b.height > height)
      out << QStringLiteral("The %1 band is %2 high, more than the page's printable height of %3.")
                 .arg(BandCaption(b), Mm(b.height), Mm(height));
    if (b.kind == BandKind::PageHeader || b.kind == BandKind::PageFooter) frame += b.height;
    for (const ReportItem& it : b.items) {
      const QString name = it.name.isEmpty() ? ItemKindName(it.kind) : it.name;
      // Only the starting point is tested; an item that starts inside and runs past the edge is
      // not reported. Files cannot hold a negative position, because readLength refuses it, but a
      // layout changed in memory can.
      if (it.x < 0 || it.x >= width)
        out << QStringLiteral("Item \"%1\" of the %2 band starts at X = %3 (%4), outside the page's printable width "
                              "of %5.")
                   .arg(name, BandCaption(b)).arg(it.x).arg(Mm(it.x), Mm(width));
      // Y is relative to the band but is measured against the page's printable height, not the
      // band's, so an item may start below its own band without being reported.
      if (it.y < 0 || it.y >= height)
        out << QStringLiteral("Item \"%1\" of the %2 band starts at Y = %3 (%4), outside the page's printable height "
                              "of %5.")
                   .arg(name, BandCaption(b)).arg(it.y).arg(Mm(it.y), Mm(height));
    }
  }
  // Checked only when nothing else was found, as a single oversized band would often cause this
  // one too. Equality counts as a problem because it leaves nothing for rows: with 2842 printable,
  // a header of 1500 and a footer of 1342 are reported.
  if (out.isEmpty() && frame >= height)
    out << QStringLiteral("The page header and page footer bands together are %1 high and leave no room for rows on "
                          "a page %2 high.")
               .arg(Mm(frame), Mm(height));
  return out;
}

// The margins here differ from the default of 100 in PageSetup, which applies to a file without
// margins. The bands are appended in printing order, so no sort is needed.
ReportLayout ReportLayout::NewLayout(const QString& name) {
  ReportLayout l;
  l.name = name;
  l.page.paper = QStringLiteral("A4");
  l.page.marginLeft = l.page.marginTop = l.page.marginRight = l.page.marginBottom = 64;
  for (BandKind k : {BandKind::PageHeader, BandKind::Detail, BandKind::PageFooter}) {
    Band b;
    b.kind = k;
    b.height = k == BandKind::Detail ? 60 : 100;
    l.bands.append(b);
  }
  return l;
}

// Returns the first match in the order of the vector. An empty owner accepts any band of the kind.
// The pointer refers into bands and must not be kept across an append, removal or sort.
const Band* ReportLayout::findBand(BandKind kind, const QString& owner) const {
  for (const auto& b : bands) {
    if (b.kind != kind) continue;
    const QString& o = (kind == BandKind::GroupHeader || kind == BandKind::GroupFooter) ? b.group : b.subReport;
    if (owner.isEmpty() || o.compare(owner, Qt::CaseInsensitive) == 0) return &b;
  }
  return nullptr;
}

Band* ReportLayout::findBand(BandKind kind, const QString& owner) {
  return const_cast<Band*>(std::as_const(*this).findBand(kind, owner));
}

// Names match without regard to case. fromJson uses this both to refuse duplicates and to check
// the group of a band, so "Class" and "CLASS" are one group throughout.
const GroupDef* ReportLayout::findGroup(const QString& n) const {
  for (const auto& g : groups)
    if (g.name.compare(n, Qt::CaseInsensitive) == 0) return &g;
  return nullptr;
}

const SubReportDef* ReportLayout::findSubReport(const QString& n) const {
  for (const auto& s : subReports)
    if (s.name.compare(n, Qt::CaseInsensitive) == 0) return &s;
  return nullptr;
}

void ReportLayout::sortBands() {
  // Gives each band one number to sort by: the kind times 100000, plus the place of its group or
  // sub-report. An owner that is not found counts as the first one.
  auto rank = [this](const Band& b) {
    int owner = 0;
    if (b.kind == BandKind::GroupHeader || b.kind == BandKind::GroupFooter) {
      for (int i = 0; i < groups.size(); ++i)
        if (groups[i].name.compare(b.group, Qt::CaseInsensitive) == 0) owner = i;
      // Counting down from 1000 reverses the footers so inner groups close first: with two groups
      // the headers rank 200000 and 200001, the footers 701000 for the outer and 700999 for the
      // inner.
      if (b.kind == BandKind::GroupFooter) owner = 1000 - owner;
    } else if (b.kind == BandKind::SubHeader || b.kind == BandKind::SubDetail || b.kind == BandKind::SubFooter) {
      for (int i = 0; i < subReports.size(); ++i)
        if (subReports[i].name.compare(b.subReport, Qt::CaseInsensitive) == 0) owner = i;
      // The three sub-report kinds share one base, so each sub-report's header, detail and footer
      // stay together instead of all headers coming first. The first sub-report ranks 400004,
      // 400005 and 400006, the second 400014, 400015 and 400016.
      return int(BandKind::SubHeader) * 100000 + owner * 10 + int(b.kind);
    }
    return int(b.kind) * 100000 + owner;
  };
  // The sort must be stable: several bands of one kind and owner, such as two detail bands, have
  // equal ranks and keep their order relative to each other.
  std::stable_sort(bands.begin(), bands.end(), [&](const Band& a, const Band& b) { return rank(a) < rank(b); });
}

QJsonObject ReportLayout::toJson() const {
  const PageSetup defPage;
  QJsonObject o;
  // Format and version are what fromJson tests first; without either, the file is refused.
  o["format"] = QStringLiteral("quorvel-report");
  o["version"] = kLayoutFormatVersion;
  o["units"] = QStringLiteral("0.1mm");
  if (!name.isEmpty()) o["name"] = name;
  if (!description.isEmpty()) o["description"] = description;
  QJsonObject p;
  p["paper"] = page.paper;
  if (page.orientation == Orientation::Landscape) p["orientation"] = QStringLiteral("landscape");
  if (page.paper.compare("Custom", Qt::CaseInsensitive) == 0) {
    p["width"] = page.customWidth;
    p["height"] = page.customHeight;
  }
  // Stored by position as left, top, right, bottom. fromJson reads them in the same order, so both
  // must change together.
  p["margins"] = QJsonArray{page.marginLeft, page.marginTop, page.marginRight, page.marginBottom};
  o["page"] = p;
  // Left out when it equals the built-in font, which is also what fromJson leaves in place when
  // the key is missing.
  if (!(font == FontSpec{})) o["font"] = fontToJson(font);
  if (!pipeline.isEmpty()) o["pipeline"] = pipeline;
  if (rowLimit > 0) o["rowLimit"] = rowLimit;
  if (printWhenEmpty) o["printWhenEmpty"] = true;
  if (printDialog) o["printDialog"] = true;
  if (!variables.isEmpty()) {
    QJsonArray a;
    for (const auto& v : variables) a.append(QJsonObject{{"name", v.name}, {"expression", v.expression}});
    o["variables"] = a;
  }
  if (!groups.isEmpty()) {
    QJsonArray a;
    for (const auto& g : groups) {
      QJsonObject go{{"name", g.name}, {"expression", g.expression}};
      if (g.newPage) go["newPage"] = true;
      if (g.keepTogether) go["keepTogether"] = true;
      if (g.reprintHeader) go["reprintHeader"] = true;
      a.append(go);
    }
    o["groups"] = a;
  }
  if (!subReports.isEmpty()) {
    QJsonArray a;
    for (const auto& s : subReports) {
      QJsonObject so{{"name", s.name}, {"pipeline", s.pipeline}};
      if (!s.masterFields.isEmpty()) so["masterFields"] = stringArray(s.masterFields);
      if (!s.detailFields.isEmpty()) so["detailFields"] = stringArray(s.detailFields);
      if (s.reopen) so["reopen"] = true;
      if (s.printWhenEmpty) so["printWhenEmpty"] = true;
      if (s.rowLimit > 0) so["rowLimit"] = s.rowLimit;
      if (s.reprintHeader) so["reprintHeader"] = true;
      a.append(so);
    }
    o["subReports"] = a;
  }
  QJsonArray ba;
  for (const auto& b : bands) {
    QJsonObject bo;
    bo["type"] = BandKindName(b.kind);
    if (!b.group.isEmpty()) bo["group"] = b.group;
    if (!b.subReport.isEmpty()) bo["subReport"] = b.subReport;
    bo["height"] = b.height;
    if (!b.visibleIf.isEmpty()) bo["visibleIf"] = b.visibleIf;
    if (b.newPageBefore) bo["newPageBefore"] = true;
    if (b.newPageAfter) bo["newPageAfter"] = true;
    QJsonArray ia;
    for (const auto& it : b.items) ia.append(itemToJson(it));
    if (!ia.isEmpty()) bo["items"] = ia;
    ba.append(bo);
  }
  o["bands"] = ba;
  return o;
}

QByteArray ReportLayout::toJsonBytes() const { return QJsonDocument(toJson()).toJson(QJsonDocument::Indented); }

namespace {

// The first expression of a layout that nests deeper than the engine allows, as a message.
QString expressionLimitError(const ReportLayout& l) {
  for (const auto& v : l.variables)
    if (QString e = Expression::limitError(v.expression); !e.isEmpty())
      return QStringLiteral("variable %1: %2").arg(v.name, e);
  for (const auto& g : l.groups)
    if (QString e = Expression::limitError(g.expression); !e.isEmpty())
      return QStringLiteral("group %1: %2").arg(g.name, e);
  for (const auto& b : l.bands) {
    // Names the band by its word in the file plus its owner, for example "groupHeader Class".
    const QString where = BandKindName(b.kind) + (b.group.isEmpty() ? QString() : " " + b.group) +
                          (b.subReport.isEmpty() ? QString() : " " + b.subReport);
    if (QString e = Expression::limitError(b.visibleIf); !e.isEmpty())
      return QStringLiteral("band %1, visibility: %2").arg(where, e);
    for (const auto& it : b.items) {
      // The item's expressions are tried in turn and the first message wins. The text goes through
      // the template check because its expressions sit inside braces among literal text.
      QString e = Expression::limitError(it.expression);
      if (e.isEmpty()) e = Expression::limitError(it.visibleIf);
      if (e.isEmpty()) e = Expression::templateLimitError(it.text);
      if (!e.isEmpty())
        return QStringLiteral("band %1, item %2: %3").arg(where, it.name.isEmpty() ? ItemKindName(it.kind) : it.name, e);
    }
  }
  return {};
}

}  // namespace

// The order of reading matters: the page comes before the margin test, and groups and sub-reports
// before the bands that refer to them. On failure the half-built layout is discarded and the
// caller gets only the message.
std::optional<ReportLayout> ReportLayout::fromJson(const QJsonObject& o, QString* err) {
  auto fail = [err](const QString& m) {
    if (err) *err = m;
    return std::nullopt;
  };
  if (o.value("format").toString() != QLatin1String("quorvel-report"))
    return fail(QStringLiteral("not a report layout"));
  // A missing or non-numeric version reads as 0 and is refused by the next test.
  const int version = o.value("version").toInt(0);
  if (version < 1 || version > kLayoutFormatVersion)
    return fail(QStringLiteral("unsupported layout version %1").arg(version));
  ReportLayout l;
  l.name = o.value("name").toString();
  l.description = o.value("description").toString();
  // A missing page gives an empty object, and the defaults then apply: A4, portrait, margins of
  // 100.
  const QJsonObject p = o.value("page").toObject();
  l.page.paper = p.value("paper").toString(QStringLiteral("A4"));
  l.page.orientation = p.value("orientation").toString().compare("landscape", Qt::CaseInsensitive) == 0
                           ? Orientation::Landscape : Orientation::Portrait;
  // A custom side must be at least 100, which is 10 mm. The test applies to any width or height
  // present, even when the paper is a named one.
  if (!readLength(p, "width", l.page.customWidth, err, 100) || !readLength(p, "height", l.page.customHeight, err, 100))
    return std::nullopt;
  if (p.contains("margins")) {
    const QJsonArray m = p.value("margins").toArray();
    if (m.size() != 4) return fail(QStringLiteral("\"margins\" needs four numbers"));
    int* dst[] = {&l.page.marginLeft, &l.page.marginTop, &l.page.marginRight, &l.page.marginBottom};
    for (int i = 0; i < 4; ++i) {
      // The fallback of -1 makes an entry that is not a number fail the range test below.
      const double d = m[i].toDouble(-1);
      if (d < 0 || d > kMaxLength) return fail(QStringLiteral("bad margin"));
      *dst[i] = int(d);
    }
  }
  // Needs paper, orientation and margins all read. Top 800 and bottom 700 fit a portrait A5, 2100
  // high, but are refused in landscape, where the height is 1480.
  if (l.page.marginLeft + l.page.marginRight >= l.page.pageWidth() ||
      l.page.marginTop + l.page.marginBottom >= l.page.pageHeight())
    return fail(QStringLiteral("the margins leave no room on the page"));
  if (o.contains("font")) l.font = fontFromJson(o.value("font").toObject(), FontSpec{});
  l.pipeline = o.value("pipeline").toString();
  // A negative limit becomes 0, which means all rows.
  l.rowLimit = std::max(0, o.value("rowLimit").toInt(0));
  l.printWhenEmpty = o.value("printWhenEmpty").toBool(false);
  l.printDialog = o.value("printDialog").toBool(false);
  // Counted before any entry is read, so an oversized list is refused without building it.
  if (const qsizetype n = o.value("variables").toArray().size(); n > kMaxLayoutVariables)
    return fail(QStringLiteral("the layout has %1 variables; a print takes at most %2").arg(n).arg(kMaxLayoutVariables));
  for (const auto& v : o.value("variables").toArray()) {
    const QJsonObject vo = v.toObject();
    l.variables.append({vo.value("name").toString(), vo.value("expression").toString()});
    if (l.variables.last().name.isEmpty()) return fail(QStringLiteral("a variable has no name"));
  }
  for (const auto& v : o.value("groups").toArray()) {
    const QJsonObject go = v.toObject();
    GroupDef g;
    g.name = go.value("name").toString();
    g.expression = go.value("expression").toString();
    g.newPage = go.value("newPage").toBool(false);
    g.keepTogether = go.value("keepTogether").toBool(false);
    g.reprintHeader = go.value("reprintHeader").toBool(false);
    if (g.name.isEmpty() || g.expression.isEmpty()) return fail(QStringLiteral("a group needs a name and an expression"));
    // Must come before the append, or the group would find itself and every group would look like
    // a duplicate.
    if (l.findGroup(g.name)) return fail(QStringLiteral("group \"%1\" is defined twice").arg(g.name));
    l.groups.append(g);
  }
  for (const auto& v : o.value("subReports").toArray()) {
    const QJsonObject so = v.toObject();
    SubReportDef s;
    s.name = so.value("name").toString();
    s.pipeline = so.value("pipeline").toString();
    s.masterFields = stringList(so.value("masterFields"));
    s.detailFields = stringList(so.value("detailFields"));
    s.reopen = so.value("reopen").toBool(false);
    s.printWhenEmpty = so.value("printWhenEmpty").toBool(false);
    s.rowLimit = std::max(0, so.value("rowLimit").toInt(0));
    s.reprintHeader = so.value("reprintHeader").toBool(false);
    if (s.name.isEmpty() || s.pipeline.isEmpty()) return fail(QStringLiteral("a sub-report needs a name and a pipeline"));
    // The two lists pair up by position, so they need equal lengths. Both may be empty.
    if (s.masterFields.size() != s.detailFields.size())
      return fail(QStringLiteral("sub-report \"%1\": master and detail fields differ in number").arg(s.name));
    l.subReports.append(s);
  }
  qsizetype items = 0;
  for (const auto& v : o.value("bands").toArray()) {
    const QJsonObject bo = v.toObject();
    // A running total over all bands, tested before this band's items are built. With 3000 items
    // in the first band and 2500 in the second, the load stops at the second, as 5500 is over
    // 5000.
    items += bo.value("items").toArray().size();
    if (items > kMaxLayoutItems)
      return fail(QStringLiteral("the layout has more than %1 items, more than a print takes").arg(kMaxLayoutItems));
    Band b;
    const auto kind = BandKindFromName(bo.value("type").toString());
    if (!kind) return fail(QStringLiteral("unknown band type \"%1\"").arg(bo.value("type").toString()));
    b.kind = *kind;
    b.group = bo.value("group").toString();
    b.subReport = bo.value("subReport").toString();
    // Groups without a name were refused above, so a group band that leaves out its group fails
    // here too.
    if ((b.kind == BandKind::GroupHeader || b.kind == BandKind::GroupFooter) && !l.findGroup(b.group))
      return fail(QStringLiteral("band of unknown group \"%1\"").arg(b.group));
    if ((b.kind == BandKind::SubHeader || b.kind == BandKind::SubDetail || b.kind == BandKind::SubFooter) &&
        !l.findSubReport(b.subReport))
      return fail(QStringLiteral("band of unknown sub-report \"%1\"").arg(b.subReport));
    if (!readLength(bo, "height", b.height, err)) return std::nullopt;
    b.visibleIf = bo.value("visibleIf").toString();
    b.newPageBefore = bo.value("newPageBefore").toBool(false);
    b.newPageAfter = bo.value("newPageAfter").toBool(false);
    for (const auto& iv : bo.value("items").toArray()) {
      auto it = itemFromJson(iv.toObject(), err);
      // itemFromJson has already set the message, so it is not overwritten here.
      if (!it) return std::nullopt;
      b.items.append(*it);
    }
    l.bands.append(b);
  }
  // Runs last because it walks the finished variables, groups and bands.
  if (const QString e = expressionLimitError(l); !e.isEmpty()) return fail(e);
  return l;
}

std::optional<ReportLayout> ReportLayout::fromJsonBytes(const QByteArray& data, QString* err) {
  // Tested before parsing, so an oversized text costs no parse. A text of exactly the limit is
  // accepted.
  if (data.size() > kMaxLayoutBytes) {
    if (err) *err = QStringLiteral("the layout is %1 bytes long; a print takes at most %2").arg(data.size()).arg(kMaxLayoutBytes);
    return std::nullopt;
  }
  QJsonParseError pe;
  const QJsonDocument d = QJsonDocument::fromJson(data, &pe);
  if (pe.error != QJsonParseError::NoError || !d.isObject()) {
    if (err) *err = QStringLiteral("the layout is not valid JSON: %1").arg(pe.errorString());
    return std::nullopt;
  }
  return fromJson(d.object(), err);
}

bool ReportLayout::saveToFile(const QString& path, QString* err) const {
  QSaveFile f(path);
  // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed save
  // leaves the earlier file as it was. The chain stops at the first failure, which keeps commit
  // from running after a failed write.
  if (!f.open(QIODevice::WriteOnly) || f.write(toJsonBytes()) < 0 || !f.commit()) {
    if (err) *err = f.errorString();
    return false;
  }
  return true;
}

// Only a failed open is reported from the file itself; problems with size, syntax or content come
// from fromJsonBytes through the same err.
std::optional<ReportLayout> ReportLayout::loadFromFile(const QString& path, QString* err) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    if (err) *err = f.errorString();
    return std::nullopt;
  }
  return fromJsonBytes(f.readAll(), err);
}

}  // namespace qv::report
