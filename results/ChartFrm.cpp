/*
 * Draws bar and pie charts from TChartGroup lists in a window with criteria, one or more chart
 * pages and buttons to run, save and print. The Run button calls Run; FillBars and FillPie clear
 * the current page's chart and build its series anew. The lists of views, footers, boxes, left
 * titles and bar labels run in parallel, indexed by page, and -1 means the current page, so
 * AddChartPage has to come before a page is filled. The vertical axis title and the bar counts are
 * text items of the window's own, placed again whenever the plot area changes. Saving and printing
 * take a picture of the page with its footer.
 */
#include "ChartFrm.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsSimpleTextItem>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintDialog>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStackedBarSeries>
#include <QTabBar>
#include <QTabWidget>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/widgets/Tag.h"
#include "framework/CodeRange.h"
#include "framework/General.h"
#include "framework/SysMems.h"
#include "framework/Translat.h"
#include "framework/UpsrPapers.h"
#include "platform/db/Connection.h"
#include "results/AnalysisRep.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/Translatable.h"

TfrmChart::TfrmChart(TdmMain& main, QWidget* owner) : Tfrm(owner), main_(main) {
  // The window deletes itself when closed, so it must be made with new and its pointer not used
  // after that.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* top = new QVBoxLayout(this);
  gbCriteria_ = new QGroupBox(this);
  gbCriteria_->setObjectName(QStringLiteral("gbCriteria"));
  criteria_ = new QGridLayout(gbCriteria_);
  top->addWidget(gbCriteria_);
  pages_ = new QTabWidget(this);
  pages_->setObjectName(QStringLiteral("pgcChart"));
  pages_->tabBar()->setVisible(false);
  top->addWidget(pages_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto button = [this, buttons](const char* name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    buttons->addWidget(b);
    return b;
  };
  btnRun = button("btnRun", QStringLiteral("&Run"));
  btnSave = button("btnSave", QStringLiteral("&Save"));
  btnPrint = button("btnPrint", QStringLiteral("&Print"));
  btnClose = button("btnClose", QStringLiteral("&Close"));
  top->addLayout(buttons);
  connect(btnRun, &QPushButton::clicked, this, &TfrmChart::btnRunClick);
  connect(btnSave, &QPushButton::clicked, this, &TfrmChart::btnSaveClick);
  connect(btnPrint, &QPushButton::clicked, this, &TfrmChart::btnPrintClick);
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
  resize(900, 640);
  // Axis titles and series names are translated while a chart is filled, so a new language means
  // running again. A window that has drawn nothing yet is left alone.
  if (Translator)
    connect(Translator, &TTranslator::LanguageChanged, this, [this] {
      if (HasSeries()) btnRunClick();
    });
}

TfrmChart::~TfrmChart() = default;

QColor TfrmChart::GradeColour(int index, bool upsr) {
  static const QList<QColor> mark{Qt::red, Qt::yellow, QColor(0, 255, 0), Qt::cyan, Qt::blue, QColor(128, 0, 0)};
  static const QList<QColor> exam{Qt::red, Qt::yellow, QColor(0, 255, 0), Qt::cyan, Qt::blue, QColor(128, 0, 128),
                                  QColor(192, 192, 192)};
  const QList<QColor>& list = upsr ? exam : mark;
  // The double remainder keeps any index in the list: with six colours, 7 gives 1 and -1 gives 5.
  return list.at(((index % list.size()) + list.size()) % list.size());
}

void TfrmChart::AddChartPage(const QString& page) {
  auto* box = new QWidget(pages_);
  auto* lay = new QVBoxLayout(box);
  lay->setContentsMargins(0, 0, 0, 0);
  auto* chart = new QChart;
  chart->legend()->setAlignment(Qt::AlignRight);
  auto* view = new QChartView(chart, box);
  // Numbered before the view joins views_, so the first page gets chart1 and lblFooter1.
  view->setObjectName(QStringLiteral("chart%1").arg(views_.size() + 1));
  view->setRenderHint(QPainter::Antialiasing);
  auto* footer = new QLabel(box);
  footer->setObjectName(QStringLiteral("lblFooter%1").arg(views_.size() + 1));
  footer->setAlignment(Qt::AlignCenter);
  footer->setAutoFillBackground(true);
  qv::widgets::SetTag(footer, -1);  // the chart's own lines (date, counts), like its title
  lay->addWidget(view, 1);
  lay->addWidget(footer);
  views_ << view;
  footers_ << footer;
  boxes_ << box;
  auto* title = new QGraphicsSimpleTextItem(chart);
  title->setRotation(-90);
  title->hide();
  // Keeps the chart's own left margin, from which SetLeftTitle works out the room each time.
  leftTitles_ << TLeftTitle{title, chart->margins().left()};
  barLabels_ << QList<TBarLabel>();
  // Connected last: the page number is taken from views_ after the append, and both handlers index
  // leftTitles_ and barLabels_, which need their entry by then.
  connect(chart, &QChart::plotAreaChanged, this, [this, at = int(views_.size()) - 1] {
    PlaceLeftTitle(at);
    PlaceBarLabels(at);
  });
  pages_->addTab(box, page);
  // A single page shows no tab; the bar appears with the second.
  pages_->tabBar()->setVisible(pages_->count() > 1);
}

// The tab widget answers -1 while it has no page.
int TfrmChart::current() const { return std::max(0, pages_->currentIndex()); }
// value() gives null for a page that does not exist, so callers test the chart for null.
QChart* TfrmChart::ChartAt(int page) const { return views_.value(page < 0 ? current() : page) ? views_.value(page < 0 ? current() : page)->chart() : nullptr; }
QChart* TfrmChart::Chart() const { return ChartAt(-1); }
QString TfrmChart::Footer() const { return footers_.isEmpty() ? QString() : footers_.at(current())->text(); }

void TfrmChart::SetTitle(const QStringList& lines, int page) {
  // A chart title is read as HTML, hence the <br>; the footer is a plain label and takes line
  // feeds.
  if (QChart* c = ChartAt(page)) c->setTitle(lines.join(QStringLiteral("<br>")));
}
void TfrmChart::SetFooter(const QStringList& lines, int page) {
  // at() needs an existing page, unlike SetTitle, which passes over a missing one.
  footers_.at(page < 0 ? current() : page)->setText(lines.join(u'\n'));
}

void TfrmChart::SetLeftTitle(int page, const QString& text, const QFont& font, const QBrush& brush) {
  QChart* c = ChartAt(page);
  if (!c) return;
  const TLeftTitle& t = leftTitles_.at(page < 0 ? current() : page);
  t.Item->setText(text);
  t.Item->setFont(font);
  t.Item->setBrush(brush);
  t.Item->setVisible(!text.isEmpty());
  // The room beside the counts: the chart's own margin, then the title's line, then a gap.
  QMargins m = c->margins();
  // Worked out from the kept margin, not the present one, so repeated calls do not add up. The
  // title is turned, so its height is the width it needs: margin 20 and height 15.2 give 20 + 16 +
  // 4 = 40.
  m.setLeft(t.Margin + (text.isEmpty() ? 0 : int(std::ceil(t.Item->boundingRect().height())) + 4));
  c->setMargins(m);
  PlaceLeftTitle(page < 0 ? current() : page);
}

// The title reads upwards, centred on the plot area, in the room the left margin keeps for it.
void TfrmChart::PlaceLeftTitle(int page) {
  QChart* c = ChartAt(page);
  const TLeftTitle& t = leftTitles_.at(page);
  if (!c || !t.Item->isVisible()) return;
  const QRectF text = t.Item->boundingRect();
  // The item turns about its top left corner and runs upwards from there, so it starts half its
  // length below the centre: centre 200 and length 80 put it at 240, reaching up to 160.
  t.Item->setPos(c->rect().left() + t.Margin, c->plotArea().center().y() + text.width() / 2);
}

QString TfrmChart::LeftTitle(int page) const {
  const TLeftTitle& t = leftTitles_.at(page < 0 ? current() : page);
  return t.Item->isVisible() ? t.Item->text() : QString();
}

void TfrmChart::ClearChart(int page) {
  QChart* c = ChartAt(page);
  if (!c) return;
  SetLeftTitle(page, {}, {}, {});
  // Before the series go: each label holds a pointer to its series, and PlaceBarLabels, which a
  // change of the plot area can call, would use it.
  ClearBarLabels(page);
  c->removeAllSeries();
  for (QAbstractAxis* a : c->axes()) {
    // removeAxis hands the axis back to the caller, who has to delete it.
    c->removeAxis(a);
    delete a;
  }
}

void TfrmChart::ClearBarLabels(int page) {
  QList<TBarLabel>& labels = barLabels_[page < 0 ? current() : page];
  for (const TBarLabel& l : labels) delete l.Item;
  labels.clear();
}

// Sets all the counts of a page in the largest font in which none touch, and at the smallest size
// hides those that still do. Runs after each fill and each change of the plot area.
void TfrmChart::PlaceBarLabels(int page) {
  QChart* c = ChartAt(page);
  QList<TBarLabel>& labels = barLabels_[page < 0 ? current() : page];
  if (!c || labels.isEmpty()) return;
  const QList<QAbstractAxis*> counts = c->axes(Qt::Vertical);
  // Starts from the axis font each time, not from the last size used, so the counts grow again
  // when the window does.
  const QFont base = counts.isEmpty() ? c->font() : counts.first()->labelsFont();
  constexpr double kSmallest = 6;  // points: smaller reads as a smudge on the screen
  constexpr double kGap = 2;       // pixels between two counts
  // Where each count stands in a font: above its bar's top, or in the middle of its part.
  const auto placeAll = [&](const QFont& font) {
    QList<QRectF> rects;
    for (TBarLabel& l : labels) {
      l.Item->setFont(font);
      const QRectF text = l.Item->boundingRect();
      const QPointF at = c->mapToPosition(QPointF(l.X, l.Y), l.Series);
      // A text of 12 by 14 at the point (100, 50) goes to (94, 35), one pixel above the bar, or to
      // (94, 43) when centred in its part.
      const QPointF pos(at.x() - text.width() / 2, l.Centre ? at.y() - text.height() / 2 : at.y() - text.height() - 1);
      l.Item->setPos(pos);
      rects << QRectF(pos, text.size());
    }
    return rects;
  };
  // Each rectangle is widened by one pixel on both sides, so counts less than two pixels apart
  // sideways are taken as touching; no gap is asked for vertically.
  const auto touch = [&](const QRectF& a, const QRectF& b) { return a.adjusted(-kGap / 2, 0, kGap / 2, 0).intersects(b.adjusted(-kGap / 2, 0, kGap / 2, 0)); };
  const auto anyTouch = [&](const QList<QRectF>& rects) {
    for (qsizetype i = 0; i < rects.size(); ++i)
      for (qsizetype j = i + 1; j < rects.size(); ++j)
        if (touch(rects[i], rects[j])) return true;
    return false;
  };
  QFont font = base;
  QList<QRectF> rects = placeAll(font);
  // Goes down by half points: a font of 8 is tried at 7.5, 7, 6.5 and 6. A font sized in pixels
  // reports -1 points and is not shrunk.
  while (anyTouch(rects) && font.pointSizeF() - 0.5 >= kSmallest) {
    font.setPointSizeF(font.pointSizeF() - 0.5);
    rects = placeAll(font);
  }
  // Still touching at the smallest: the counts of bars with something in them first, left to
  // right, each shown where it touches none shown before it.
  QList<qsizetype> order;
  for (qsizetype i = 0; i < labels.size(); ++i)
    if (labels[i].Value != 0) order << i;
  for (qsizetype i = 0; i < labels.size(); ++i)
    if (labels[i].Value == 0) order << i;
  // Also run when nothing touches: every count then passes, which brings back those hidden while
  // the window was smaller.
  QList<QRectF> shown;
  for (qsizetype i : order) {
    const bool free = std::none_of(shown.begin(), shown.end(), [&](const QRectF& r) { return touch(r, rects[i]); });
    labels[i].Item->setVisible(free);
    if (free) shown << rects[i];
  }
}

QString TfrmChart::Tr(const QString& english) { return TranslatedText(english); }

QString TfrmChart::SchoolName() const { return SysMem ? SysMem->CompanyInfo.Name : QString(); }

// The first step of the row whose tenfold reaches top: 37 passes 10 and 20 and stops at 50, step
// 5; 120 gives step 20.
int CountAxisStep(int top) {
  // 1, 2, 5, 10, 20, 50 ... so that the axis has at most ten steps.
  for (int magnitude = 1;; magnitude *= 10)
    for (const int f : {1, 2, 5})
      if (top <= 10 * f * magnitude) return f * magnitude;
}

void SetCountAxis(QValueAxis& axis, int top) {
  // Counts are whole numbers: the gridlines and labels fall on whole numbers only, with room
  // above the highest bar for its label.
  const int wanted = std::max(1, top + 1 + top / 10);
  // A highest bar of 37 gives wanted 37 + 1 + 3 = 41, step 5 and an axis to 45. With no counts
  // wanted is 1, so the axis runs from 0 to 1 and is never empty.
  const int step = CountAxisStep(wanted);
  const int max = (wanted + step - 1) / step * step;
  axis.setLabelFormat(QStringLiteral("%d"));
  // Ticks at multiples of the step from 0; a fixed number of ticks could divide the range into
  // fractions.
  axis.setTickType(QValueAxis::TicksDynamic);
  axis.setTickAnchor(0);
  axis.setTickInterval(step);
  axis.setMinorTickCount(0);
  axis.setRange(0, max);
}

// Draws one bar set for each series with one bar for each group, on the current page. barType puts
// the sets over one another (btNone), side by side (btSide) or stacked (btStack); given colours
// are used in turn, else the grade colours.
void TfrmChart::FillBars(const QStringList& series, const QList<TChartGroup>& groups, bool upsr, int barType, int style,
                         const QString& bottomAxis, const QString& leftAxis, const QList<QColor>& colours) {
  QChart* c = Chart();
  ClearChart();
  QStringList categories;
  for (const TChartGroup& g : groups) categories << g.Label;
  // (An axis without a category places its title nowhere: at the chart's corner.)
  if (categories.isEmpty()) categories << QStringLiteral(" ");
  auto* axisX = new QBarCategoryAxis;
  axisX->append(categories);
  axisX->setTitleText(Tr(bottomAxis));
  auto* axisY = new QValueAxis;
  axisY->setTitleText(Tr(leftAxis));
  axisY->setLabelFormat(QStringLiteral("%d"));
  c->addAxis(axisX, Qt::AlignBottom);
  c->addAxis(axisY, Qt::AlignLeft);
  // The axis only supplies the text, font and brush; the title itself is drawn by SetLeftTitle, so
  // the axis must not show a second one.
  axisY->setTitleVisible(false);
  SetLeftTitle(-1, axisY->titleText(), axisY->titleFont(), axisY->titleBrush());
  int top = 0;
  auto makeSet = [&](int s) {
    auto* set = new QBarSet(series.at(s));
    set->setColor(colours.isEmpty() ? GradeColour(s, upsr) : colours.at(s % colours.size()));
    for (const TChartGroup& g : groups) {
      // A group with fewer counts than there are series gets 0 for the rest.
      const int v = g.Counts.value(s);
      *set << v;
      top = std::max(top, v);
    }
    return set;
  };
  const int page = current();
  auto addSeries = [&](QAbstractBarSeries* bars) {
    // The series has to be in the chart before an axis can be attached to it.
    c->addSeries(bars);
    bars->attachAxis(axisX);
    bars->attachAxis(axisY);
    // Each bar's count above it (in a stack, in the middle of its part), in black: the window
    // draws them (PlaceBarLabels), apart from one another.
    bars->setLabelsVisible(false);
    const QList<QBarSet*> sets = bars->barSets();
    const double width = bars->barWidth();  // of a category, shared by its side-by-side bars
    const qsizetype n = sets.size();
    // The height reached so far in each category, which the next part stands on.
    QList<double> stacked(groups.size(), 0.0);
    for (qsizetype s = 0; s < n; ++s)
      for (int i = 0; i < groups.size(); ++i) {
        const int v = int(sets[s]->at(i));
        TBarLabel l;
        l.Series = bars;
        l.Value = v;
        if (barType == btStack) {
          if (v == 0) continue;  // no part to stand in
          l.X = i;
          // Half way up its part: counts 4 and 6 in one category put the labels at 2 and at 4 + 3
          // = 7. The running height grows only afterwards.
          l.Y = stacked[i] + v / 2.0;
          l.Centre = true;
          stacked[i] += v;
        } else {
          // The middle of the set's share of the category: width 0.5 and two sets give -0.125 and
          // 0.125 about the category's centre. When each series stands alone its bar is in the
          // centre.
          l.X = barType == btSide ? i - width / 2 + (s + 0.5) * width / double(n) : i;
          l.Y = v;
        }
        l.Item = new QGraphicsSimpleTextItem(QString::number(v), c);
        l.Item->setBrush(Qt::black);
        l.Item->setZValue(10);
        barLabels_[page] << l;
      }
  };
  // A series for each set, so that each has the full bar width instead of sharing it with the
  // others.
  if (barType == btNone) {
    for (int s = 0; s < series.size(); ++s) {
      auto* bars = new QBarSeries;
      bars->setName(series.at(s));
      bars->append(makeSet(s));
      addSeries(bars);
    }
  } else {
    QAbstractBarSeries* bars = barType == btStack ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries)
                                                  : static_cast<QAbstractBarSeries*>(new QBarSeries);
    for (int s = 0; s < series.size(); ++s) bars->append(makeSet(s));
    if (barType == btStack) {
      // A stack is as high as its sum: counts 4 and 6 need an axis for 10, where makeSet noted
      // only 6.
      top = 0;
      for (const TChartGroup& g : groups) {
        int sum = 0;
        for (int v : g.Counts) sum += v;
        top = std::max(top, sum);
      }
    }
    addSeries(bars);
  }
  // Only now is top known, since making the sets finds it. The labels follow the range, because
  // their places are mapped through the axes; they are placed here in case the plot area itself
  // does not change.
  SetCountAxis(*axisY, top);
  ApplyBarStyle(style);
  PlaceBarLabels(page);
}

