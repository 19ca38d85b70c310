/*
 * Edits a report layout on screen: bands and items are drawn in a graphics scene, a panel shows
 * the properties of the selection, and two more tabs hold a rendered preview and the JSON source.
 * layout_ is the model; scene and panel are built anew from it, with selBand_ and selItem_ telling
 * what is selected. A rebuild destroys objects whose event may still be running, so mouse edits
 * reach layout_ through zero-delay timers and panel edits hold back the panel's rebuild. Edits end
 * in changed(), which marks the layout modified and restarts the preview timer. Scene units are
 * tenths of a millimetre.
 */
#include "platform/report/ReportDesigner.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStyleOptionGraphicsItem>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "platform/report/ItemKinds.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportRenderer.h"
#include "platform/widgets/MsgDlg.h"

namespace qv::report {

namespace {

constexpr int kGrid = 10;        // one millimetre
constexpr int kCaption = 40;     // the caption strip above each band
constexpr int kHandle = 30;      // size of an item's resize corner
constexpr int kBandHandle = 12;  // height of a band's lower edge handle

// Rounds to the nearest multiple of kGrid, halves away from zero: 14 becomes 10, 15 becomes 20 and
// -15 becomes -20.
int snap(double v) { return int(std::lround(v / kGrid)) * kGrid; }

QString bandCaption(const Band& b) {
  // The names are indexed by the numeric value of BandKind, so their order has to follow that
  // enum, and a new kind needs its entry here.
  static const char* names[] = {"Title", "Page Header", "Group Header", "Detail", "Sub-report Header",
                                "Sub-report Detail", "Sub-report Footer", "Group Footer", "Summary", "Page Footer"};
  QString s = QString::fromLatin1(names[int(b.kind)]);
  if (!b.group.isEmpty()) s += ": " + b.group;
  if (!b.subReport.isEmpty()) s += ": " + b.subReport;
  return s;
}

QString itemCaption(const ReportItem& it) {
  const ItemKindUnit& unit = ItemKindUnitOf(it.kind);
  // A kind whose unit has no designText is drawn without a caption.
  return unit.designText ? unit.designText(it) : QString();
}

// The lower edge of a band, dragged to change its height.
class BandHandle : public QGraphicsRectItem {
 public:
  BandHandle(ReportDesigner* d, int band, const QRectF& bandRect)
      : QGraphicsRectItem(0, 0, bandRect.width(), kBandHandle), d_(d), band_(band), top_(bandRect.top()) {
    // The handle is centred on the band's lower edge, half of it above and half below. It is a
    // top-level scene item, so its position and top_ are both scene coordinates.
    setPos(bandRect.left(), bandRect.bottom() - kBandHandle / 2.0);
    setFlag(ItemIsMovable);
    // Qt calls itemChange() for moves only with this flag; without it the handle would follow the
    // mouse sideways and off the grid.
    setFlag(ItemSendsGeometryChanges);
    setCursor(Qt::SizeVerCursor);
    setPen(Qt::NoPen);
    setBrush(QColor(0, 0, 0, 20));
    setZValue(5);
  }

 protected:
  QVariant itemChange(GraphicsItemChange change, const QVariant& value) override {
    if (change == ItemPositionChange) {
      QPointF p = value.toPointF();
      p.setX(pos().x());
      // The height is snapped, not the position, since a band may start at any y. With top_ 100, a
      // drag to y 147 gives a height of 147 + 6 - 100 = 53, snapped to 50, and the handle lands at
      // 144. The lower bound keeps the band at least kGrid high.
      p.setY(std::max(top_ + kGrid - kBandHandle / 2.0, snap(p.y() + kBandHandle / 2.0 - top_) + top_ - kBandHandle / 2.0));
      return p;
    }
    return QGraphicsRectItem::itemChange(change, value);
  }
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override {
    QGraphicsRectItem::mouseReleaseEvent(e);
    // The reverse of the sum in itemChange(): a handle at 144 under a band starting at 100 gives
    // 144 + 6 - 100 = 50.
    const int h = int(std::lround(pos().y() + kBandHandle / 2.0 - top_));
    // bandHeightEdited() rebuilds the scene and so deletes this handle, which must not happen
    // inside its own event. The lambda therefore holds copies of the values and never touches the
    // handle, and with d_ as context the call is dropped if the designer is gone by then.
    QTimer::singleShot(0, d_, [d = d_, b = band_, h] { d->bandHeightEdited(b, h); });
  }

