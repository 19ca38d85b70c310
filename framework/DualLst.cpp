/*
 * Lets the user move items between two lists by button, double click or drag, and places the lists
 * around the buttons. Each of these routes ends in Include, IncludeAll, Exclude or ExcludeAll,
 * which call moveSelected or moveAll; those two check the read-only flag and emit Changed. A drop
 * moves nothing by itself: the receiving list signals DroppedFromPartner and the panel moves the
 * other list's selection. The geometry is computed by hand, with MinimumPanelSize and relayout
 * sharing the same spacing, so a gap changed in one must be changed in the other.
 */
#include "DualLst.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QResizeEvent>

namespace {
constexpr int kObjectRole = Qt::UserRole + 1;
// Both arrays are indexed by TDualLstBtnKind, so their order must follow the enum's.
const char* const kCaptions[] = {"Include", "Include All", "Exclude", "Exclude All"};
const char* const kNames[] = {"btnInclude", "btnIncludeAll", "btnExclude", "btnExcludeAll"};
}  // namespace

TDualLstBtn::TDualLstBtn(TDualLstBtnKind kind, QWidget* parent)
    : QPushButton(QString::fromLatin1(kCaptions[int(kind)]), parent), kind_(kind) {
  setObjectName(QString::fromLatin1(kNames[int(kind)]));
  setFont(QApplication::font());  // not the panel's font
  setFixedHeight(BtnHeight);
  resize(BtnWidth, BtnHeight);
}

TDualListBox::TDualListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDefaultDropAction(Qt::MoveAction);
}

void TDualListBox::dragEnterEvent(QDragEnterEvent* e) {
  // A drag that starts in this same list is accepted here but ignored by dropEvent, so dragging
  // does not reorder a list.
  if (e->source() == Partner || e->source() == this) e->acceptProposedAction();
  else e->ignore();
}

void TDualListBox::dragMoveEvent(QDragMoveEvent* e) {
  if (e->source() == Partner || e->source() == this) e->acceptProposedAction();
  else e->ignore();
}

void TDualListBox::dropEvent(QDropEvent* e) {
  // The panel moves the items itself; the list's own copying is not used.
  if (e->source() == Partner) {
    // The sending list removes its dragged rows itself when a drag ends as a move; IgnoreAction
    // prevents that on top of the panel's own move.
    e->setDropAction(Qt::IgnoreAction);
    e->accept();
    Q_EMIT DroppedFromPartner();
  } else {
    e->ignore();
  }
}

TDualLst::TDualLst(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::NoFrame);
  sourceLabel_ = new QLabel(QStringLiteral("Source"), this);
  sourceLabel_->setObjectName(QStringLiteral("lblSource"));
  targetLabel_ = new QLabel(QStringLiteral("Target"), this);
  targetLabel_->setObjectName(QStringLiteral("lblTarget"));
  source_ = new TDualListBox(this);
  source_->setObjectName(QStringLiteral("lstSource"));
  target_ = new TDualListBox(this);
  target_->setObjectName(QStringLiteral("lstTarget"));
  // The drag handlers compare the drag's source with Partner, so the link is needed in both
  // directions.
  source_->Partner = target_;
  target_->Partner = source_;
  for (int i = 0; i < 4; ++i) {
    buttons_[i] = new TDualLstBtn(TDualLstBtnKind(i), this);
    connect(buttons_[i], &QPushButton::clicked, this, [this, i] { PressButton(TDualLstBtnKind(i)); });
  }
  // The move works on the list's whole selection, not on the item the signal carries.
  connect(source_, &QListWidget::itemDoubleClicked, this, [this] { Include(); });
  connect(target_, &QListWidget::itemDoubleClicked, this, [this] { Exclude(); });
  connect(target_, &TDualListBox::DroppedFromPartner, this, [this] { Include(); });
  connect(source_, &TDualListBox::DroppedFromPartner, this, [this] { Exclude(); });
  connect(source_, &QListWidget::itemClicked, this, [this] { Q_EMIT SourceClick(); });
  connect(target_, &QListWidget::itemClicked, this, [this] { Q_EMIT TargetClick(); });
  setMinimumSize(MinimumPanelSize());
  resize(MinimumPanelSize().expandedTo(QSize(360, 200)));
  relayout();
}