void TfrmChart::ApplyBarStyle(int style) {
  QChart* c = Chart();
  if (!c) return;
  for (QAbstractSeries* s : c->series()) {
    auto* bars = qobject_cast<QAbstractBarSeries*>(s);
    if (!bars) continue;
    for (QBarSet* set : bars->barSets()) {
      const QColor colour = set->color();
      if (style == 1) {
        QLinearGradient g(0, 0, 1, 0);
        // The gradient's 0 to 1 is measured on each bar, so each is shaded from its own left edge
        // to its right.
        g.setCoordinateMode(QGradient::ObjectBoundingMode);
        g.setColorAt(0, colour.lighter(170));
        g.setColorAt(1, colour.darker(130));
        QBrush brush(g);
        set->setBrush(brush);
      } else {
        set->setBrush(QBrush(colour));
      }
    }
  }
}

void TfrmChart::FillPie(const QList<TChartGroup>& slices, const QList<QColor>& colours, int rotation) {
  QChart* c = Chart();
  ClearChart();
  auto* pie = new QPieSeries;
  pie->setName(Tr(QStringLiteral("Grade")));
  int total = 0;
  // A slice's size is the first count of its group; further counts are ignored.
  for (const TChartGroup& s : slices) total += s.Counts.value(0);
  for (int i = 0; i < slices.size(); ++i) {
    const int v = slices.at(i).Counts.value(0);
    auto* slice = pie->append(slices.at(i).Label, v);
    // Colours repeat when there are more slices, but the list must not be empty, as its size is
    // the divisor.
    slice->setColor(colours.at(i % colours.size()));
    // 3 of 12 reads "A 25.0%". A total of 0 gives 0.0 without dividing.
    slice->setLabel(QStringLiteral("%1 %2%").arg(slices.at(i).Label).arg(total > 0 ? 100.0 * v / total : 0.0, 0, 'f', 1));
    // An empty slice stays in the series but shows no label, as it has no room of its own in the
    // pie.
    slice->setLabelVisible(v > 0);
  }
  c->addSeries(pie);
  SetRotation(rotation);
}

