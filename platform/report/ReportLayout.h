#pragma once
// The layout of a report: page setup, bands, items, groups, sub-reports and variables, and its
// JSON file format. Every length is in tenths of a millimetre. A layout names the pipelines it
// reads; it never holds data, connection strings or credentials.
#include <QColor>
#include <QSize>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace qv::report {

// Version of the JSON format written by ReportLayout::toJson.
inline constexpr int kLayoutFormatVersion = 1;
// The largest layout a print takes: its items (in all bands together), its variables, and its JSON
// text. A layout beyond them is refused when it is read (from a file or the store), so that no layout
// can keep a workstation printing for ever.
inline constexpr int kMaxLayoutItems = 5000;
inline constexpr int kMaxLayoutVariables = 1000;
inline constexpr qsizetype kMaxLayoutBytes = 1024 * 1024;

enum class Orientation { Portrait, Landscape };

struct PageSetup {
  QString paper = QStringLiteral("A4");  // A4, A3, A5, Letter, Legal, Folio or Custom
  Orientation orientation = Orientation::Portrait;
  int customWidth = 2100;   // used when paper is Custom (portrait width)
  int customHeight = 2970;  // used when paper is Custom (portrait height)
  int marginLeft = 100, marginTop = 100, marginRight = 100, marginBottom = 100;

  // Portrait size of the named paper (the custom size for Custom or an unknown name).
  QSize paperSize() const;
  // The size of the page as printed, orientation applied.
  int pageWidth() const;
  int pageHeight() const;
  bool operator==(const PageSetup&) const = default;
};

// Paper names offered by the designer and known to PageSetup::paperSize.
QStringList PaperNames();

struct FontSpec {
  QString family = QStringLiteral("DejaVu Sans");
  double size = 9;  // points
  bool bold = false, italic = false, underline = false;
  bool operator==(const FontSpec&) const = default;
};

enum class ItemKind { Text, Field, Memo, Picture, Line, Box, PageNumber, PrintDate };
enum class HAlign { Left, Center, Right };
enum class PictureScale { Stretch, KeepAspect, None };

QString ItemKindName(ItemKind k);
std::optional<ItemKind> ItemKindFromName(const QString& s);

struct ReportItem {
  ItemKind kind = ItemKind::Text;
  QString name;
  int x = 0, y = 0, width = 300, height = 50;  // relative to the band's top-left
  // Text, PageNumber, Memo without expression: a template whose {expr} parts are evaluated
  // ("{{" and "}}" give literal braces).
  QString text;
  // Field, Memo, Picture: the expression giving the value (a field name is an expression).
  QString expression;
  QString file;        // Picture: a file to show when expression is empty
  QString format;      // numbers "#,##0.00", "0.0"; dates "dd/MM/yyyy"
  QString visibleIf;   // printed only when this expression is true (empty: always)
  std::optional<FontSpec> font;  // empty: the layout's font
  QColor color = Qt::black;
  HAlign align = HAlign::Left;
  bool wordWrap = false;   // Text/Field: wrap inside the item (Memo always wraps)
  bool stretch = false;    // Memo: the item, and its band, grow to fit the text
  bool blankWhenZero = false;
  bool border = false;     // a frame around a text item
  int penWidth = 3;        // Line, Box, border (tenths of a millimetre)
  QColor fillColor;        // Box: invalid means no fill
  PictureScale scale = PictureScale::KeepAspect;
  // A repeated item (a column per code): one copy per value of the program's parameter
  // repeatOver (a list, or text lines), each copy repeatStep to the right of the one before. With
  // repeatSpan set, copies that would reach past it share it: the step and the width shrink. In a
  // copy's text and expression the name RepeatValue is that copy's value. No value, no copy.
  QString repeatOver;
  int repeatStep = 0;
  int repeatSpan = 0;
  bool operator==(const ReportItem&) const = default;
};

enum class BandKind {
  Title, PageHeader, GroupHeader, Detail, SubHeader, SubDetail, SubFooter, GroupFooter, Summary,
  PageFooter
};
QString BandKindName(BandKind k);
std::optional<BandKind> BandKindFromName(const QString& s);