QString TDualLst::SourceCaption() const { return sourceLabel_->text(); }
void TDualLst::SetSourceCaption(const QString& s) { sourceLabel_->setText(s); }
QString TDualLst::TargetCaption() const { return targetLabel_->text(); }
void TDualLst::SetTargetCaption(const QString& s) { targetLabel_->setText(s); }

QList<TDualLstItem> TDualLst::items(const QListWidget* list) {
  QList<TDualLstItem> out;
  for (int i = 0; i < list->count(); ++i)
    out.append({list->item(i)->text(), list->item(i)->data(kObjectRole)});
  return out;
}

// Replaces the whole content without emitting Changed, and does so in read-only mode too.
void TDualLst::setItems(QListWidget* list, const QList<TDualLstItem>& items) {
  list->clear();
  for (const auto& it : items) {
    auto* item = new QListWidgetItem(it.Text, list);
    item->setData(kObjectRole, it.Object);
  }
}

void TDualLst::SetSourceItems(const QStringList& texts) {
  QList<TDualLstItem> l;
  for (const auto& t : texts) l.append({t, {}});
  setItems(source_, l);
}
void TDualLst::SetTargetItems(const QStringList& texts) {
  QList<TDualLstItem> l;
  for (const auto& t : texts) l.append({t, {}});
  setItems(target_, l);
}
QStringList TDualLst::SourceTexts() const {
  QStringList l;
  for (const auto& it : SourceItems()) l << it.Text;
  return l;
}
QStringList TDualLst::TargetTexts() const {
  QStringList l;
  for (const auto& it : TargetItems()) l << it.Text;
  return l;
}

bool TDualLst::moveSelected(QListWidget* from, QListWidget* to) {
  if (readOnly_) return false;
  QList<QListWidgetItem*> moved;
  // The index advances only past items that stay, because takeItem shifts the next one into row i:
  // with rows 0 and 1 selected, the second is found at 0 once the first is taken.
  for (int i = 0; i < from->count();) {
    QListWidgetItem* item = from->item(i);
    if (item->isSelected()) {
      // takeItem gives up ownership and addItem passes it to the other list, so the same item
      // travels with its text and attached value.
      QListWidgetItem* taken = from->takeItem(i);
      taken->setSelected(false);
      to->addItem(taken);
      moved << taken;
    } else {
      ++i;
    }
  }
  if (moved.isEmpty()) return false;
  // The items moved are the other list's selection (and its current item), so what is done next
  // to "the selected items" (the rights ticked for the windows just granted) is done to them.
  to->setCurrentItem(moved.first(), QItemSelectionModel::NoUpdate);
  // Drops what was selected there before, so that just the moved items end up selected.
  to->clearSelection();
  for (QListWidgetItem* item : moved) item->setSelected(true);
  Q_EMIT Changed();
  return true;
}

bool TDualLst::moveAll(QListWidget* from, QListWidget* to) {
  if (readOnly_ || from->count() == 0) return false;
  // Taking row 0 each time keeps the order. Unlike moveSelected, this does not select the moved
  // items in the other list.
  while (from->count() > 0) {
    QListWidgetItem* taken = from->takeItem(0);
    taken->setSelected(false);
    to->addItem(taken);
  }
  Q_EMIT Changed();
  return true;
}

void TDualLst::Include() { moveSelected(source_, target_); }
void TDualLst::IncludeAll() { moveAll(source_, target_); }
void TDualLst::Exclude() { moveSelected(target_, source_); }
void TDualLst::ExcludeAll() { moveAll(target_, source_); }

void TDualLst::PressButton(TDualLstBtnKind kind) {
  switch (kind) {
    case TDualLstBtnKind::bInclude: Include(); break;
    case TDualLstBtnKind::bIncludeAll: IncludeAll(); break;
    case TDualLstBtnKind::bExclude: Exclude(); break;
    case TDualLstBtnKind::bExcludeAll: ExcludeAll(); break;
  }
  // Sent after the move, and also when nothing was moved; Changed is the signal that tells of a
  // real move.
  Q_EMIT ButtonClick(kind);
}