void TfrmChart::SetRotation(int degrees) {
  QChart* c = Chart();
  if (!c) return;
  for (QAbstractSeries* s : c->series())
    if (auto* pie = qobject_cast<QPieSeries*>(s)) {
      pie->setPieStartAngle(degrees);
      // The end moves along with the start, so the pie stays a full circle; moving the start alone
      // would leave a gap or an overlap.
      pie->setPieEndAngle(degrees + 360);
    }
}

QComboBox* TfrmChart::MakeBarTypeCombo(const QStringList& items, int chosen) {
  auto* c = new QComboBox(gbCriteria_);
  c->setObjectName(QStringLiteral("cboBarType"));
  c->addItems(items);
  qv::widgets::SetFixedItems(c);
  c->setCurrentIndex(chosen);
  return c;
}

QComboBox* TfrmChart::MakeBarStyleCombo() {
  auto* c = new QComboBox(gbCriteria_);
  c->setObjectName(QStringLiteral("cboBarStyle"));
  c->addItems(BarStyles());
  qv::widgets::SetFixedItems(c);
  connect(c, &QComboBox::currentIndexChanged, this, [this](int style) { ApplyBarStyle(style); });
  return c;
}

void TfrmChart::btnRunClick() {
  qv::widgets::Guarded([this] {
    // Lives inside the guarded call, so an exception from Run ends the busy cursor before Guarded
    // can deal with it.
    qv::widgets::BusyCursor busy;
    Run();
  });
}

