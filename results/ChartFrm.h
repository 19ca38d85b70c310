#pragma once
// TfrmChart, the base of the result chart windows: a criteria panel, one chart (or a page of
// charts) with its footer lines under it, and the buttons Run, Save, Print and Close. Run asks
// the window to fill its chart; Save writes the open chart with its footer as a bitmap (".bmp")
// at its own size; Print prints it on one landscape page. Bars show their values above them;
// grade colours run red, yellow, lime, aqua, blue, then maroon (marks) or purple and silver
// (UPSR), and cycle beyond. The chart's texts show in the language of the interface, and the
// open chart is drawn again when the language changes.
//
// The vertical axis's title is drawn by the window, whole and turned upright beside the counts
// (Qt Charts cuts it to an ellipsis when it measures its room too small, as it does for a Chinese
// title beside one-digit counts).
//
// Bar types: "None" overlaps one series per grade, "Side By Side" groups them, "Stack" stacks
// them. Bar styles: "Rectangle" and "Rect. Gradient" (a gradient brush); the other styles of the
// older program (pyramids, cylinders, ellipses, arrows) are not offered.
#include <QColor>
#include <QList>
#include <QPrinter>
#include <QString>
#include <QStringList>
#include <functional>

#include "framework/kvFrm.h"
#include "results/ChartCounts.h"

class QChart;
class QChartView;
class QGraphicsSimpleTextItem;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TCodeRange;
class QTabWidget;
class TdmMain;

class QValueAxis;
class QAbstractSeries;

// The step between the gridlines of a count axis up to `top`: 1, 2, 5, 10, 20, 50 ..., at most
// ten steps.
int CountAxisStep(int top);
// A count axis from 0 with room above `top` (the highest count), gridlines and labels on whole
// numbers only.
void SetCountAxis(QValueAxis& axis, int top);

class TfrmChart : public Tfrm {
  Q_OBJECT
 public:
  enum BarType { btNone = 0, btSide = 1, btStack = 2 };

  TfrmChart(TdmMain& main, QWidget* owner);
  ~TfrmChart() override;

  // The grade colours in order (cycling beyond the list).
  static QColor GradeColour(int index, bool upsr);
  static QStringList BarStyles() { return {QStringLiteral("Rectangle"), QStringLiteral("Rect. Gradient")}; }

  // The open chart and its footer.
  QChart* Chart() const;
  QString Footer() const;
  // Run: fills the chart (messages as the window gives them).
  void btnRunClick();
  // Writes the open chart as a bitmap (a PNG or JPEG file when the name ends so); false when it
  // could not be written.
  bool SaveChart(const QString& file);
  // The file Save writes for a typed name: ".bmp" added unless it names a picture type.
  static QString ChartFileName(const QString& typed);
  // Prints the open chart on one landscape page of the printer.
  void PrintChart(QPrinter& printer);
  void btnSaveClick();
  void btnPrintClick();

  // Test hooks: the save dialog (the file; false for Cancel) and the printer (set up instead of
  // the print dialog).
  std::function<bool(QString& file)> SaveDialogHook;
  std::function<void(QPrinter&)> PrinterHook;

  QPushButton *btnRun = nullptr, *btnSave = nullptr, *btnPrint = nullptr, *btnClose = nullptr;

 protected:
  // Fills the open chart; throws for a database error.
  virtual void Run() = 0;
  QGridLayout* CriteriaLayout() const { return criteria_; }
  QGroupBox* Criteria() const { return gbCriteria_; }
  // One chart, or named pages of charts (the open page's chart is the one shown, saved, printed).
  void AddChartPage(const QString& page = {});
  QChart* ChartAt(int page) const;
  QTabWidget* Pages() const { return pages_; }
  void SetTitle(const QStringList& lines, int page = -1);
  void SetFooter(const QStringList& lines, int page = -1);
  void ClearChart(int page = -1);
  // Bars: one set per series (named as shown), one category per group, the axes' titles in
  // English; values above the bars.
  void FillBars(const QStringList& series, const QList<TChartGroup>& groups, bool upsr, int barType, int style,
                const QString& bottomAxis, const QString& leftAxis, const QList<QColor>& colours = {});
  // A pie: one slice per (label, count), labelled with the name and percent, from `rotation` degrees.
  void FillPie(const QList<TChartGroup>& slices, const QList<QColor>& colours, int rotation);
  void SetRotation(int degrees);
  // Bar type and style combos the bar windows share.
  QComboBox* MakeBarTypeCombo(const QStringList& items, int chosen);
  QComboBox* MakeBarStyleCombo();
  void ApplyBarStyle(int style);
  QString SchoolName() const;
  // A text of the chart (a title, an axis, a series, a footer line) in the language of the
  // interface; a text with places ("Total Students : %1") is translated before they are filled.
  static QString Tr(const QString& english);
  // Criteria controls the chart windows share.
  QSpinBox* MakeSpin(const char* name, int lo, int hi, int value);
  // The year range of the yearly charts (spnFromYear, spnToYear: the last six years), kept to at
  // most six years up to the work year when either box is left.
  void MakeYearRange();
  void KeepYearRange(bool fromChanged);
  QSpinBox *spnFromYear = nullptr, *spnToYear = nullptr;
  QComboBox* MakeMarkSubjectCombo();  // subject codes, the first chosen
  QComboBox* MakeUpsrPaperCombo();    // the UPSR papers' captions with their Student columns
  TCodeRange* MakeClassRange(const QString& condition = {});  // lowest and highest class (of the condition)
  QString SubjectDescription(const QString& code) const;
  // The work date chosen at the login, as a chart's footer prints it.
  QString Today() const;
  // The series names "Grade A" ... of the letters.
  static QStringList GradeSeries(const QStringList& letters);
  bool HasSeries() const;
  // The title drawn beside the vertical axis of a page's chart (empty: none).
  QString LeftTitle(int page = -1) const;
  TdmMain& main_;

 private:
  QGroupBox* gbCriteria_ = nullptr;
  QGridLayout* criteria_ = nullptr;
  QTabWidget* pages_ = nullptr;
  QList<QChartView*> views_;
  QList<QLabel*> footers_;
  QList<QWidget*> boxes_;
  struct TLeftTitle {
    QGraphicsSimpleTextItem* Item = nullptr;  // the chart's child
    int Margin = 0;                           // the chart's own left margin
  };
  QList<TLeftTitle> leftTitles_;
  // The counts over the bars, drawn by the window so that no two touch: in a smaller font where
  // the bars are narrow and, where even the smallest is too wide, the counts of fewer bars (the
  // counts of empty bars first left out).
  struct TBarLabel {
    QGraphicsSimpleTextItem* Item = nullptr;  // the chart's child
    QAbstractSeries* Series = nullptr;
    double X = 0;           // the bar's middle, in categories
    double Y = 0;           // the count's foot (above the bar) or middle (in a stack's part)
    bool Centre = false;    // in the middle of its part of a stack
    int Value = 0;
  };
  QList<QList<TBarLabel>> barLabels_;  // per page
  void ClearBarLabels(int page);
  void PlaceBarLabels(int page);
  void SetLeftTitle(int page, const QString& text, const QFont& font, const QBrush& brush);
  void PlaceLeftTitle(int page);
  int current() const;
};