 private:
  ReportDesigner* d_;
  int band_;
  double top_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// DesignItem

DesignItem::DesignItem(ReportDesigner* designer, int band, int item, const ReportItem& model, QGraphicsItem* parent)
    : QGraphicsRectItem(0, 0, std::max(kGrid, model.width), std::max(kGrid, model.height), parent),
      designer_(designer), band_(band), item_(item), model_(model) {
  // The position is relative to the band item, so the layout's x and y are used as they are. It is
  // set before ItemSendsGeometryChanges, so that showing a layout does not snap items that lie off
  // the grid.
  setPos(model.x, model.y);
  setFlag(ItemIsMovable);
  setFlag(ItemIsSelectable);
  setFlag(ItemSendsGeometryChanges);
  setAcceptHoverEvents(true);
  setZValue(10);
}

// The corner is a square of kHandle at the lower right: in an item of 100 by 50 it starts at x 70
// and y 20. An item no larger than kHandle either way is all corner, so once selected it is
// resized by a drag and not moved.
bool DesignItem::inResizeHandle(QPointF local) const {
  const QRectF r = rect();
  return local.x() >= r.right() - kHandle && local.y() >= r.bottom() - kHandle;
}

void DesignItem::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
  const QRectF r = rect();
  p->save();
  switch (model_.kind) {
    case ItemKind::Line:
      p->setPen(QPen(model_.color, std::max(1, model_.penWidth)));
      p->drawLine(QPointF(0, 0), QPointF(model_.width, model_.height));
      break;
    case ItemKind::Box:
      if (model_.fillColor.isValid()) p->fillRect(r, model_.fillColor);
      p->setPen(QPen(model_.color, std::max(1, model_.penWidth)));
      p->drawRect(r);
      break;
    case ItemKind::Picture:
      p->setPen(QPen(Qt::gray, 2));
      p->drawLine(r.topLeft(), r.bottomRight());
      p->drawLine(r.topRight(), r.bottomLeft());
      [[fallthrough]];
    default: {
      // An item without a font of its own is drawn in the report's font, as it stands at the time
      // of painting.
      const FontSpec fs = model_.font.value_or(designer_->reportLayout().font);
      QFont f(fs.family);
      // Points become scene units: an inch is 72 points or 254 tenths of a millimetre, so 10 pt
      // gives 35.28, rounded to 35. A pixel size is used because one scene unit is one pixel
      // before the view's zoom.
      f.setPixelSize(std::max(1, int(std::lround(fs.size * 254.0 / 72.0))));
      f.setBold(fs.bold);
      f.setItalic(fs.italic);
      f.setUnderline(fs.underline);
      p->setFont(f);
      p->setPen(model_.color);
      const int align = (model_.align == HAlign::Left ? Qt::AlignLeft : model_.align == HAlign::Right ? Qt::AlignRight : Qt::AlignHCenter) |
                        Qt::AlignTop | (model_.kind == ItemKind::Memo || model_.wordWrap ? Qt::TextWordWrap : 0);
      p->setClipRect(r);
      p->drawText(r, align, itemCaption(model_));
      break;
    }
  }
  // Restoring drops the text's clip before the outline and the resize corner are drawn. The
  // outline's pen has width 0, which Qt draws one pixel wide at any zoom.
  p->restore();
  p->setPen(QPen(isSelected() ? QColor(0, 90, 200) : QColor(170, 170, 170), 0, isSelected() ? Qt::SolidLine : Qt::DotLine));
  p->setBrush(Qt::NoBrush);
  p->drawRect(r);
  if (isSelected()) p->fillRect(QRectF(r.right() - kHandle, r.bottom() - kHandle, kHandle, kHandle), QColor(0, 90, 200));
}

QVariant DesignItem::itemChange(GraphicsItemChange change, const QVariant& value) {
  // The limits come from the parent band, so an item without a parent is moved freely.
  if (change == ItemPositionChange && parentItem()) {
    QPointF p = value.toPointF();
    const QRectF band = parentItem()->boundingRect();
    // Only the top-left corner is kept inside the band, a grid step short of the far edges: in a
    // band 1900 wide x ends at 1890. The item's size is not looked at, so it may still reach over
    // the edge. The inner std::max keeps the upper limit from falling below 0, as std::clamp
    // needs.
    p.setX(std::clamp(double(snap(p.x())), 0.0, std::max(0.0, band.width() - kGrid)));
    p.setY(std::clamp(double(snap(p.y())), 0.0, std::max(0.0, band.height() - kGrid)));
    return p;
  }
  return QGraphicsRectItem::itemChange(change, value);
}

void DesignItem::mousePressEvent(QGraphicsSceneMouseEvent* e) {
  // Only an item already selected can be resized, so the first press on a corner selects and a
  // second one drags it. A resize never reaches the base class, which would otherwise start to
  // move the item.
  resizing_ = e->button() == Qt::LeftButton && isSelected() && inResizeHandle(e->pos());
  if (resizing_) {
    e->accept();
    return;
  }
  QGraphicsRectItem::mousePressEvent(e);
}

void DesignItem::mouseMoveEvent(QGraphicsSceneMouseEvent* e) {
  if (resizing_) {
    prepareGeometryChange();
    // The local origin is the item's top-left corner, so the pointer's position is the new size: a
    // pointer at (123, 4) gives 120 by 10. Only the drawn rectangle changes here; the layout
    // learns of it on release.
    setRect(0, 0, std::max(kGrid, snap(e->pos().x())), std::max(kGrid, snap(e->pos().y())));
    return;
  }
  QGraphicsRectItem::mouseMoveEvent(e);
}

void DesignItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* e) {
  const bool wasResizing = resizing_;
  resizing_ = false;
  // The base class saw no press for a resize, so it gets no release either.
  if (!wasResizing) QGraphicsRectItem::mouseReleaseEvent(e);
  // Every selected item moved with this one; the edits go to the layout together.
  QVector<ReportDesigner::GeometryEdit> edits;
  // A resize concerns this item alone, even when others are selected with it.
  const QList<QGraphicsItem*> moved = wasResizing || !scene() ? QList<QGraphicsItem*>{this} : scene()->selectedItems();
  for (QGraphicsItem* g : moved) {
    // The selection can also hold bands and caption strips, which are no DesignItem.
    auto* di = dynamic_cast<DesignItem*>(g);
    if (!di) continue;
    const ReportItem& m = di->model_;
    const QRect now(int(di->pos().x()), int(di->pos().y()), int(di->rect().width()), int(di->rect().height()));
    // The old size is raised to the same minimum as the drawn one. Otherwise a line of height 0,
    // drawn 10 high, would count as changed on a mere click.
    const QRect old(m.x, m.y, std::max(kGrid, m.width), std::max(kGrid, m.height));
    if (now == old) continue;
    QRect r = now;
    // A line keeps its zero height or width unless it was resized; so does any item not resized
    // whose size is below the grid.
    if (!(wasResizing && di == this)) r.setSize(QSize(m.width, m.height));
    edits.append({di->band_, di->item_, r});
  }
  // The scene is rebuilt after the event, not inside it.
  if (!edits.isEmpty())
    QTimer::singleShot(0, designer_, [d = designer_, edits] { d->itemGeometryEdited(edits); });
}

void DesignItem::hoverMoveEvent(QGraphicsSceneHoverEvent* e) {
  // The cursor follows the same test as mousePressEvent(), so it shows the resize arrow just where
  // a press would start a resize.
  setCursor(isSelected() && inResizeHandle(e->pos()) ? Qt::SizeFDiagCursor : Qt::SizeAllCursor);
}

// ---------------------------------------------------------------------------------------------
// ReportDesigner

ReportDesigner::ReportDesigner(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Report Designer"));
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  toolBar_ = new QToolBar(this);
  lay->addWidget(toolBar_);

  QAction* saveAct = toolBar_->addAction(tr("Save"), this, &ReportDesigner::save);
  saveAct->setObjectName("saveAction");
  saveAct->setShortcut(QKeySequence::Save);
  // The lambdas of the tool bar use tabs_ and view_, which are created further down; that works
  // because they run only when triggered. The explicit refresh serves the case where the Preview
  // tab is already in front, as currentChanged is then not emitted.
  QAction* previewAct = toolBar_->addAction(tr("Preview"), this, [this] {
    tabs_->setCurrentIndex(1);
    refreshPreview();
  });
  previewAct->setObjectName("previewAction");
  toolBar_->addSeparator();
  // The buttons come from the list of item kinds, so a kind added there gets its button without a
  // change here. The kind is captured by value, since the lambda outlives the loop.
  for (const ItemKindUnit* unit : ItemKindUnits()) {
    QAction* a = toolBar_->addAction(tr(unit->caption), this, [this, kind = unit->kind] { beginPlacing(kind); });
    a->setObjectName(QStringLiteral("add_") + ItemKindName(unit->kind));
  }
  toolBar_->addSeparator();
  auto* bandMenu = new QMenu(this);
  const struct { BandKind k; const char* label; } bands[] = {
      {BandKind::Title, "Title"}, {BandKind::PageHeader, "Page Header"}, {BandKind::GroupHeader, "Group Header"},
      {BandKind::Detail, "Detail"}, {BandKind::GroupFooter, "Group Footer"}, {BandKind::Summary, "Summary"},
      {BandKind::PageFooter, "Page Footer"}, {BandKind::SubHeader, "Sub-report Header"},
      {BandKind::SubDetail, "Sub-report Detail"}, {BandKind::SubFooter, "Sub-report Footer"}};
  for (const auto& b : bands)
    bandMenu->addAction(tr(b.label), this, [this, kind = b.k] {
      // A group or sub-report has to be defined before its band, because addBand() refuses an
      // owner the layout does not know. Cancelling or leaving either question empty returns before
      // anything in the layout is touched.
      QString owner;
      if (kind == BandKind::GroupHeader || kind == BandKind::GroupFooter) {
        bool ok = false;
        owner = QInputDialog::getText(this, tr("Group"), tr("Group name (a new group also needs its expression):"),
                                      QLineEdit::Normal, layout_.groups.isEmpty() ? QString() : layout_.groups.last().name, &ok);
        if (!ok || owner.isEmpty()) return;
        if (!layout_.findGroup(owner)) {
          const QString expr = QInputDialog::getText(this, tr("Group"), tr("Group by (a field or expression):"),
                                                     QLineEdit::Normal, {}, &ok);
          if (!ok || expr.isEmpty()) return;
          layout_.groups.append(GroupDef{owner, expr, false, false, false});
        }
      } else if (kind == BandKind::SubHeader || kind == BandKind::SubDetail || kind == BandKind::SubFooter) {
        bool ok = false;
        owner = QInputDialog::getText(this, tr("Sub-report"), tr("Sub-report name:"), QLineEdit::Normal,
                                      layout_.subReports.isEmpty() ? QString() : layout_.subReports.last().name, &ok);
        if (!ok || owner.isEmpty()) return;
        if (!layout_.findSubReport(owner)) {
          const QString pipe = QInputDialog::getText(this, tr("Sub-report"), tr("Pipeline of its rows:"),
                                                     QLineEdit::Normal, {}, &ok);
          if (!ok || pipe.isEmpty()) return;
          layout_.subReports.append(SubReportDef{owner, pipe, {}, {}, true, false, 0});
        }
      }
      addBand(kind, owner);
    });
  auto* bandButton = new QToolButton(this);
  bandButton->setText(tr("Add Band"));
  bandButton->setMenu(bandMenu);
  bandButton->setPopupMode(QToolButton::InstantPopup);
  toolBar_->addWidget(bandButton);
  QAction* del = toolBar_->addAction(tr("Delete"), this, &ReportDesigner::deleteSelection);
  del->setObjectName("deleteAction");
  toolBar_->addSeparator();
  toolBar_->addAction(tr("Zoom In"), this, [this] { view_->scale(1.25, 1.25); });
  toolBar_->addAction(tr("Zoom Out"), this, [this] { view_->scale(0.8, 0.8); });
  toolBar_->addSeparator();
  QAction* closeAct = toolBar_->addAction(tr("Close"), this, &QDialog::accept);
  closeAct->setObjectName("closeAction");

  auto* split = new QSplitter(this);
  lay->addWidget(split, 1);
  scene_ = new QGraphicsScene(this);
  view_ = new QGraphicsView(scene_);
  view_->setObjectName("designView");
  view_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  view_->setBackgroundBrush(QColor(210, 210, 210));
  view_->setDragMode(QGraphicsView::NoDrag);
  // At this scale a millimetre, 10 units, takes 4 pixels, and a page 2100 units wide would take
  // 840.
  view_->scale(0.4, 0.4);
  split->addWidget(view_);
  connect(scene_, &QGraphicsScene::selectionChanged, this, &ReportDesigner::onSelectionChanged);
  // Presses in the view arrive at its viewport, so eventFilter() has to watch that widget to catch
  // the click that places an item.
  view_->viewport()->installEventFilter(this);

  tabs_ = new QTabWidget(this);
  propScroll_ = new QScrollArea;
  propScroll_->setWidgetResizable(true);
  tabs_->addTab(propScroll_, tr("Properties"));
  auto* previewPage = new QWidget;
  auto* pl = new QVBoxLayout(previewPage);
  pl->setContentsMargins(0, 0, 0, 0);
  previewMessage_ = new QLabel;
  previewMessage_->setObjectName("previewMessage");
  previewMessage_->setWordWrap(true);
  previewMessage_->setStyleSheet("color: #a00000");
  pl->addWidget(previewMessage_);
  preview_ = new ReportPreviewWidget;
  preview_->setZoomMode(ReportPreviewWidget::ZoomMode::WholePage);
  pl->addWidget(preview_, 1);
  tabs_->addTab(previewPage, tr("Preview"));
  auto* sourcePage = new QWidget;
  auto* sl = new QVBoxLayout(sourcePage);
  source_ = new QPlainTextEdit;
  source_->setObjectName("sourceEdit");
  source_->setFont(QFont("DejaVu Sans Mono", 9));
  sl->addWidget(source_, 1);
  sourceMessage_ = new QLabel;
  sourceMessage_->setWordWrap(true);
  sl->addWidget(sourceMessage_);
  auto* apply = new QPushButton(tr("Apply"));
  apply->setObjectName("applySource");
  sl->addWidget(apply);
  connect(apply, &QPushButton::clicked, this, &ReportDesigner::applySource);
  tabs_->addTab(sourcePage, tr("Source"));
  split->addWidget(tabs_);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  tabs_->setMinimumWidth(380);
  // The indexes follow the order of the addTab() calls: 0 Properties, 1 Preview, 2 Source. The
  // source text is written from layout_ whenever its tab is opened, so typed text enters the
  // layout only through Apply.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int i) {
    if (i == 1) refreshPreview();
    if (i == 2) source_->setPlainText(QString::fromUtf8(layout_.toJsonBytes()));
  });

  previewTimer_ = new QTimer(this);
  // Each start() begins the 300 ms anew, so a run of quick edits is rendered once, after the last
  // of them. Nothing is rendered while another tab is in front; opening the Preview tab does it
  // then.
  previewTimer_->setSingleShot(true);
  previewTimer_->setInterval(300);
  connect(previewTimer_, &QTimer::timeout, this, [this] {
    if (tabs_->currentIndex() == 1) refreshPreview();
  });
  resize(1200, 800);
  // The first layout is shown last, because the rebuilds need scene_, propScroll_ and the rest to
  // exist.
  layout_ = ReportLayout::NewLayout();
  rebuildScene();
  rebuildProperties();
}