// Only the four known endings are kept, in either case: "a.PNG" stays, "chart" becomes "chart.bmp"
// and "term.v2" becomes "term.v2.bmp".
QString TfrmChart::ChartFileName(const QString& typed) {
  const QString ext = QFileInfo(typed).suffix().toLower();
  for (const char* known : {"bmp", "png", "jpg", "jpeg"})
    if (ext == QLatin1String(known)) return typed;
  return typed + QStringLiteral(".bmp");
}

bool TfrmChart::SaveChart(const QString& file) {
  QWidget* box = boxes_.value(current());
  if (!box) return false;
  const QPixmap shot = box->grab();  // the chart with its footer, at its own size
  // A bitmap unless the name asks for another picture type.
  QString ext = QFileInfo(file).suffix().toUpper();
  // One name for both spellings, so "jpeg" passes the test below and is not written as a bitmap.
  if (ext == QLatin1String("JPEG")) ext = QStringLiteral("JPG");
  if (ext != QLatin1String("PNG") && ext != QLatin1String("JPG")) ext = QStringLiteral("BMP");
  // RGB32 drops the alpha channel before writing. The answer is false when the file cannot be
  // written, which btnSaveClick turns into an error.
  return shot.toImage().convertToFormat(QImage::Format_RGB32).save(file, ext.toLatin1().constData());
}

