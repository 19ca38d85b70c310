#pragma once
// TDualLst: a source list and a target list with the buttons Include, Include All, Exclude and
// Exclude All (the rights dialogs grant and withdraw rights with it). Items keep the value
// attached to them when they move, so callers can attach data (a rights mask, an identifier).
// Double clicks and dragging between the lists move items too; ReadOnly stops every move.
#include <QFrame>
#include <QList>
#include <QListWidget>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QVariant>

class QLabel;

enum class TDualLstBtnKind { bInclude, bIncludeAll, bExclude, bExcludeAll };
enum class TDualLstKind { kVertical, kHorizontal };

struct TDualLstItem {
  QString Text;
  QVariant Object;
  bool operator==(const TDualLstItem&) const = default;
};

class TDualLstBtn : public QPushButton {
  Q_OBJECT
 public:
  TDualLstBtn(TDualLstBtnKind kind, QWidget* parent);
  TDualLstBtnKind Kind() const { return kind_; }
  static constexpr int BtnWidth = 83;  // at least; wider for a longer (translated) caption
  static constexpr int BtnHeight = 25;

 private:
  TDualLstBtnKind kind_;
};

// One of the two lists: it accepts items dragged from its partner.
class TDualListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit TDualListBox(QWidget* parent = nullptr);
  QListWidget* Partner = nullptr;
 Q_SIGNALS:
  void DroppedFromPartner();

 protected:
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
};

class TDualLst : public QFrame {
  Q_OBJECT
 public:
  explicit TDualLst(QWidget* parent = nullptr);

  QString SourceCaption() const;
  void SetSourceCaption(const QString& s);
  QString TargetCaption() const;
  void SetTargetCaption(const QString& s);

  QList<TDualLstItem> SourceItems() const { return items(source_); }
  QList<TDualLstItem> TargetItems() const { return items(target_); }
  void SetSourceItems(const QList<TDualLstItem>& items) { setItems(source_, items); }
  void SetTargetItems(const QList<TDualLstItem>& items) { setItems(target_, items); }
  void SetSourceItems(const QStringList& texts);
  void SetTargetItems(const QStringList& texts);
  QStringList SourceTexts() const;
  QStringList TargetTexts() const;

  int NumOfButton() const { return numOfButton_; }
  void SetNumOfButton(int n);
  TDualLstKind Kind() const { return kind_; }
  void SetKind(TDualLstKind k);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool ro);

  QSize MinimumPanelSize() const;
  // The width of every button: the widest caption's, at least TDualLstBtn::BtnWidth.
  int ButtonWidth() const;

  // The moves (unless ReadOnly); Changed fires once after a move that moved something.
  void Include();
  void IncludeAll();
  void Exclude();
  void ExcludeAll();
  void PressButton(TDualLstBtnKind kind);  // the button's action, then ButtonClick

  TDualListBox* SourceList() const { return source_; }
  TDualListBox* TargetList() const { return target_; }
  QLabel* SourceLabel() const { return sourceLabel_; }
  QLabel* TargetLabel() const { return targetLabel_; }
  TDualLstBtn* Button(TDualLstBtnKind kind) const { return buttons_[int(kind)]; }

 Q_SIGNALS:
  void ButtonClick(TDualLstBtnKind kind);
  void Changed();
  void SourceClick();
  void TargetClick();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool event(QEvent* e) override;  // a caption changed: the buttons and lists are placed anew

 private:
  static QList<TDualLstItem> items(const QListWidget* list);
  static void setItems(QListWidget* list, const QList<TDualLstItem>& items);
  bool moveSelected(QListWidget* from, QListWidget* to);
  bool moveAll(QListWidget* from, QListWidget* to);
  void relayout();

  QLabel* sourceLabel_;
  QLabel* targetLabel_;
  TDualListBox* source_;
  TDualListBox* target_;
  TDualLstBtn* buttons_[4]{};
  int numOfButton_ = 4;
  TDualLstKind kind_ = TDualLstKind::kVertical;
  bool readOnly_ = false;
};