ReportDesigner::~ReportDesigner() {
  // Clearing the scene can change its selection. With its signals blocked, onSelectionChanged() is
  // not called on a designer that is being destroyed.
  QSignalBlocker b(scene_);
  scene_->clear();
}

void ReportDesigner::setReportLayout(const ReportLayout& layout) {
  layout_ = layout;
  layout_.sortBands();
  // The selection is a pair of indexes into the old layout, so it is dropped. Both at -1 means
  // that the report itself is selected and the panel shows its properties.
  selBand_ = selItem_ = -1;
  modified_ = false;
  rebuildScene();
  rebuildProperties();
  // Needed only while the Source tab is in front, as opening that tab writes the text anyway.
  if (tabs_->currentIndex() == 2) source_->setPlainText(QString::fromUtf8(layout_.toJsonBytes()));
  schedulePreview();
}

void ReportDesigner::setMayPrint(bool may) {
  mayPrint_ = may;
  for (QAction* a : preview_->toolBar()->actions())
    if (a->objectName() == QLatin1String("printAction")) {
      a->setEnabled(may);
      a->setVisible(may);
    }
  // The message for a report without rows is worded by mayPrint_, so a visible preview has to be
  // made again.
  schedulePreview();
}

// Returns true only when the layout was stored. Each earlier return leaves modified_ as it is, so
// that closing asks again, and confirmClose() keeps the window open on false.
bool ReportDesigner::save() {
  if (!commitPendingEdit()) return false;
  if (const QStringList problems = layout_.fitProblems(); !problems.isEmpty()) {
    MessageDlg(TMsgKind::Warning, QStringLiteral("The layout is not saved: it cannot print as designed.\n\n") +
                                      problems.join(u'\n'));
    return false;
  }
  QString err;
  bool ok;
  // A host's handler takes the place of the file: with one set, no file name is asked for or used.
  if (saveHandler_) {
    ok = saveHandler_(layout_, &err);
  } else {
    // The chosen name is kept, so later saves go to the same file without asking.
    if (fileName_.isEmpty()) {
      fileName_ = QFileDialog::getSaveFileName(this, tr("Save Layout"), layout_.name + ".json", tr("Report Layout (*.json)"));
      if (fileName_.isEmpty()) return false;
    }
    ok = layout_.saveToFile(fileName_, &err);
  }
  if (!ok) {
    // A handler may fail without giving a text; no box is shown then.
    if (!err.isEmpty()) QMessageBox::critical(this, tr("Error"), err);
    return false;
  }
  modified_ = false;
  Q_EMIT saved();
  return true;
}