void TfrmChart::PrintChart(QPrinter& printer) {
  QWidget* box = boxes_.value(current());
  if (!box) return;
  // Set here whatever the caller's printer or the print dialog says.
  printer.setPageOrientation(QPageLayout::Landscape);
  const QPixmap shot = box->grab();
  QPainter p(&printer);
  const QRect page = p.viewport();
  QSize size = shot.size();
  size.scale(page.size(), Qt::KeepAspectRatio);
  // The painter keeps working in the picture's pixels while the viewport gives the printed size:
  // 900 by 600 on a page of 4000 by 2000 is printed 3000 by 2000, undistorted, from the top left.
  p.setViewport(page.x(), page.y(), size.width(), size.height());
  p.setWindow(shot.rect());
  p.drawPixmap(0, 0, shot);
}

void TfrmChart::btnSaveClick() {
  QString file = QStringLiteral("chart1.bmp");
  // A hook that is set takes the place of the dialog. A cancelled dialog answers an empty name,
  // which ends the save without a message.
  const bool ok = SaveDialogHook ? SaveDialogHook(file)
                                 : !(file = QFileDialog::getSaveFileName(this, QStringLiteral("Save chart to Bitmap"), file,
                                                                         QStringLiteral("Bitmap Files (*.bmp)")))
                                        .isEmpty();
  if (!ok || file.isEmpty()) return;
  file = ChartFileName(file);
  qv::widgets::Guarded([&] {
    if (!SaveChart(file)) throw EQuorvelError(QStringLiteral("Cannot write ") + file);
  });
}

