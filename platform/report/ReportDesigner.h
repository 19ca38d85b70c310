#pragma once
// The report designer: the layout's bands drawn one under the other at their printed size, their
// items placed and moved with the mouse (snapped to the millimetre) and resized by their corner;
// a band's height is dragged at its lower edge. The side panel edits the properties of the
// selected item, band or (with nothing selected) the report, shows a live preview against the
// pipelines the caller gives, and holds the layout's JSON source for what has no form (groups,
// sub-reports, variables).
//
// The layout chooser opens it with a layout and a pipeline set and gives a save handler that
// stores the layout; without one, Save writes the file given to setFileName.
#include <QDialog>
#include <QGraphicsRectItem>
#include <QPointer>
#include <functional>

#include "platform/report/Pipeline.h"
#include "platform/report/ReportLayout.h"

class QFormLayout;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QTabWidget;
class QTimer;
class QToolBar;

namespace qv::report {

class ReportDesigner;
class ReportPreviewWidget;
class ReportRenderer;

// An item on the design surface (a child of its band's rectangle).
class DesignItem : public QGraphicsRectItem {
 public:
  DesignItem(ReportDesigner* designer, int band, int item, const ReportItem& model, QGraphicsItem* parent);
  int band() const { return band_; }
  int index() const { return item_; }
  void paint(QPainter* p, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 protected:
  QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
  void mousePressEvent(QGraphicsSceneMouseEvent* e) override;
  void mouseMoveEvent(QGraphicsSceneMouseEvent* e) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override;
  void hoverMoveEvent(QGraphicsSceneHoverEvent* e) override;

 private:
  bool inResizeHandle(QPointF local) const;
  ReportDesigner* designer_;
  int band_, item_;
  ReportItem model_;
  bool resizing_ = false;
};

class ReportDesigner : public QDialog {
  Q_OBJECT
 public:
  explicit ReportDesigner(QWidget* parent = nullptr);
  ~ReportDesigner() override;

  void setReportLayout(const ReportLayout& layout);
  const ReportLayout& reportLayout() const { return layout_; }
  bool isModified() const { return modified_; }

  // The data the preview renders (not owned), and a hook to set parameters on the renderer.
  void setPipelines(QVector<ReportPipeline*> pipelines) { pipelines_ = std::move(pipelines); schedulePreview(); }
  void setRendererSetup(std::function<void(ReportRenderer&)> setup) { rendererSetup_ = std::move(setup); }

  // Whether the user may print the report: without the right the preview prints nothing, and
  // before the report has rows it says what he can do to see them (true by default).
  void setMayPrint(bool may);
  bool mayPrint() const { return mayPrint_; }

  using SaveHandler = std::function<bool(const ReportLayout&, QString* error)>;
  void setSaveHandler(SaveHandler h) { saveHandler_ = std::move(h); }
  void setFileName(const QString& file) { fileName_ = file; }
  // Saves through the handler (or to the file); false with a message box on failure.
  bool save();
  // With unsaved changes, asks whether to save them, throw them away or go back; true when the
  // window may close (saved or thrown away).
  bool confirmClose();
  void done(int result) override;
  // Takes a value still being typed in the property panel (the field not yet left with Enter,
  // Tab or a click elsewhere) as if its field were left; false when the value is refused.
  bool commitPendingEdit();

  // Editing, as the tool bar does it. Indexes are positions in reportLayout().bands.
  int addBand(BandKind kind, const QString& owner = {});
  int addItem(int band, ItemKind kind, QPoint at = {});
  // The tool bar's item buttons: the next click on a band places an item of the kind there.
  void beginPlacing(ItemKind kind);
  bool isPlacing() const { return placing_; }
  void selectBand(int band);
  void selectItem(int band, int item);
  bool deleteSelection();
  int selectedBand() const { return selBand_; }
  int selectedItem() const { return selItem_; }
  // Changes one property of the selected item, band or (none selected) the report, by the name
  // the property panel shows it under ("x", "text", "height", "paper" ...).
  bool setProperty(const QString& name, const QVariant& value);

  QGraphicsView* view() const { return view_; }
  QGraphicsScene* scene() const { return scene_; }
  // The rectangle of a band or item on the design surface (scene units: tenths of a millimetre).
  QRectF bandSceneRect(int band) const;
  QRectF itemSceneRect(int band, int item) const;

  ReportPreviewWidget* previewWidget() const { return preview_; }
  // Renders the layout now; the message of a failure is previewError().
  void refreshPreview();
  QString previewError() const { return previewError_; }

  // Called by the design items.
  struct GeometryEdit {
    int band, item;
    QRect rect;
  };
  void itemGeometryEdited(const QVector<GeometryEdit>& edits);
  void bandHeightEdited(int band, int height);

 Q_SIGNALS:
  void layoutChanged();
  void saved();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void rebuildScene();
  void rebuildProperties();
  // Runs a handler of a property panel's control. The panel is never rebuilt while one runs (a
  // refusal's message box runs its own event loop inside it, and the control must outlive its own
  // signal): a rebuild asked meanwhile is done when the handler returns.
  void fromPanel(const std::function<void()>& handler);
  void changed(bool rebuild);
  void schedulePreview();
  void onSelectionChanged();
  void applySource();

  ReportLayout layout_;
  bool modified_ = false;
  QVector<ReportPipeline*> pipelines_;
  std::function<void(ReportRenderer&)> rendererSetup_;
  SaveHandler saveHandler_;
  QString fileName_;
  int selBand_ = -1, selItem_ = -1;
  bool rebuilding_ = false;
  int panelBusy_ = 0;         // property panel handlers running
  bool panelStale_ = false;   // a rebuild of the panel waits for them
  bool refusing_ = false;     // a refused value's message is up
  QString refocus_;           // the property whose field takes the focus after the next rebuild
  bool placing_ = false;
  bool mayPrint_ = true;
  ItemKind placingKind_ = ItemKind::Text;

  QToolBar* toolBar_ = nullptr;
  QGraphicsScene* scene_ = nullptr;
  QGraphicsView* view_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QScrollArea* propScroll_ = nullptr;
  QWidget* propPanel_ = nullptr;
  QFormLayout* propForm_ = nullptr;
  ReportPreviewWidget* preview_ = nullptr;
  QLabel* previewMessage_ = nullptr;
  QPlainTextEdit* source_ = nullptr;
  QLabel* sourceMessage_ = nullptr;
  QTimer* previewTimer_ = nullptr;
  QString previewError_;
  QVector<QRectF> bandRects_;
};

}  // namespace qv::report