// Returns the index of the new band or of the one that was already there, and -1 when the owner is
// not defined in the layout.
int ReportDesigner::addBand(BandKind kind, const QString& owner) {
  Band b;
  b.kind = kind;
  if (kind == BandKind::GroupHeader || kind == BandKind::GroupFooter) b.group = owner;
  if (kind == BandKind::SubHeader || kind == BandKind::SubDetail || kind == BandKind::SubFooter) b.subReport = owner;
  // One band of a kind (per group or sub-report): an existing one is selected instead.
  for (int i = 0; i < layout_.bands.size(); ++i) {
    const Band& x = layout_.bands[i];
    if (x.kind == kind && x.group.compare(b.group, Qt::CaseInsensitive) == 0 &&
        x.subReport.compare(b.subReport, Qt::CaseInsensitive) == 0) {
      selectBand(i);
      return i;
    }
  }
  // A band must not refer to a group or sub-report that the layout does not define, and a
  // sub-report band must name one. These checks come before the append, so a refusal leaves the
  // layout unchanged.
  if ((kind == BandKind::GroupHeader || kind == BandKind::GroupFooter) && !layout_.findGroup(owner)) return -1;
  if (!b.subReport.isEmpty() && !layout_.findSubReport(owner)) return -1;
  if (b.subReport.isEmpty() && (kind == BandKind::SubHeader || kind == BandKind::SubDetail || kind == BandKind::SubFooter))
    return -1;
  layout_.bands.append(b);
  layout_.sortBands();
  // Sorting can move the new band away from the end, so it is found again by kind and owner.
  int index = -1;
  for (int i = 0; i < layout_.bands.size(); ++i)
    if (layout_.bands[i].kind == kind && layout_.bands[i].group == b.group && layout_.bands[i].subReport == b.subReport) index = i;
  selBand_ = index;
  selItem_ = -1;
  changed(true);
  rebuildProperties();
  return index;
}

// Only arms the placing: the next press in the view is taken by eventFilter(), which adds the
// item, and Esc disarms it in keyPressEvent().
void ReportDesigner::beginPlacing(ItemKind kind) {
  placing_ = true;
  placingKind_ = kind;
  view_->viewport()->setCursor(Qt::CrossCursor);
}

bool ReportDesigner::eventFilter(QObject* watched, QEvent* e) {
  if (watched == view_->viewport() && placing_ && e->type() == QEvent::MouseButtonPress) {
    auto* me = static_cast<QMouseEvent*>(e);
    // One press ends the placing, whichever button it is and wherever it falls. Returning true
    // keeps it from the scene, where it would change the selection.
    placing_ = false;
    view_->viewport()->unsetCursor();
    if (me->button() != Qt::LeftButton) return true;
    const QPointF at = view_->mapToScene(me->position().toPoint());
    for (int i = 0; i < bandRects_.size(); ++i)
      if (bandRects_[i].contains(at)) {
        // Item positions count from their band's corner. The first band starts at y 40, below its
        // caption strip, so a click at (123, 96) gives (123, 56) and an item at (120, 60). A click
        // on a caption or beside the bands adds nothing.
        const QPointF local = at - bandRects_[i].topLeft();
        addItem(i, placingKind_, QPoint(snap(local.x()), snap(local.y())));
        break;
      }
    return true;
  }
  return QDialog::eventFilter(watched, e);
}

int ReportDesigner::addItem(int band, ItemKind kind, QPoint at) {
  if (band < 0 || band >= layout_.bands.size()) return -1;
  ReportItem it;
  it.kind = kind;
  it.x = std::max(0, at.x());
  it.y = std::max(0, at.y());
  const ItemKindUnit& unit = ItemKindUnitOf(kind);
  it.width = unit.newSize.width();
  it.height = unit.newSize.height();
  if (unit.initNew) {
    // The unit can fill a new item with the main pipeline's first column. firstField stays unset
    // when that pipeline is not registered or has no columns.
    NewItemContext context;
    for (auto* p : pipelines_)
      if (p->name().compare(layout_.pipeline, Qt::CaseInsensitive) == 0 && !p->fieldNames().isEmpty())
        context.firstField = p->fieldNames().first();
    unit.initNew(it, context);
  }
  Band& b = layout_.bands[band];
  // The height is cut to what is left of the band: an item 50 high placed at y 30 in a band of 60
  // becomes 30 high. At or below the band's lower edge it becomes 0.
  it.height = std::min(it.height, std::max(0, b.height - it.y));
  b.items.append(it);
  // Set before changed(), because the rebuilt scene marks the selected item by these indexes.
  selBand_ = band;
  selItem_ = int(b.items.size()) - 1;
  changed(true);
  rebuildProperties();
  return selItem_;
}

// Selecting is no edit: the views are rebuilt directly, without changed(), and the layout does not
// become modified.
void ReportDesigner::selectBand(int band) {
  selBand_ = band;
  selItem_ = -1;
  rebuildScene();
  rebuildProperties();
}

void ReportDesigner::selectItem(int band, int item) {
  selBand_ = band;
  selItem_ = item;
  rebuildScene();
  rebuildProperties();
}

bool ReportDesigner::deleteSelection() {
  if (selBand_ < 0 || selBand_ >= layout_.bands.size()) return false;
  if (selItem_ >= 0) {
    layout_.bands[selBand_].items.removeAt(selItem_);
    // The band stays selected, so the panel goes on to show its properties.
    selItem_ = -1;
  } else {
    // A band goes with all its items: asked first.
    const Band& b = layout_.bands[selBand_];
    const QString what = QStringLiteral("Delete the %1 band").arg(BandCaption(b)) +
                         (b.items.isEmpty() ? QString() : QStringLiteral(" and its %1 item(s)").arg(b.items.size())) +
                         QStringLiteral(" ?");
    if (!AskYesNo(what)) return false;
    layout_.bands.removeAt(selBand_);
    selBand_ = -1;
  }
  changed(true);
  rebuildProperties();
  return true;
}

// QVector::value() returns an empty rectangle for an index outside the bands.
QRectF ReportDesigner::bandSceneRect(int band) const { return bandRects_.value(band); }

QRectF ReportDesigner::itemSceneRect(int band, int item) const {
  if (band < 0 || band >= layout_.bands.size() || item < 0 || item >= layout_.bands[band].items.size()) return {};
  const ReportItem& it = layout_.bands[band].items[item];
  const QRectF b = bandSceneRect(band);
  // Uses the same minimum size as DesignItem, so the result is the rectangle that is drawn, also
  // for a line of zero height.
  return QRectF(b.left() + it.x, b.top() + it.y, std::max(kGrid, it.width), std::max(kGrid, it.height));
}

void ReportDesigner::itemGeometryEdited(const QVector<GeometryEdit>& edits) {
  bool any = false;
  for (const auto& e : edits) {
    // The edits come through a timer, and the layout may have become shorter in between, so the
    // indexes are checked before use.
    if (e.band < 0 || e.band >= layout_.bands.size() || e.item < 0 || e.item >= layout_.bands[e.band].items.size())
      continue;
    ReportItem& it = layout_.bands[e.band].items[e.item];
    it.x = e.rect.x();
    it.y = e.rect.y();
    it.width = e.rect.width();
    it.height = e.rect.height();
    any = true;
  }
  if (!any) return;
  // A single edited item becomes the selected one. After a move of several, the selection the
  // designer held stays as it was.
  if (edits.size() == 1) {
    selBand_ = edits[0].band;
    selItem_ = edits[0].item;
  }
  changed(true);
  rebuildProperties();
}