void TfrmChart::btnPrintClick() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageOrientation(QPageLayout::Landscape);
  if (PrinterHook) {
    PrinterHook(printer);
  } else {
    QPrintDialog dlg(&printer, this);
    if (dlg.exec() != QDialog::Accepted) return;
  }
  qv::widgets::Guarded([&] { PrintChart(printer); });
}

QSpinBox* TfrmChart::MakeSpin(const char* name, int lo, int hi, int value) {
  auto* s = new QSpinBox(gbCriteria_);
  s->setObjectName(QLatin1String(name));
  // The range goes first: a new spin box ends at 99 and would cut a year down to that.
  s->setRange(lo, hi);
  s->setValue(value);
  return s;
}

void TfrmChart::MakeYearRange() {
  // Six years counting both ends: work year 2026 starts as 2021 to 2026.
  spnFromYear = MakeSpin("spnFromYear", 1900, 2900, WorkYear(main_) - 5);
  spnToYear = MakeSpin("spnToYear", 1900, 2900, WorkYear(main_));
  // On editingFinished, so that a half-typed year is not corrected under the user's hands.
  connect(spnFromYear, &QSpinBox::editingFinished, this, [this] { KeepYearRange(true); });
  connect(spnToYear, &QSpinBox::editingFinished, this, [this] { KeepYearRange(false); });
}