struct Band {
  BandKind kind = BandKind::Detail;
  QString group;      // GroupHeader/GroupFooter: the group's name
  QString subReport;  // SubHeader/SubDetail/SubFooter: the sub-report's name
  int height = 60;
  QString visibleIf;
  bool newPageBefore = false;  // start a new page before the band
  bool newPageAfter = false;
  QVector<ReportItem> items;
  bool operator==(const Band&) const = default;
};

// The band as the designer names it to the user: "page footer", "group header of Class".
QString BandCaption(const Band& b);

struct GroupDef {
  QString name;
  QString expression;            // a field name or any expression; a change starts a group
  bool newPage = false;          // each group after the first starts on a new page
  bool keepTogether = false;     // a group that fits on one page is not split
  bool reprintHeader = false;    // the header is printed again on a continued page
  bool operator==(const GroupDef&) const = default;
};

// A sub-report prints, after every detail band of the master, the rows of a second pipeline:
// the rows whose detailFields equal the master's masterFields, or, with reopen, every row of the
// pipeline after the program has re-opened it for the master row (the pipeline's traversal hook).
struct SubReportDef {
  QString name;
  QString pipeline;
  QStringList masterFields;
  QStringList detailFields;
  bool reopen = false;
  bool printWhenEmpty = false;  // print header and footer even without rows
  int rowLimit = 0;             // first N rows (0: all)
  // Rows that run on to a new page are headed there again: the master's row (the heading they
  // print under) and the sub-report's header print above them on the continued page.
  bool reprintHeader = false;
  bool operator==(const SubReportDef&) const = default;
};

struct VariableDef {
  QString name;
  QString expression;
  bool operator==(const VariableDef&) const = default;
};

class ReportLayout {
 public:
  QString name;
  QString description;
  PageSetup page;
  FontSpec font;           // the default font of every text item
  QString pipeline;        // the main pipeline
  int rowLimit = 0;        // print the first N rows of the main pipeline (0: all)
  bool printWhenEmpty = false;
  // Printing to a printer asks with the print dialog first, unless the program switches it off
  // for the print (the report windows print to the printer and paper chosen on the window).
  bool printDialog = false;
  QVector<GroupDef> groups;   // outermost first
  QVector<SubReportDef> subReports;
  QVector<VariableDef> variables;
  QVector<Band> bands;        // in any order; the renderer places them by kind

  bool operator==(const ReportLayout&) const = default;

  // A new, empty layout with the design defaults of the report windows: A4 paper, margins of
  // 6.35 mm (held as 6.4 mm, the nearest tenth), no print dialog, a page header, a detail and a
  // page footer band.
  static ReportLayout NewLayout(const QString& name = {});

  // The band of a kind (and group / sub-report name), or nullptr.
  const Band* findBand(BandKind kind, const QString& owner = {}) const;
  Band* findBand(BandKind kind, const QString& owner = {});
  const GroupDef* findGroup(const QString& name) const;
  const SubReportDef* findSubReport(const QString& name) const;
  // Sorts the bands into printing order (title, page header, group headers outer to inner,
  // detail, sub-report bands, group footers inner to outer, summary, page footer).
  void sortBands();

  QJsonObject toJson() const;
  QByteArray toJsonBytes() const;
  // Reads a layout; bad input gives nullopt and a message in *error.
  static std::optional<ReportLayout> fromJson(const QJsonObject& o, QString* error = nullptr);
  static std::optional<ReportLayout> fromJsonBytes(const QByteArray& data, QString* error = nullptr);
  bool saveToFile(const QString& path, QString* error = nullptr) const;

  // What of the layout cannot fit its page, one sentence each naming the band or item: a band
  // taller than the page's printable height, page header and footer that leave no room between
  // them, an item that starts outside the printable width or height. Empty: it fits.
  QStringList fitProblems() const;
  static std::optional<ReportLayout> loadFromFile(const QString& path, QString* error = nullptr);
};

}  // namespace qv::report