void ReportDesigner::bandHeightEdited(int band, int height) {
  if (band < 0 || band >= layout_.bands.size()) return;
  layout_.bands[band].height = std::max(kGrid, height);
  changed(true);
  // The panel needs new values only when it shows this very band.
  if (selBand_ == band && selItem_ < 0) rebuildProperties();
}

// The common end of an edit. With rebuild set the scene is made anew, which deletes each item and
// handle in it, so no caller may be inside an event of one of them.
void ReportDesigner::changed(bool rebuild) {
  modified_ = true;
  if (rebuild) rebuildScene();
  schedulePreview();
  Q_EMIT layoutChanged();
}

void ReportDesigner::schedulePreview() {
  if (previewTimer_) previewTimer_->start();
}

void ReportDesigner::refreshPreview() {
  // A layout is previewed with the data the report holds now; before the report has read any
  // (the window's queries are closed, its work tables empty) it shows the pages the layout prints
  // without rows (title, headers, summary, footers), never an empty preview.
  auto render = [this](const ReportLayout& layout, RenderedReport& doc, QString& error) {
    // Each rendering uses a new renderer with the registered pipelines. rendererSetup_ runs after
    // they are added and before render(), so a host can complete the renderer.
    ReportRenderer r(layout);
    for (auto* p : pipelines_) r.addPipeline(p);
    if (rendererSetup_) rendererSetup_(r);
    const bool ok = r.render(doc);
    if (!ok) error = r.error();
    return ok;
  };
  // Whether the main pipeline holds rows: a layout that prints when empty (a report card, whose
  // every item sits in its rows' band) shows a blank page without them, which is said as well.
  bool mainHasRows = true;
  for (auto* p : pipelines_)
    if (p && !layout_.pipeline.isEmpty() && p->name().compare(layout_.pipeline, Qt::CaseInsensitive) == 0) {
      // The test moves the pipeline's cursor, so it is reset before the look and again after it. A
      // row that comes with a failure counts as none. Without a matching pipeline mainHasRows
      // stays true and no message about missing rows is caused by it.
      p->reset();
      mainHasRows = p->next() && p->failure().isEmpty();
      p->reset();
      break;
    }
  RenderedReport doc;
  QString error;
  bool ok = render(layout_, doc, error);
  bool withoutRows = ok && !mainHasRows;
  if (ok && doc.pageCount() == 0 && !layout_.printWhenEmpty) {
    // The second rendering works on a copy, so that forcing printWhenEmpty never reaches the
    // layout being edited or saved.
    ReportLayout empty = layout_;
    empty.printWhenEmpty = true;
    ok = render(empty, doc, error);
    withoutRows = true;
  }
  if (ok) {
    previewError_.clear();
    if (withoutRows) {
      // Said, so that pages without their rows are not taken for a broken layout.
      // Rows come only from printing or previewing the report in its window, which needs the
      // right to print it: a user without it is told who can help.
      previewMessage_->setText(
          mayPrint_ ? tr("The report holds no rows yet, so the preview shows the layout without data. "
                         "Print or preview the report once from its window to see its rows here.")
                    : tr("The report holds no rows yet, so the preview shows the layout without data. You have no "
                         "right to print this report, so its rows cannot be shown here: ask a user who may print "
                         "it, or the supervisor, to check the layout with its rows, or ask the supervisor for the "
                         "right to print it."));
      previewMessage_->show();
    } else {
      previewMessage_->clear();
      previewMessage_->hide();
    }
    preview_->setDocument(std::move(doc));
  } else {
    // The document shown before stays in the preview, with the renderer's error above it.
    previewError_ = error;
    previewMessage_->setText(previewError_);
    previewMessage_->show();
  }
}

void ReportDesigner::applySource() {
  QString err;
  auto l = ReportLayout::fromJsonBytes(source_->toPlainText().toUtf8(), &err);
  if (!l) {
    // Source that cannot be parsed leaves layout_ and the selection untouched; only the message
    // changes.
    sourceMessage_->setText(err);
    return;
  }
  sourceMessage_->setText(tr("Applied."));
  layout_ = *l;
  layout_.sortBands();
  // The new layout may have other bands and items, so the old indexes mean nothing in it.
  selBand_ = selItem_ = -1;
  changed(true);
  rebuildProperties();
}

void ReportDesigner::rebuildScene() {
  // Makes onSelectionChanged() ignore the signals that setSelected() causes below; otherwise
  // building the scene would overwrite the selection it is meant to show. The blocker covers only
  // the clearing.
  rebuilding_ = true;
  {
    QSignalBlocker block(scene_);
    scene_->clear();
  }
  bandRects_.clear();
  // The width the bands have on paper: a page of 2100 with margins of 100 on both sides gives
  // 1900.
  const int width = layout_.page.pageWidth() - layout_.page.marginLeft - layout_.page.marginRight;
  double y = 0;
  QFont captionFont("DejaVu Sans");
  captionFont.setPixelSize(26);
  for (int i = 0; i < layout_.bands.size(); ++i) {
    const Band& b = layout_.bands[i];
    // The caption strip selects its band, also a band its items fill.
    auto* cap = scene_->addRect(0, y, width, kCaption, Qt::NoPen,
                                i == selBand_ && selItem_ < 0 ? QColor(235, 215, 140) : QColor(190, 200, 215));
    // Caption strips and bands carry their band's index under key 0, where onSelectionChanged()
    // reads it. Items carry none and are known by their type.
    cap->setData(0, i);
    cap->setFlag(QGraphicsItem::ItemIsSelectable);
    // The scene's selection stays the designer's: a click beside the bands then clears it and
    // brings back the report's own properties.
    if (i == selBand_ && selItem_ < 0) cap->setSelected(true);
    auto* capText = scene_->addSimpleText(bandCaption(b), captionFont);
    capText->setPos(8, y + 6);
    capText->setParentItem(cap);
    // Strips and bands are stacked: the first strip takes y 0 to 40, a band 100 high then runs
    // from 40 to 140, and the next strip starts at 140.
    y += kCaption;
    const QRectF br(0, y, width, std::max(kGrid, b.height));
    // Appended in the order of the bands, so that a position in bandRects_ is also the band's
    // index in the layout.
    bandRects_.append(br);
    auto* band = new QGraphicsRectItem(0, 0, br.width(), br.height());
    band->setPos(br.topLeft());
    band->setBrush(i == selBand_ && selItem_ < 0 ? QColor(255, 250, 225) : Qt::white);
    band->setPen(QPen(QColor(150, 150, 150), 0));
    band->setData(0, i);
    band->setFlag(QGraphicsItem::ItemIsSelectable);
    scene_->addItem(band);
    for (int k = 0; k < b.items.size(); ++k) {
      // The band item is the parent, which makes the item's position relative to the band and lets
      // itemChange() find the band's limits.
      auto* di = new DesignItem(this, i, k, b.items[k], band);
      if (i == selBand_ && k == selItem_) di->setSelected(true);
    }
    scene_->addItem(new BandHandle(this, i, br));
    y += br.height();
  }
  scene_->setSceneRect(-20, -20, width + 40, y + 60);
  rebuilding_ = false;
}