void TfrmChart::KeepYearRange(bool fromChanged) {
  int from = spnFromYear->value(), to = spnToYear->value();
  chartcounts::KeepYearRange(from, to, WorkYear(main_), fromChanged);
  // Writing the corrected years back must not signal a change to whoever listens to the boxes.
  const QSignalBlocker a(spnFromYear), b(spnToYear);
  spnFromYear->setValue(from);
  spnToYear->setValue(to);
}

QComboBox* TfrmChart::MakeMarkSubjectCombo() {
  auto* c = new QComboBox(gbCriteria_);
  c->setObjectName(QStringLiteral("cboSubject"));
  c->setEditable(true);
  // A typed code can be used for a run but is not added to the list.
  c->setInsertPolicy(QComboBox::NoInsert);
  if (DbConnection* db = main_.db; db && db->Connected())
    qv::widgets::Guarded([&] { c->addItems(TableCodes(*db, QStringLiteral("Subject"))); });
  return c;
}

QComboBox* TfrmChart::MakeUpsrPaperCombo() {
  auto* c = new QComboBox(gbCriteria_);
  c->setObjectName(QStringLiteral("cboSubject"));
  // The paper's Field goes with its caption, being the name the UPSR counts take as paperField.
  for (const TUpsrPaper& p : UpsrPapers()) qv::widgets::AddFixedItem(c, p.Caption, p.Field);
  return c;
}

TCodeRange* TfrmChart::MakeClassRange(const QString& condition) {
  auto* r = new TCodeRange(QStringLiteral("Class"), gbCriteria_, 2, QStringLiteral("cboFromClass"), QStringLiteral("cboToClass"));
  r->SetExistsCheck(QStringLiteral("Code"));
  if (DbConnection* db = main_.db; db && db->Connected())
    qv::widgets::Guarded([&] {
      // The condition only picks the range first shown; every class is still offered. It is put
      // into the SQL without parameters, so it must be fixed text.
      const QStringList chosen = TableCodes(*db, QStringLiteral("Class"), condition);
      r->SetCodes(TableCodes(*db, QStringLiteral("Class")));
      // The codes come in order, so first and last are the ends: 6A, 6B, 6C give 6A to 6C. When
      // none match both ends are empty, and last() must not be called on the empty list.
      r->SetRange(chosen.value(0), chosen.isEmpty() ? QString() : chosen.last());
    });
  return r;
}

QString TfrmChart::SubjectDescription(const QString& code) const {
  DbConnection* db = main_.db;
  if (!db || !db->Connected()) return {};
  QSqlQuery q = db->Execute(QStringLiteral("SELECT Description FROM Subject WHERE Code = ?"), {code});
  // An unknown code gives an empty text, just as a closed connection does.
  return q.next() ? q.value(0).toString().trimmed() : QString();
}

QString TfrmChart::Today() const { return DateToStr(main_.Session.Today()); }

QStringList TfrmChart::GradeSeries(const QStringList& letters) {
  QStringList out;
  for (const QString& l : letters) out << Tr(QStringLiteral("Grade %1")).arg(l);
  return out;
}

// False without a page as well. A run that found nothing still counts as drawn, since FillBars and
// FillPie add their series even when there are no groups.
bool TfrmChart::HasSeries() const { return Chart() && !Chart()->series().isEmpty(); }