// Disables the buttons and dragging. Double clicks stay connected and are stopped by the readOnly_
// test in the move methods.
void TDualLst::SetReadOnly(bool ro) {
  readOnly_ = ro;
  for (auto* b : buttons_) b->setEnabled(!ro);
  for (auto* l : {source_, target_}) {
    l->setDragEnabled(!ro);
    l->setAcceptDrops(!ro);
    l->setDragDropMode(ro ? QAbstractItemView::NoDragDrop : QAbstractItemView::DragDrop);
  }
}

void TDualLst::SetNumOfButton(int n) {
  // Sets how many buttons room is reserved for. Four exist, so a smaller n counts as 4 and a
  // larger one just adds space.
  numOfButton_ = std::max(4, n);
  setMinimumSize(MinimumPanelSize());
  relayout();
}

void TDualLst::SetKind(TDualLstKind k) {
  kind_ = k;
  setMinimumSize(MinimumPanelSize());
  relayout();
}

int TDualLst::ButtonWidth() const {
  int w = TDualLstBtn::BtnWidth;
  for (const TDualLstBtn* b : buttons_)
    if (b) w = std::max(w, b->sizeHint().width());
  return w;
}

bool TDualLst::event(QEvent* e) {
  const bool done = QFrame::event(e);
  // The panel has no QLayout, so a visible button whose size hint changes posts LayoutRequest
  // here; Show catches up on changes made while hidden.
  if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::Show) {
    setMinimumSize(MinimumPanelSize());
    relayout();
  }
  return done;
}

// With a font height of 16 and four buttons 83 wide, vertical gives 297 by 155 and horizontal 347
// by 163. The final -5 removes the gap after the last button.
QSize TDualLst::MinimumPanelSize() const {
  const int fh = std::abs(fontMetrics().height());
  const int bw = ButtonWidth(), bh = TDualLstBtn::BtnHeight;
  if (kind_ == TDualLstKind::kVertical)
    return {3 * bw + 48, (fh + 4) * 2 + numOfButton_ * (bh + 5) - 5};
  return {numOfButton_ * (bw + 5) - 5, (fh + 4) * 2 + 3 * bh + 48};
}

void TDualLst::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  relayout();
}

void TDualLst::relayout() {
  const QSize minSize = MinimumPanelSize();
  // Never lays out below the minimum, so a panel squeezed smaller is cut off at its edge instead
  // of giving the lists negative widths.
  const int w = std::max(width(), minSize.width());
  const int h = std::max(height(), minSize.height());
  const int labelH = std::abs(fontMetrics().height()) + 4;
  const int bw = ButtonWidth(), bh = TDualLstBtn::BtnHeight;
  for (auto* b : buttons_) b->resize(bw, bh);
  if (kind_ == TDualLstKind::kVertical) {
    const int left = (w - bw) / 2;
    // Centres the minimum block: with height 200, minimum 155 and labels 20 high, the first button
    // sits at 22 + 20 + 2 = 44.
    int top = (h - minSize.height()) / 2 + labelH + 2;
    for (auto* b : buttons_) {
      b->move(left, top);
      top += bh + 5;
    }
    sourceLabel_->setGeometry(0, 0, left - 8, labelH);
    source_->setGeometry(0, labelH, left - 8, h - labelH);
    const int tl = left + bw + 8;
    targetLabel_->setGeometry(tl, 0, w - tl, labelH);
    target_->setGeometry(tl, labelH, w - tl, h - labelH);
  } else {
    // The button row is centred and the lists share the rest. With height 200 and labels 20 high,
    // top is 87, the source list is 59 high, the target label starts at 120 and its list is 60
    // high.
    const int top = (h - bh) / 2;
    int left = (w - minSize.width()) / 2;
    for (auto* b : buttons_) {
      b->move(left, top);
      left += bw + 5;
    }
    sourceLabel_->setGeometry(0, 0, w, labelH);
    source_->setGeometry(0, labelH, w, std::max(0, top - 8 - labelH));
    const int tt = top + bh + 8;
    targetLabel_->setGeometry(0, tt, w, labelH);
    target_->setGeometry(0, tt + labelH, w, std::max(0, h - tt - labelH));
  }
}