void ReportDesigner::onSelectionChanged() {
  if (rebuilding_) return;
  const auto sel = scene_->selectedItems();
  int band = -1, item = -1;
  // An item wins over any band or caption selected with it, hence the break. With nothing selected
  // both stay at -1, which brings up the report's properties.
  for (auto* g : sel) {
    if (auto* di = dynamic_cast<DesignItem*>(g)) {
      band = di->band();
      item = di->index();
      break;
    }
    if (g->data(0).isValid()) band = g->data(0).toInt();
  }
  // Rebuilding the panel for an unchanged selection would throw away the field the user may be
  // typing in.
  if (band == selBand_ && item == selItem_) return;
  selBand_ = band;
  selItem_ = item;
  // Not inside the scene's own signal: the panel is rebuilt once the event is done.
  QTimer::singleShot(0, this, [this] { rebuildProperties(); });
}

// Writes one property to whatever is selected: an item, else a band, else the report. The same
// name can therefore mean different things, as "height" does for an item and a band. Returns false
// for a name the target does not have and for a value that is refused; numbers out of range are
// brought into it rather than refused.
bool ReportDesigner::setProperty(const QString& name, const QVariant& v) {
  if (refusing_) return false;
  auto setFont = [&](std::optional<FontSpec>& f, const FontSpec& base) -> bool {
    // An item that follows the report's font gets a full copy of it with the first font property
    // set. From then on it has its own font and later changes of the report's font no longer reach
    // it.
    FontSpec s = f.value_or(base);
    if (name == "fontFamily") s.family = v.toString();
    else if (name == "fontSize") s.size = std::clamp(v.toDouble(), 1.0, 200.0);
    else if (name == "bold") s.bold = v.toBool();
    else if (name == "italic") s.italic = v.toBool();
    else if (name == "underline") s.underline = v.toBool();
    else return false;
    f = s;
    return true;
  };
  bool geometry = false;
  // Kept whole, both to compare the fit problems and to take the change back.
  const ReportLayout before = layout_;
  if (selBand_ >= 0 && selBand_ < layout_.bands.size() && selItem_ >= 0 && selItem_ < layout_.bands[selBand_].items.size()) {
    // A colour name that is not valid leaves the text colour as it is, while for the fill an
    // invalid or empty one is stored and means no fill.
    ReportItem& it = layout_.bands[selBand_].items[selItem_];
    if (name == "name") it.name = v.toString();
    else if (name == "text") it.text = v.toString();
    else if (name == "expression") it.expression = v.toString();
    else if (name == "file") it.file = v.toString();
    else if (name == "format") it.format = v.toString();
    else if (name == "visibleIf") it.visibleIf = v.toString();
    else if (name == "x") { it.x = std::max(0, v.toInt()); geometry = true; }
    else if (name == "y") { it.y = std::max(0, v.toInt()); geometry = true; }
    else if (name == "width") { it.width = std::max(0, v.toInt()); geometry = true; }
    else if (name == "height") { it.height = std::max(0, v.toInt()); geometry = true; }
    else if (name == "align") it.align = HAlign(std::clamp(v.toInt(), 0, 2));
    else if (name == "color") it.color = QColor(v.toString()).isValid() ? QColor(v.toString()) : it.color;
    else if (name == "fillColor") it.fillColor = QColor(v.toString());
    else if (name == "wordWrap") it.wordWrap = v.toBool();
    else if (name == "stretch") it.stretch = v.toBool();
    else if (name == "blankWhenZero") it.blankWhenZero = v.toBool();
    else if (name == "border") it.border = v.toBool();
    else if (name == "penWidth") it.penWidth = std::max(0, v.toInt());
    else if (name == "scale") it.scale = PictureScale(std::clamp(v.toInt(), 0, 2));
    else if (name == "repeatOver") it.repeatOver = v.toString().trimmed();
    else if (name == "repeatStep") it.repeatStep = std::max(0, v.toInt());
    else if (name == "repeatSpan") it.repeatSpan = std::max(0, v.toInt());
    else if (!setFont(it.font, layout_.font)) return false;
  } else if (selBand_ >= 0 && selBand_ < layout_.bands.size()) {
    Band& b = layout_.bands[selBand_];
    // The same minimum as in bandHeightEdited(), so a band can be neither dragged nor typed below
    // one grid step.
    if (name == "height") { b.height = std::max(kGrid, v.toInt()); geometry = true; }
    else if (name == "visibleIf") b.visibleIf = v.toString();
    else if (name == "newPageBefore") b.newPageBefore = v.toBool();
    else if (name == "newPageAfter") b.newPageAfter = v.toBool();
    else return false;
  } else {
    PageSetup& p = layout_.page;
    if (name == "name") layout_.name = v.toString();
    else if (name == "description") layout_.description = v.toString();
    else if (name == "pipeline") layout_.pipeline = v.toString();
    else if (name == "rowLimit") layout_.rowLimit = std::max(0, v.toInt());
    else if (name == "printWhenEmpty") layout_.printWhenEmpty = v.toBool();
    else if (name == "printDialog") layout_.printDialog = v.toBool();
    else if (name == "paper") { p.paper = v.toString(); geometry = true; }
    else if (name == "orientation") { p.orientation = v.toInt() ? Orientation::Landscape : Orientation::Portrait; geometry = true; }
    else if (name == "customWidth") { p.customWidth = std::max(100, v.toInt()); geometry = true; }
    else if (name == "customHeight") { p.customHeight = std::max(100, v.toInt()); geometry = true; }
    else if (name == "marginLeft") { p.marginLeft = std::max(0, v.toInt()); geometry = true; }
    else if (name == "marginTop") p.marginTop = std::max(0, v.toInt());
    else if (name == "marginRight") { p.marginRight = std::max(0, v.toInt()); geometry = true; }
    else if (name == "marginBottom") p.marginBottom = std::max(0, v.toInt());
    else if (name == "fontFamily") layout_.font.family = v.toString();
    else if (name == "fontSize") layout_.font.size = std::clamp(v.toDouble(), 1.0, 200.0);
    else return false;
  }
  // A value that makes a band or an item unable to fit its page is refused, naming it; what
  // did not fit before (a layout made elsewhere) is left to be mended and does not block this.
  const QStringList was = before.fitProblems();
  // Problems are compared as texts: one that was worded just the same before the change does not
  // count as caused by it.
  QStringList added;
  for (const QString& problem : layout_.fitProblems())
    if (!was.contains(problem)) added << problem;
  if (!added.isEmpty()) {
    // Taken back before the box opens, since events go on being handled while it is shown and must
    // meet the old layout.
    layout_ = before;
    {
      // The box takes the focus from the field: what that field or another one reports meanwhile
      // is not taken (the panel shows the layout again once the box is answered).
      const QScopedValueRollback busy(refusing_, true);
      MessageDlg(TMsgKind::Warning, added.join(u'\n') + QStringLiteral("\n\nThe value is not taken."));
    }
    // The field shows the value before again and has the focus, to be mended.
    refocus_ = name;
    // When the call comes through fromPanel() this only marks the panel as stale, and refocus_
    // waits until the rebuild is made.
    rebuildProperties();
    return false;
  }
  Q_UNUSED(geometry)
  changed(true);
  return true;
}

// Runs the handler of a panel control with rebuilds of the panel held back. panelBusy_ counts
// nested calls, since a message box inside one handler can let another run. Requests made
// meanwhile are joined into a single rebuild when the outermost handler ends, and the guard does
// this even if the handler throws.
void ReportDesigner::fromPanel(const std::function<void()>& handler) {
  ++panelBusy_;
  const auto done = qScopeGuard([this] {
    if (--panelBusy_ == 0 && panelStale_) {
      panelStale_ = false;
      rebuildProperties();
    }
  });
  handler();
}

void ReportDesigner::rebuildProperties() {
  if (panelBusy_ > 0) {
    panelStale_ = true;
    return;
  }
  // The panel is made anew; the old one goes once the event being handled is done (its controls
  // may still be inside their own events), silent meanwhile.
  if (QWidget* old = propScroll_->widget()) {
    // Hiding a field that has the focus makes it report the end of its editing, so its signals are
    // blocked first. Otherwise the old panel could write into the layout while the new one is
    // made.
    for (QWidget* w : old->findChildren<QWidget*>()) w->blockSignals(true);
    old->hide();
    // setWidget() deletes the widget the scroll area still holds. Taking the old panel out first
    // is what lets deleteLater() decide when it goes.
    propScroll_->takeWidget();
    old->setParent(this);  // hidden, and gone with the designer at the latest
    old->deleteLater();
  }
  propPanel_ = new QWidget;
  propForm_ = new QFormLayout(propPanel_);
  // The property panel shows its values whole: its fields take the panel's width, and the panel
  // is as wide as its widest field needs.
  propForm_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  // Runs on leaving the function, when all rows have been added, so the scroll area receives a
  // finished panel.
  const auto show = qScopeGuard([this] {
    propScroll_->setWidget(propPanel_);
    if (refocus_.isEmpty()) return;
    const QPointer<QWidget> field = propPanel_->findChild<QWidget*>("prop_" + refocus_);
    // Cleared at once, so that a later rebuild does not pull the focus back to this field.
    refocus_.clear();
    if (!field) return;
    // The focus is set once the current event is done. The panel may be replaced before that, so
    // the field is held by a QPointer and tested again.
    QTimer::singleShot(0, field, [field] {
      if (!field || !field->isVisible()) return;
      field->setFocus(Qt::OtherFocusReason);
      if (auto* spin = qobject_cast<QAbstractSpinBox*>(field.data())) spin->selectAll();
      if (auto* edit = qobject_cast<QLineEdit*>(field.data())) edit->selectAll();
    });
  });
  auto line = [this](const QString& label, const QString& prop, const QString& value) {
    auto* e = new QLineEdit(value);
    e->setObjectName("prop_" + prop);
    // Whole up to a width the panel keeps beside its labels; a longer value scrolls in its field.
    e->setMinimumWidth(std::min(180, e->fontMetrics().horizontalAdvance(value) + 24));
    connect(e, &QLineEdit::editingFinished, this, [this, e, prop] {
      // editingFinished also comes when the focus leaves an untouched field, and a second time
      // after Return. The flag lets only typed text through, and is cleared first so that the
      // focus lost to a warning box does not send the same text again.
      if (!e->isModified()) return;
      e->setModified(false);
      fromPanel([&] { setProperty(prop, e->text()); });
    });
    propForm_->addRow(label, e);
  };
  auto number = [this](const QString& label, const QString& prop, int value, int min, int max) {
    auto* s = new QSpinBox;
    s->setObjectName("prop_" + prop);
    s->setRange(min, max);
    // Filled before the signal is connected, so showing a value does not count as an edit; the
    // tick box below keeps the same order.
    s->setValue(value);
    // With tracking off, typing 150 reports 150 once and not 1, 15 and 150, each of which would be
    // checked and could be refused.
    s->setKeyboardTracking(false);
    connect(s, qOverload<int>(&QSpinBox::valueChanged), this,
            [this, prop](int v) { fromPanel([&] { setProperty(prop, v); }); });
    propForm_->addRow(label, s);
  };
  auto check = [this](const QString& label, const QString& prop, bool value) {
    auto* c = new QCheckBox(label);
    c->setObjectName("prop_" + prop);
    c->setChecked(value);
    connect(c, &QCheckBox::toggled, this, [this, prop](bool v) { fromPanel([&] { setProperty(prop, v); }); });
    propForm_->addRow(QString(), c);
  };
  auto choice = [this](const QString& label, const QString& prop, const QStringList& items, int current) {
    auto* c = new QComboBox;
    c->setObjectName("prop_" + prop);
    c->addItems(items);
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    c->setCurrentIndex(current);
    // activated comes only from a choice by the user, never from setCurrentIndex().
    connect(c, qOverload<int>(&QComboBox::activated), this,
            [this, prop](int v) { fromPanel([&] { setProperty(prop, v); }); });
    propForm_->addRow(label, c);
  };
  auto font = [&](const FontSpec& f) {
    auto* fc = new QFontComboBox;
    fc->setObjectName("prop_fontFamily");
    // As wide as a font's name needs, not as the widest name the machine has.
    fc->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    fc->setMinimumContentsLength(12);
    fc->setCurrentFont(QFont(f.family));
    connect(fc, &QFontComboBox::currentFontChanged, this,
            [this](const QFont& qf) { fromPanel([&] { setProperty("fontFamily", qf.family()); }); });
    propForm_->addRow(tr("Font"), fc);
    // The spin box holds whole points: a size of 9.5 shows as 9, and the layout keeps 9.5 until
    // the number is changed.
    number(tr("Size (pt)"), "fontSize", int(f.size), 1, 200);
  };
  // The same test as in setProperty(), so the fields shown are those of the target their values
  // will be written to.
  const bool haveItem = selBand_ >= 0 && selBand_ < layout_.bands.size() && selItem_ >= 0 &&
                        selItem_ < layout_.bands[selBand_].items.size();
  if (haveItem) {
    const ReportItem& it = layout_.bands[selBand_].items[selItem_];
    propForm_->addRow(tr("Item"), new QLabel(ItemKindName(it.kind)));
    line(tr("Name"), "name", it.name);
    // The item's kind decides through uses() which of the following fields appear; name,
    // visibility, geometry and the repeat settings are there for every kind.
    const ItemKindUnit& unit = ItemKindUnitOf(it.kind);
    if (unit.uses(kPropText)) line(tr("Text ({expr} parts)"), "text", it.text);
    if (unit.uses(kPropExpression)) line(tr("Expression"), "expression", it.expression);
    if (unit.uses(kPropFile)) line(tr("File"), "file", it.file);
    if (unit.uses(kPropScale))
      choice(tr("Scale"), "scale", {tr("Stretch"), tr("Keep aspect"), tr("None")}, int(it.scale));
    if (unit.uses(kPropFormat)) line(tr("Format"), "format", it.format);
    line(tr("Visible if"), "visibleIf", it.visibleIf);
    number("X (0.1 mm)", "x", it.x, 0, 20000);
    number("Y (0.1 mm)", "y", it.y, 0, 20000);
    number(tr("Width (0.1 mm)"), "width", it.width, 0, 20000);
    number(tr("Height (0.1 mm)"), "height", it.height, 0, 20000);
    if (unit.uses(kPropFont)) {
      font(it.font.value_or(layout_.font));
      check(tr("Bold"), "bold", it.font.value_or(layout_.font).bold);
      check(tr("Italic"), "italic", it.font.value_or(layout_.font).italic);
      check(tr("Underline"), "underline", it.font.value_or(layout_.font).underline);
    }
    if (unit.uses(kPropAlign)) choice(tr("Alignment"), "align", {tr("Left"), tr("Centre"), tr("Right")}, int(it.align));
    if (unit.uses(kPropWordWrap)) check(tr("Word wrap"), "wordWrap", it.wordWrap);
    if (unit.uses(kPropStretch)) check(tr("Stretch"), "stretch", it.stretch);
    if (unit.uses(kPropBlankWhenZero)) check(tr("Blank when zero"), "blankWhenZero", it.blankWhenZero);
    if (unit.uses(kPropBorder)) check(tr("Border"), "border", it.border);
    if (unit.uses(kPropColor)) line(tr("Colour"), "color", it.color.name());
    if (unit.uses(kPropFillColor))
      line(tr("Fill colour"), "fillColor", it.fillColor.isValid() ? it.fillColor.name() : QString());
    // The pen field also appears for an item with a border, even if its kind does not list a pen
    // width.
    if (unit.uses(kPropPenWidth) || it.border) number(tr("Pen (0.1 mm)"), "penWidth", it.penWidth, 0, 100);
    line(tr("Repeat over"), "repeatOver", it.repeatOver);
    number(tr("Repeat step (0.1 mm)"), "repeatStep", it.repeatStep, 0, 20000);
    number(tr("Repeat span (0.1 mm)"), "repeatSpan", it.repeatSpan, 0, 20000);
  } else if (selBand_ >= 0 && selBand_ < layout_.bands.size()) {
    const Band& b = layout_.bands[selBand_];
    propForm_->addRow(tr("Band"), new QLabel(bandCaption(b)));
    number(tr("Height (0.1 mm)"), "height", b.height, kGrid, 20000);
    line(tr("Visible if"), "visibleIf", b.visibleIf);
    check(tr("New page before"), "newPageBefore", b.newPageBefore);
    check(tr("New page after"), "newPageAfter", b.newPageAfter);
  } else {
    propForm_->addRow(tr("Report"), new QLabel(tr("(nothing selected)")));
    line(tr("Name"), "name", layout_.name);
    line(tr("Description"), "description", layout_.description);
    line(tr("Main pipeline"), "pipeline", layout_.pipeline);
    number(tr("First rows only (0: all)"), "rowLimit", layout_.rowLimit, 0, 1000000);
    check(tr("Print when empty"), "printWhenEmpty", layout_.printWhenEmpty);
    check(tr("Ask with the print dialog"), "printDialog", layout_.printDialog);
    const QStringList papers = PaperNames();
    int pi = int(papers.indexOf(layout_.page.paper));
    // A paper that is not in the list is shown as the last entry. The layout's own value stays,
    // since filling the box reports nothing.
    choice(tr("Paper"), "paper", papers, pi < 0 ? int(papers.size()) - 1 : pi);
    auto* paperBox = propPanel_->findChild<QComboBox*>("prop_paper");
    // choice() has connected a handler that passes the index, but the paper is stored by name:
    // without this, choosing the third entry would store "2".
    disconnect(paperBox, nullptr, this, nullptr);
    connect(paperBox, qOverload<int>(&QComboBox::activated), this,
            [this, paperBox](int) { fromPanel([&] { setProperty("paper", paperBox->currentText()); }); });
    choice(tr("Orientation"), "orientation", {tr("Portrait"), tr("Landscape")},
           layout_.page.orientation == Orientation::Landscape ? 1 : 0);
    number(tr("Custom width (0.1 mm)"), "customWidth", layout_.page.customWidth, 100, 20000);
    number(tr("Custom height (0.1 mm)"), "customHeight", layout_.page.customHeight, 100, 20000);
    number(tr("Left margin"), "marginLeft", layout_.page.marginLeft, 0, 5000);
    number(tr("Top margin"), "marginTop", layout_.page.marginTop, 0, 5000);
    number(tr("Right margin"), "marginRight", layout_.page.marginRight, 0, 5000);
    number(tr("Bottom margin"), "marginBottom", layout_.page.marginBottom, 0, 5000);
    font(layout_.font);
    auto* note = new QLabel(tr("Groups, sub-reports and variables are edited on the Source page."));
    note->setWordWrap(true);
    propForm_->addRow(note);
  }
}

bool ReportDesigner::commitPendingEdit() {
  // The tool bar's buttons and Esc leave the focus in the field being typed in, so the field
  // never reports that it was left: what it holds is taken here, before a save or a close.
  QWidget* field = focusWidget();
  // Focus outside the property panel means that nothing is pending there.
  if (!field || !propPanel_->isAncestorOf(field)) return true;
  // A number field keeps the focus itself (its text line passes the focus on to it).
  auto* number = qobject_cast<QSpinBox*>(field);
  if (!number) number = qobject_cast<QSpinBox*>(field->parentWidget());
  if (number && number->objectName().startsWith("prop_")) {
    const int was = number->value();
    {
      QSignalBlocker quiet(number);
      // Turns the typed text into the value. The signal is blocked because valueChanged would
      // write the value through the panel's handler, and its refusal would not reach the caller.
      number->interpretText();
    }
    if (number->value() == was) return true;
    // Cuts off the five characters of "prop_", so "prop_width" sets "width". False means the value
    // was refused, and it stops the save or close that asked.
    return setProperty(number->objectName().mid(5), number->value());
  }
  if (auto* edit = qobject_cast<QLineEdit*>(field); edit && edit->objectName().startsWith("prop_") && edit->isModified()) {
    // Cleared before the value is written, so the field does not send the same text again when it
    // loses the focus.
    edit->setModified(false);
    return setProperty(edit->objectName().mid(5), edit->text());
  }
  return true;
}

bool ReportDesigner::confirmClose() {
  // Comes before the test of modified_, because taking over a typed value can be the very edit
  // that sets it.
  if (!commitPendingEdit()) return false;
  if (!modified_) return true;
  const auto answer = MessageDlg(TMsgKind::Confirmation, windowTitle() + QStringLiteral(": Save changes ?"),
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
  // Yes closes only if the save went through, No closes without saving, and any other answer keeps
  // the window open.
  if (answer == QMessageBox::Yes) return save();
  return answer == QMessageBox::No;
}

void ReportDesigner::done(int result) {
  // Esc, the tool bar's Close and the window's own close button all end here.
  if (!confirmClose()) return;
  QDialog::done(result);
}

void ReportDesigner::keyPressEvent(QKeyEvent* e) {
  // The return matters: passed on, Esc would close the dialog instead of only ending the placing.
  if (e->key() == Qt::Key_Escape && placing_) {
    placing_ = false;
    view_->viewport()->unsetCursor();
    return;
  }
  // Arrows move the selected item by a millimetre; with Shift they change its size.
  const bool arrow = e->key() == Qt::Key_Left || e->key() == Qt::Key_Right || e->key() == Qt::Key_Up ||
                     e->key() == Qt::Key_Down;
  if (arrow && selBand_ >= 0 && selBand_ < layout_.bands.size() && selItem_ >= 0 &&
      selItem_ < layout_.bands[selBand_].items.size()) {
    const int dx = e->key() == Qt::Key_Left ? -kGrid : e->key() == Qt::Key_Right ? kGrid : 0;
    const int dy = e->key() == Qt::Key_Up ? -kGrid : e->key() == Qt::Key_Down ? kGrid : 0;
    const ReportItem& it = layout_.bands[selBand_].items[selItem_];
    QRect r(it.x, it.y, it.width, it.height);
    // Steps are relative and not snapped, so an item at x 13 moves to 23. Shift with Left makes a
    // width of 25 into 15, then 5, then 0. Neither position nor size goes below 0.
    if (e->modifiers() & Qt::ShiftModifier) r.setSize(QSize(std::max(0, it.width + dx), std::max(0, it.height + dy)));
    else r.moveTo(std::max(0, it.x + dx), std::max(0, it.y + dy));
    // Called directly, without a timer, as the dialog handles this key and no scene item does.
    itemGeometryEdited({{selBand_, selItem_, r}});
    return;
  }
  // Only with the focus in the view, so that Delete pressed in a property field never removes an
  // item or band.
  if (e->key() == Qt::Key_Delete && view_->hasFocus()) {
    deleteSelection();
    return;
  }
  QDialog::keyPressEvent(e);
}

}  // namespace qv::report
