// The preview window and the designer, offscreen: navigation, zoom and printing from the
// preview; placing, moving and resizing items with the mouse, editing properties, the live
// preview, the JSON source, and a saved layout that renders the same after reloading.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>

#include "ReportFixtures.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportRenderer.h"
#include "tests/support/Clerk.h"
#include "tests/support/MessageBoxPresser.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestRegistry.h"

using namespace qv::report;
using namespace rptest;

namespace {

void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
  QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)),
                type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// Drags with the left button from one scene point to another on the designer's view.
void Drag(QGraphicsView* view, QPointF from, QPointF to) {
  QWidget* vp = view->viewport();
  const QPoint a = view->mapFromScene(from), b = view->mapFromScene(to);
  SendMouse(vp, QEvent::MouseButtonPress, a, Qt::LeftButton);
  SendMouse(vp, QEvent::MouseMove, (a + b) / 2, Qt::LeftButton);
  SendMouse(vp, QEvent::MouseMove, b, Qt::LeftButton);
  SendMouse(vp, QEvent::MouseButtonRelease, b, Qt::NoButton);
  QTest::qWait(20);  // the designer applies the edit once the event is done
}

// Every primitive of a rendered report as text, for comparing two renders.
QStringList Dump(const RenderedReport& doc) {
  QStringList l;
  for (int p = 0; p < doc.pageCount(); ++p)
    for (const auto& it : doc.pages[p].items)
      l << QString("%1|%2|%3,%4,%5,%6|%7|%8").arg(p).arg(int(it.kind)).arg(it.rect.x()).arg(it.rect.y())
               .arg(it.rect.width()).arg(it.rect.height()).arg(it.text).arg(doc.fonts.value(it.font).family);
  return l;
}

RenderedReport RenderWith(const ReportLayout& l, ReportPipeline* data) {
  ReportRenderer r(l);
  r.addPipeline(data);
  r.setPrintDate(QDateTime(QDate(2026, 1, 2), QTime(8, 0)));
  RenderedReport doc;
  if (!r.render(doc)) qWarning("%s", qPrintable(r.error()));
  return doc;
}

}  // namespace

class DesignerTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // The preview opens inside the screen's free area, also where no window manager maximises it
  // (a 768-line screen showed a window 1,000 lines tall, its bottom out of reach).
  void previewFitsTheScreen() {
    ReportLayout l = BaseLayout();
    l.bands << MakeBand(BandKind::Detail, 50, {Field("NAME")});
    auto data = Students({{"1A", 10}});
    ReportPreview dlg(RenderWith(l, data.get()));
    const QRect avail = dlg.screen()->availableGeometry();
    QVERIFY2(avail.contains(dlg.geometry()), qPrintable(QString("%1x%2").arg(dlg.width()).arg(dlg.height())));
  }
  void previewNavigatesZoomsAndPrints() {
    ReportLayout l = BaseLayout();
    l.bands << MakeBand(BandKind::Detail, 50, {Field("NAME")});
    auto data = Students({{"1A", 120}});
    ReportPreview dlg(RenderWith(l, data.get()));
    dlg.resize(800, 900);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    ReportPreviewWidget* pv = dlg.preview();
    QCOMPARE(pv->pageCount(), 3);
    QCOMPARE(pv->currentPage(), 0);
    QCOMPARE(pv->zoomMode(), ReportPreviewWidget::ZoomMode::PageWidth);
    pv->nextPage();
    QCOMPARE(pv->currentPage(), 1);
    pv->lastPage();
    pv->nextPage();  // stays on the last page
    QCOMPARE(pv->currentPage(), 2);
    QTest::keyClick(pv, Qt::Key_PageUp);
    QCOMPARE(pv->currentPage(), 1);
    auto* pageBox = pv->findChild<QSpinBox*>("pageBox");
    QCOMPARE(pageBox->value(), 2);
    pageBox->setValue(1);
    QCOMPARE(pv->currentPage(), 0);
    const double width = pv->scale();
    pv->setZoomMode(ReportPreviewWidget::ZoomMode::WholePage);
    QVERIFY2(pv->scale() < width, qPrintable(QString("%1 %2 %3x%4").arg(pv->scale()).arg(width).arg(pv->width()).arg(pv->height())));
    pv->setZoomPercent(200);
    QCOMPARE(pv->zoomMode(), ReportPreviewWidget::ZoomMode::Percent);
    QVERIFY(pv->scale() > 0.5);
    // A page paints without trouble at any zoom.
    QImage shot = pv->grab().toImage();
    QVERIFY(!shot.isNull());

    QTemporaryDir dir;
    pv->printer().setOutputFormat(QPrinter::PdfFormat);
    pv->printer().setOutputFileName(dir.filePath("preview.pdf"));
    pv->setPrintDialogEnabled(false);
    QSignalSpy printed(pv, &ReportPreviewWidget::printed);
    QVERIFY(pv->print());
    QCOMPARE(printed.count(), 1);
    QProcess info;
    info.start("pdfinfo", {dir.filePath("preview.pdf")});
    QVERIFY(info.waitForFinished(30000) && info.exitCode() == 0);
    QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+3\\n")));
  }

  // Items are added to a band, moved and resized with the mouse (snapped to whole millimetres
  // and kept inside their band), and a band's height follows its dragged lower edge.
  void mouseEditing() {
    ReportDesigner d;
    ReportLayout l = BaseLayout();
    l.bands << MakeBand(BandKind::Detail, 100, {Field("NAME")});
    auto data = Students({{"1A", 5}});
    d.setPipelines({data.get()});
    d.setReportLayout(l);
    d.resize(1200, 900);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    int detail = -1;
    for (int i = 0; i < d.reportLayout().bands.size(); ++i)
      if (d.reportLayout().bands[i].kind == BandKind::Detail) detail = i;
    QCOMPARE(detail, 1);  // sorted: page header, detail, page footer
    const int item = d.addItem(detail, ItemKind::Text);
    QCOMPARE(item, 1);
    QCOMPARE(d.selectedBand(), detail);
    QCOMPARE(d.selectedItem(), item);
    QVERIFY(!d.reportLayout().bands[detail].items[item].text.isEmpty());
    QVERIFY(d.isModified());

    // Placing with the mouse: the tool bar's button, then a click in the band.
    const QRectF detailRect = d.bandSceneRect(detail);
    d.findChild<QAction*>("add_box")->trigger();
    QVERIFY(d.isPlacing());
    const QPoint click = d.view()->mapFromScene(detailRect.topLeft() + QPointF(1203, 41));
    QTest::mouseClick(d.view()->viewport(), Qt::LeftButton, {}, click);
    QVERIFY(!d.isPlacing());
    QCOMPARE(d.reportLayout().bands[detail].items.size(), 3);
    const ReportItem& placed = d.reportLayout().bands[detail].items[2];
    QCOMPARE(placed.kind, ItemKind::Box);
    QCOMPARE(QPoint(placed.x, placed.y), QPoint(1200, 40));
    QCOMPARE(placed.height, 60);  // cut to the band
    d.selectItem(detail, item);

    // Move 47 mm right and 2 mm down (the view's pixels land within a millimetre of it).
    QRectF r = d.itemSceneRect(detail, item);
    Drag(d.view(), r.center(), r.center() + QPointF(470, 20));
    const ReportItem& moved = d.reportLayout().bands[detail].items[item];
    QCOMPARE(QPoint(moved.x, moved.y), QPoint(470, 20));
    QCOMPARE(QSize(moved.width, moved.height), QSize(400, 50));

    // Resize by the corner of the selected item.
    r = d.itemSceneRect(detail, item);
    Drag(d.view(), r.bottomRight() - QPointF(8, 8), r.bottomRight() + QPointF(200, 30));
    const ReportItem& resized = d.reportLayout().bands[detail].items[item];
    QCOMPARE(QPoint(resized.x, resized.y), QPoint(470, 20));
    QCOMPARE(QSize(resized.width, resized.height), QSize(600, 80));

    // Two items selected (the second with Ctrl) move together.
    d.selectItem(detail, item);
    const QRectF first = d.itemSceneRect(detail, 0);
    QTest::mouseClick(d.view()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      d.view()->mapFromScene(first.center()));
    QCOMPARE(d.scene()->selectedItems().size(), 2);
    r = d.itemSceneRect(detail, item);
    Drag(d.view(), r.center(), r.center() + QPointF(100, 0));
    QCOMPARE(d.reportLayout().bands[detail].items[0].x, 100);
    QCOMPARE(d.reportLayout().bands[detail].items[item].x, 570);
    d.selectItem(detail, item);

    // Dragging far down keeps the item inside its band.
    r = d.itemSceneRect(detail, item);
    Drag(d.view(), r.center(), r.center() + QPointF(0, 2000));
    QVERIFY(d.reportLayout().bands[detail].items[item].y <= 90);

    // Arrow keys nudge by a millimetre; with Shift they resize.
    d.selectItem(detail, item);
    const ReportItem before = d.reportLayout().bands[detail].items[item];
    QTest::keyClick(&d, Qt::Key_Right);
    QTest::keyClick(&d, Qt::Key_Up);
    QTest::keyClick(&d, Qt::Key_Down, Qt::ShiftModifier);
    const ReportItem& nudged = d.reportLayout().bands[detail].items[item];
    QCOMPARE(QRect(nudged.x, nudged.y, nudged.width, nudged.height),
             QRect(before.x + 10, std::max(0, before.y - 10), before.width, before.height + 10));

    // The band's lower edge: 10 mm taller.
    const QRectF band = d.bandSceneRect(detail);
    Drag(d.view(), QPointF(band.center().x(), band.bottom()), QPointF(band.center().x(), band.bottom() + 100));
    QCOMPARE(d.reportLayout().bands[detail].height, 200);
  }

  // Properties edited in the panel change the layout; the live preview renders it; a bad
  // expression shows its message instead of a preview.
  void propertiesAndPreview() {
    ReportDesigner d;
    ReportLayout l = BaseLayout();
    l.bands << MakeBand(BandKind::Detail, 50, {Field("NAME")});
    auto data = Students({{"1A", 70}});
    d.setPipelines({data.get()});
    d.setReportLayout(l);
    d.show();
    d.selectItem(1, 0);
    QTest::qWait(10);
    auto* expr = d.findChild<QLineEdit*>("prop_expression");
    QVERIFY(expr);
    expr->selectAll();
    QTest::keyClicks(expr, "CODE + ' ' + NAME");
    QTest::keyClick(expr, Qt::Key_Return);
    QCOMPARE(d.reportLayout().bands[1].items[0].expression, QString("CODE + ' ' + NAME"));
    auto* width = d.findChild<QSpinBox*>("prop_width");
    width->setValue(900);
    QCOMPARE(d.reportLayout().bands[1].items[0].width, 900);
    d.refreshPreview();
    QVERIFY2(d.previewError().isEmpty(), qPrintable(d.previewError()));
    QCOMPARE(d.previewWidget()->pageCount(), 2);
    QVERIFY(d.previewWidget()->document().pageLines(0).contains("S0001 Student 1"));
    // With nothing selected the panel edits the report: landscape paper.
    d.selectBand(-1);
    QTest::qWait(10);
    QVERIFY(d.setProperty("orientation", 1));
    QCOMPARE(d.reportLayout().page.orientation, Orientation::Landscape);
    d.selectItem(1, 0);
    QVERIFY(d.setProperty("expression", "NOSUCH"));
    d.refreshPreview();
    QVERIFY(d.previewError().contains("unknown name \"NOSUCH\""));
    // Deleting the selected item and then a band.
    QVERIFY(d.deleteSelection());
    QCOMPARE(d.reportLayout().bands[1].items.size(), 0);
    d.selectBand(1);
    qvtest::MessageRecorder yes;
    QVERIFY(d.deleteSelection());
    QCOMPARE(d.reportLayout().bands.size(), 2);
  }

  // Esc, the tool bar's Close and the window's close button ask about unsaved changes: Yes
  // saves and closes, No closes without saving, Cancel stays with the changes; without changes
  // the window closes without a question.
  void closeAsksAboutUnsavedChanges_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("saves");
    for (const char* way : {"esc", "toolbar", "window"}) {
      QTest::addRow("%s, save", way) << QString(way) << true << int(QMessageBox::Yes) << true << 1;
      QTest::addRow("%s, discard", way) << QString(way) << true << int(QMessageBox::No) << true << 0;
      QTest::addRow("%s, go back", way) << QString(way) << true << int(QMessageBox::Cancel) << false << 0;
      QTest::addRow("%s, unchanged", way) << QString(way) << false << int(QMessageBox::Cancel) << true << 0;
    }
  }
  void closeAsksAboutUnsavedChanges() {
    QFETCH(QString, way);
    QFETCH(bool, edit);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(int, saves);
    qvtest::MessageRecorder msgs{QMessageBox::StandardButton(answer)};
    ReportDesigner d;
    d.setWindowTitle("Report Designer - Student Listing");
    d.setReportLayout(BaseLayout());
    int saved = 0;
    QString savedText;
    d.setSaveHandler([&](const ReportLayout& l, QString*) {
      ++saved;
      savedText = l.bands[0].items[0].text;
      return true;
    });
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    if (edit) {
      d.selectItem(0, 0);
      QVERIFY(d.setProperty("text", "Changed"));
    }
    if (way == "esc") QTest::keyClick(&d, Qt::Key_Escape);
    else if (way == "toolbar") {
      QAction* close = nullptr;
      for (QAction* a : d.findChildren<QAction*>())
        if (a->text() == "Close") close = a;
      QVERIFY(close);
      close->trigger();
    }
    else d.close();
    QCOMPARE(msgs.others, edit ? QStringList{"Report Designer - Student Listing: Save changes ?"} : QStringList());
    QCOMPARE(d.isVisible(), !closed);
    QCOMPARE(saved, saves);
    if (saves) QCOMPARE(savedText, QString("Changed"));
    if (!closed) QCOMPARE(d.reportLayout().bands[0].items[0].text, QString("Changed"));
  }

  // A value typed into the property panel and not yet confirmed (no Enter, no Tab, no click
  // elsewhere: the tool bar's buttons and Esc leave the focus in the field) is a change like any
  // other: closing asks about it and Yes stores it, Save stores it, No leaves the stored layout
  // as it was. Typed into a text field and into a number field.
  void typedValueNotYetConfirmedIsAChange_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("saves");
    for (const char* field : {"text", "rowLimit"}) {
      for (const char* way : {"esc", "toolbar", "window"}) {
        QTest::addRow("%s, %s, save", field, way) << QString(way) << QString(field) << int(QMessageBox::Yes) << 1;
        QTest::addRow("%s, %s, discard", field, way) << QString(way) << QString(field) << int(QMessageBox::No) << 0;
      }
      QTest::addRow("%s, tool bar Save", field) << QString("save") << QString(field) << int(QMessageBox::Cancel) << 1;
    }
  }
  void typedValueNotYetConfirmedIsAChange() {
    QFETCH(QString, way);
    QFETCH(QString, field);
    QFETCH(int, answer);
    QFETCH(int, saves);
    qvtest::MessageRecorder msgs{QMessageBox::StandardButton(answer)};
    ReportDesigner d;
    d.setWindowTitle("Report Designer - Student Listing");
    d.setReportLayout(BaseLayout());
    int saved = 0;
    ReportLayout stored;
    d.setSaveHandler([&](const ReportLayout& l, QString*) {
      ++saved;
      stored = l;
      return true;
    });
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QWidget* box = nullptr;
    if (field == "text") {
      d.selectItem(0, 0);
      QTest::qWait(10);
      auto* edit = d.findChild<QLineEdit*>("prop_text");
      QVERIFY(edit);
      edit->setFocus();
      edit->selectAll();
      QTest::keyClicks(edit, "Murid ");
      QKeyEvent chinese(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("陈小明"));
      QApplication::sendEvent(edit, &chinese);
      QTest::keyClicks(edit, "'s");
      box = edit;
    } else {
      d.selectBand(-1);
      QTest::qWait(10);
      auto* spin = d.findChild<QSpinBox*>("prop_rowLimit");
      QVERIFY(spin);
      spin->setFocus();
      spin->selectAll();
      QTest::keyClicks(spin, "3");
      box = spin;
    }
    QVERIFY(box->hasFocus() || d.focusWidget() == box || box->isAncestorOf(d.focusWidget()));
    QVERIFY(!d.isModified());  // the field has not been left yet
    auto action = [&](const QString& text) {
      for (QAction* a : d.findChildren<QAction*>())
        if (a->text() == text) return a;
      return static_cast<QAction*>(nullptr);
    };
    if (way == "esc") QTest::keyClick(box, Qt::Key_Escape);
    else if (way == "toolbar") action("Close")->trigger();
    else if (way == "save") action("Save")->trigger();
    else d.close();
    QCOMPARE(msgs.others, way == "save" ? QStringList() : QStringList{"Report Designer - Student Listing: Save changes ?"});
    QCOMPARE(d.isVisible(), way == "save");
    QCOMPARE(saved, saves);
    if (saves) {
      if (field == "text") QCOMPARE(stored.bands[0].items[0].text, QString::fromUtf8("Murid 陈小明's"));
      else QCOMPARE(stored.rowLimit, 3);
    }
  }

  // A band or an item that cannot fit its page is refused when typed, naming it, and the value
  // before stays; a layout that holds one (made elsewhere) is not saved, with the reason.
  void bandOrItemOutsideThePageIsRefused_data() {
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("property");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("named");
    // Landscape A4 with margins of 10 mm: 277 x 190 mm to print on.
    QTest::newRow("page footer of 300 mm") << 1 << -1 << "height" << 3000 << "The page footer band is 300.0 mm high";
    QTest::newRow("item at X = 9000") << 0 << 0 << "x" << 9000 << "Item \"Caption\" of the page header band starts at X = 9000";
    QTest::newRow("item at X past the right margin") << 0 << 0 << "x" << 2770 << "X = 2770";
    QTest::newRow("item at Y = 9000") << 0 << 0 << "y" << 9000 << "starts at Y = 9000";
    QTest::newRow("header and footer leave no room") << 0 << -1 << "height" << 1800 << "leave no room for rows";
  }
  void bandOrItemOutsideThePageIsRefused() {
    QFETCH(int, band);
    QFETCH(int, item);
    QFETCH(QString, property);
    QFETCH(int, value);
    QFETCH(QString, named);
    qvtest::MessageRecorder msgs;
    ReportLayout l = BaseLayout();
    l.page.orientation = Orientation::Landscape;
    l.bands[0].items[0].name = "Caption";
    ReportDesigner d;
    d.setReportLayout(l);
    int saved = 0;
    d.setSaveHandler([&](const ReportLayout&, QString*) { return ++saved > 0; });
    if (item >= 0) d.selectItem(band, item);
    else d.selectBand(band);
    QVERIFY(!d.setProperty(property, value));
    QCOMPARE(msgs.Texts.size(), 1);
    QVERIFY2(msgs.Texts[0].contains(named), qPrintable(msgs.Texts[0]));
    QCOMPARE(d.reportLayout(), [&] { ReportLayout s = l; s.sortBands(); return s; }());
    QVERIFY(!d.isModified());
    // The value just inside the page is taken.
    QVERIFY(d.setProperty(property, property == "height" ? 1000 : 100));

    // The same layout coming from a file or an older version: Save refuses it and says why.
    ReportLayout bad = l;
    if (property == "height") bad.bands[band].height = value;
    else if (property == "x") bad.bands[band].items[item].x = value;
    else bad.bands[band].items[item].y = value;
    d.setReportLayout(bad);
    msgs.Texts.clear();
    QVERIFY(!d.save());
    QCOMPARE(saved, 0);
    QCOMPARE(msgs.Texts.size(), 1);
    QVERIFY(msgs.Texts[0].startsWith("The layout is not saved"));
    QVERIFY2(msgs.Texts[0].contains(named), qPrintable(msgs.Texts[0]));
    // Mended, it saves.
    d.setReportLayout(l);
    QVERIFY(d.save());
    QCOMPARE(saved, 1);
  }

  // A value the designer refuses, typed into the property panel as a clerk types it and left with
  // Tab or Enter (a list entry chosen with the keyboard), is said once, in a real message box
  // running its own loop; after OK the designer goes on with the layout as it was, the field
  // shows the value before and has the focus back, and a value that fits is then taken from it.
  void refusedValueTypedInThePanel_data() {
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QString>("target");    // "footer" (the sub-report footer band), "header", "item", "report"
    QTest::addColumn<QString>("property");  // the field, by the name the panel gives it
    QTest::addColumn<QString>("typed");     // into a number field; "Down" takes a list's next entry
    QTest::addColumn<QString>("leave");     // Tab or Enter
    QTest::addColumn<QString>("said");
    QTest::addColumn<int>("fits");          // typed afterwards and taken (-1: a list, nothing typed)
    // A4 portrait with margins of 10 mm: 190 x 277 mm to print on.
    const QString high = "The sub-report footer of Honours band is 300.0 mm high, more than the page's printable "
                         "height of 277.0 mm.";
    QTest::newRow("band height 3000, Tab") << "A4" << "footer" << "height" << "3000" << "Tab" << high << 1500;
    QTest::newRow("band height 3000, Enter") << "A4" << "footer" << "height" << "3000" << "Enter" << high << 1500;
    QTest::newRow("page header leaves no room for rows")
        << "A4" << "header" << "height" << "2700" << "Tab" << "leave no room for rows" << 200;
    QTest::newRow("item X = 9000, Tab") << "A4" << "item" << "x" << "9000" << "Tab"
                                        << "Item \"Caption\" of the page header band starts at X = 9000" << 100;
    QTest::newRow("item X = 9000, Enter") << "A4" << "item" << "x" << "9000" << "Enter" << "starts at X = 9000" << 100;
    QTest::newRow("item X past the right margin") << "A4" << "item" << "x" << "1900" << "Tab" << "X = 1900" << 1890;
    QTest::newRow("item Y = 9000") << "A4" << "item" << "y" << "9000" << "Tab" << "starts at Y = 9000" << 20;
    QTest::newRow("item Y past the bottom margin") << "A4" << "item" << "y" << "2770" << "Enter" << "Y = 2770" << 20;
    for (const char* margin : {"marginLeft", "marginRight", "marginTop", "marginBottom"})
      QTest::addRow("%s leaves no room", margin)
          << "A4" << "report" << margin << (QString(margin).contains("Left") || QString(margin).contains("Right") ? "2000" : "2900")
          << "Tab" << "The margins leave no room on the page" << 150;
    QTest::newRow("custom width below an item") << "Custom" << "report" << "customWidth" << "1000" << "Tab"
                                                << "starts at X = 1500" << 2000;
    QTest::newRow("custom height below a band") << "Custom" << "report" << "customHeight" << "1500" << "Enter"
                                                 << "Honours band is 200.0 mm high" << 2500;
    QTest::newRow("smaller paper") << "A3" << "report" << "paper" << "Down" << "" << "starts at X = 1500" << -1;
    QTest::newRow("landscape") << "A4" << "report" << "orientation" << "Down" << "" << "Honours band is 200.0 mm high" << -1;
  }
  void refusedValueTypedInThePanel() {
    QFETCH(QString, paper);
    QFETCH(QString, target);
    QFETCH(QString, property);
    QFETCH(QString, typed);
    QFETCH(QString, leave);
    QFETCH(QString, said);
    QFETCH(int, fits);
    ReportLayout l = BaseLayout();
    l.page.paper = paper;
    l.page.customWidth = 2100;
    l.page.customHeight = 2970;
    l.bands[0].items[0] = Text("Header", 1500, 0, 300, 50);
    l.bands[0].items[0].name = "Caption";
    l.subReports << SubReportDef{"Honours", "plHonours", {}, {}, true, false, 0};
    l.bands << MakeBand(BandKind::Detail, 60, {Field("NAME")}) << MakeBand(BandKind::SubFooter, 2000, {}, "Honours");
    l.sortBands();
    auto bandOf = [&](BandKind k) {
      for (int i = 0; i < l.bands.size(); ++i)
        if (l.bands[i].kind == k) return i;
      return -1;
    };
    qvtest::MessageBoxPresser boxes;
    ReportDesigner d;
    d.setReportLayout(l);
    d.resize(1000, 700);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // Chosen with the mouse: a band by its caption strip, an item by itself.
    auto click = [&](QPointF at) {
      QTest::mouseClick(d.view()->viewport(), Qt::LeftButton, Qt::NoModifier, d.view()->mapFromScene(at));
      QTest::qWait(20);
    };
    const int header = bandOf(BandKind::PageHeader), footer = bandOf(BandKind::SubFooter);
    if (target == "footer" || target == "header") {
      const int band = target == "footer" ? footer : header;
      const QRectF r = d.bandSceneRect(band);
      click(QPointF(r.left() + 200, r.top() - 10));
      QCOMPARE(d.selectedBand(), band);
      QCOMPARE(d.selectedItem(), -1);
    } else if (target == "item") {
      click(d.itemSceneRect(header, 0).center());
      QCOMPARE(d.selectedBand(), header);
      QCOMPARE(d.selectedItem(), 0);
    } else {
      d.selectBand(-1);
      QTest::qWait(20);
    }
    const QString name = "prop_" + property;
    auto* field = d.findChild<QWidget*>(name);
    QVERIFY2(field && field->isVisible(), qPrintable(name));
    const int before = qobject_cast<QSpinBox*>(field) ? qobject_cast<QSpinBox*>(field)->value()
                                                      : qobject_cast<QComboBox*>(field)->currentIndex();
    if (typed == "Down") {
      qvtest::clerk::Focus(field);
      QTest::keyClick(field, Qt::Key_Down);
    } else {
      qvtest::clerk::Retype(field, typed);
      QTest::keyClick(field, leave == "Tab" ? Qt::Key_Tab : Qt::Key_Return);
    }
    QVERIFY2(boxes.WaitFor(1), "no message");
    QTest::qWait(100);
    QCOMPARE(boxes.Texts.size(), 1);
    QVERIFY2(boxes.Texts[0].contains(said), qPrintable(boxes.Texts[0]));
    QVERIFY(boxes.Texts[0].endsWith("The value is not taken."));
    QVERIFY(d.isVisible());
    QCOMPARE(d.reportLayout(), l);
    QVERIFY(!d.isModified());
    field = d.findChild<QWidget*>(name);
    QVERIFY(field);
    if (auto* spin = qobject_cast<QSpinBox*>(field)) QCOMPARE(spin->value(), before);
    else QCOMPARE(qobject_cast<QComboBox*>(field)->currentIndex(), before);
    QWidget* focus = QApplication::focusWidget();
    QVERIFY2(focus == field || field->isAncestorOf(focus), focus ? qPrintable(focus->objectName()) : "no focus");
    if (fits < 0) return;
    qvtest::clerk::Retype(field, QString::number(fits));
    QTest::keyClick(field, leave == "Tab" ? Qt::Key_Tab : Qt::Key_Return);
    QTest::qWait(50);
    QCOMPARE(boxes.Texts.size(), 1);
    QVERIFY(d.isModified());
    const ReportLayout& now = d.reportLayout();
    const PageSetup& page = now.page;
    const int taken = property == "height" ? now.bands[target == "footer" ? footer : header].height
                      : property == "x"     ? now.bands[header].items[0].x
                      : property == "y"     ? now.bands[header].items[0].y
                      : property == "marginLeft" ? page.marginLeft
                      : property == "marginRight" ? page.marginRight
                      : property == "marginTop"   ? page.marginTop
                      : property == "marginBottom" ? page.marginBottom
                      : property == "customWidth"  ? page.customWidth
                                                   : page.customHeight;
    QCOMPARE(taken, fits);
  }

  // The designer as the report card's chooser opens it: landscape, a detail band its item fills.
  static void OpenFilled(ReportDesigner& d, ReportPipeline* rows) {
    ReportLayout l = BaseLayout();
    l.name = "*Student Listing By Class";
    l.page.orientation = Orientation::Landscape;
    l.bands << MakeBand(BandKind::Detail, 60, {Text("Filled", 0, 0, 2770, 60)});
    l.sortBands();
    d.setReportLayout(l);
    d.setPipelines({rows});
    d.resize(1000, 700);
    d.show();
  }

  // A band its items fill is selected by its caption strip.
  void bandCaptionSelectsTheBand() {
    auto rows = Students({});
    ReportDesigner d;
    OpenFilled(d, rows.get());
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    const int detail = 1;
    QCOMPARE(d.reportLayout().bands[detail].kind, BandKind::Detail);
    const QRectF band = d.bandSceneRect(detail);
    const QPoint caption = d.view()->mapFromScene(QPointF(band.left() + 200, band.top() - 10));
    QTest::mouseClick(d.view()->viewport(), Qt::LeftButton, Qt::NoModifier, caption);
    QTest::qWait(20);
    QCOMPARE(d.selectedBand(), detail);
    QCOMPARE(d.selectedItem(), -1);
  }

  // A click beside the bands brings back the report's own properties, also after the selected
  // band was changed (the design surface drawn anew).
  void clickBesideTheBandsSelectsTheReport() {
    auto rows = Students({});
    ReportDesigner d;
    OpenFilled(d, rows.get());
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    const QRectF band = d.bandSceneRect(1);
    QTest::mouseClick(d.view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      d.view()->mapFromScene(QPointF(band.left() + 200, band.top() - 10)));
    QTest::qWait(20);
    QCOMPARE(d.selectedBand(), 1);
    QVERIFY(d.setProperty("height", 80));
    const QRectF last = d.bandSceneRect(int(d.reportLayout().bands.size()) - 1);
    QTest::mouseClick(d.view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      d.view()->mapFromScene(QPointF(last.left() + 200, last.bottom() + 30)));
    QTest::qWait(20);
    QCOMPARE(d.selectedBand(), -1);
    QVERIFY(d.findChild<QComboBox*>("prop_paper"));
  }

  // The property panel shows the report's values whole at the size the chooser opens it.
  void propertyPanelShowsValuesWhole() {
    auto rows = Students({});
    ReportDesigner d;
    OpenFilled(d, rows.get());
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.selectBand(-1);
    QTest::qWait(20);
    auto* name = d.findChild<QLineEdit*>("prop_name");
    auto* orientation = d.findChild<QComboBox*>("prop_orientation");
    QVERIFY(name && orientation);
    QCOMPARE(orientation->currentText(), QString("Landscape"));
    QVERIFY2(name->width() > name->fontMetrics().horizontalAdvance(name->text()) + 8,
             qPrintable(QString::number(name->width())));
    QVERIFY2(orientation->width() >= orientation->sizeHint().width(), qPrintable(QString::number(orientation->width())));
  }

  // A preview of a report that holds no rows yet says why it shows no data; with rows, nothing.
  void previewWithoutRowsSaysWhy() {
    auto rows = Students({});
    ReportDesigner d;
    OpenFilled(d, rows.get());
    d.refreshPreview();
    QVERIFY(d.previewError().isEmpty());
    QString said;
    for (auto* label : d.findChildren<QLabel*>())
      if (label->text().contains("no rows yet")) said = label->text();
    QVERIFY2(!said.isEmpty(), "no word on the missing rows");
    auto* note = d.findChild<QLabel*>("previewMessage");
    QVERIFY(note);
    rows = Students({{"1A", 2}});
    d.setPipelines({rows.get()});
    d.refreshPreview();
    QVERIFY(note->text().isEmpty());
  }

  // What the preview without rows says the user can do to see them: printing or previewing the
  // report from its window when he may print it; without that right, whom to ask (never to print),
  // and the preview offers no printing.
  void previewWithoutRowsSaysWhatTheUserCanDo_data() {
    QTest::addColumn<bool>("mayPrint");
    QTest::newRow("with the print right") << true;
    QTest::newRow("without the print right") << false;
  }
  void previewWithoutRowsSaysWhatTheUserCanDo() {
    QFETCH(bool, mayPrint);
    auto rows = Students({});
    ReportDesigner d;
    OpenFilled(d, rows.get());
    d.setMayPrint(mayPrint);
    d.refreshPreview();
    auto* note = d.findChild<QLabel*>("previewMessage");
    QVERIFY(note);
    const QString said = note->text();
    QVERIFY2(said.startsWith("The report holds no rows yet"), qPrintable(said));
    QCOMPARE(said.contains("Print or preview the report once from its window"), mayPrint);
    QCOMPARE(said.contains("You have no right to print this report"), !mayPrint);
    QCOMPARE(said.contains("supervisor"), !mayPrint);
    QAction* print = nullptr;
    for (QAction* a : d.previewWidget()->toolBar()->actions())
      if (a->objectName() == "printAction") print = a;
    QVERIFY(print);
    QCOMPARE(print->isVisible() && print->isEnabled(), mayPrint);
    // With rows, nothing is said either way.
    rows = Students({{"1A", 2}});
    d.setPipelines({rows.get()});
    d.refreshPreview();
    QVERIFY(note->text().isEmpty());
  }

  // The property panel fits its page at the size the chooser opens the designer (1000 x 700, on a
  // 1366 x 768 screen): it never scrolls sideways, so a field that takes the focus (Tab) cannot
  // push the names of the properties and the short values out of sight. A long value (the
  // factory layouts' descriptions) scrolls inside its own field.
  void propertyPanelNeedsNoSidewaysScrolling() {
    auto rows = Students({});
    ReportDesigner d;
    OpenFilled(d, rows.get());
    ReportLayout l = d.reportLayout();
    l.description = "Students of each class, one class a page; the rows the page holds are filled up with empty "
                    "numbered lines down to the page the class ends on (the empty lines never start a page of their own)";
    d.setReportLayout(l);
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    auto* scroll = qobject_cast<QScrollArea*>(d.findChild<QWidget*>("prop_name")->parentWidget()->parentWidget()->parentWidget());
    QVERIFY(scroll);
    auto check = [&](const char* what) {
      QTest::qWait(20);
      QVERIFY2(scroll->horizontalScrollBar()->maximum() == 0,
               qPrintable(QString("%1: the panel needs %2 px, its page shows %3 px")
                              .arg(what)
                              .arg(scroll->widget()->minimumSizeHint().width())
                              .arg(scroll->viewport()->width())));
    };
    d.selectBand(-1);
    check("the report");
    d.selectBand(1);
    check("a band");
    d.selectItem(1, 0);
    check("an item");
    auto* name = d.findChild<QLineEdit*>("prop_name");
    QVERIFY2(name->width() > name->fontMetrics().horizontalAdvance(name->text()) + 8, qPrintable(QString::number(name->width())));
  }

  // A layout that prints when empty (the report card: every item in its rows' band) shows a blank
  // page before the report has read its rows: that preview says why too; with rows, nothing.
  void previewOfALayoutPrintedWhenEmptySaysWhyItIsBlank() {
    auto rows = Students({});
    ReportDesigner d;
    ReportLayout l = BaseLayout();
    l.name = "*REPORT CARD S2";
    l.printWhenEmpty = true;
    l.bands.clear();
    l.bands << MakeBand(BandKind::Detail, 600, {Field("NAME")});
    d.setReportLayout(l);
    d.setPipelines({rows.get()});
    d.resize(1000, 700);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.refreshPreview();
    QVERIFY(d.previewError().isEmpty());
    QCOMPARE(d.previewWidget()->pageCount(), 1);
    auto* note = d.findChild<QLabel*>("previewMessage");
    QVERIFY(note);
    QVERIFY2(note->text().contains("no rows yet"), qPrintable(note->text()));
    rows = Students({{"1A", 2}});
    d.setPipelines({rows.get()});
    d.refreshPreview();
    QVERIFY(note->text().isEmpty());
    QCOMPARE(d.previewWidget()->pageCount(), 1);
  }

  // Deleting a band asks first and names it; No keeps it with its items.
  void deletingABandAsks() {
    ReportDesigner d;
    d.setReportLayout(BaseLayout());
    qvtest::MessageRecorder msgs(QMessageBox::No);
    d.selectBand(0);
    QVERIFY(!d.deleteSelection());
    QCOMPARE(msgs.others, QStringList{"Delete the page header band and its 1 item(s) ?"});
    QCOMPARE(d.reportLayout().bands.size(), 2);
    msgs.SetAnswer(QMessageBox::Yes);
    d.selectBand(0);
    QVERIFY(d.deleteSelection());
    QCOMPARE(d.reportLayout().bands.size(), 1);
    QCOMPARE(d.reportLayout().bands[0].kind, BandKind::PageFooter);
  }

  // The designer's Preview shows the pages of the layout with their real count: before the
  // report has read any data (its window's work table is still empty) the pages the layout
  // prints without rows, never "1 of 0" and a blank page; with data, every page.
  void previewPagesOfTheLayout() {
    ReportDesigner d;
    ReportLayout l = BaseLayout();
    l.bands << MakeBand(BandKind::Title, 50, {Text("Student Listing")}) << MakeBand(BandKind::Detail, 50, {Field("NAME")});
    auto empty = Students({});
    d.setPipelines({empty.get()});
    d.setReportLayout(l);
    d.resize(1000, 700);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    auto* preview = d.findChild<QAction*>("previewAction");
    QVERIFY(preview);
    preview->trigger();
    ReportPreviewWidget* pv = d.previewWidget();
    QVERIFY2(d.previewError().isEmpty(), qPrintable(d.previewError()));
    QCOMPARE(pv->pageCount(), 1);
    QCOMPARE(pv->findChild<QLabel*>("pageOf")->text().trimmed(), QStringLiteral("of 1"));
    QCOMPARE(pv->findChild<QSpinBox*>("pageBox")->value(), 1);
    QCOMPARE(pv->document().pageLines(0), (QStringList{"Header", "Student Listing", "Page 1 of 1"}));
    QVERIFY(!d.reportLayout().printWhenEmpty);  // the layout itself is left as it was

    auto data = Students({{"1A", 120}});
    d.setPipelines({data.get()});
    preview->trigger();
    QCOMPARE(pv->pageCount(), 3);
    QCOMPARE(pv->findChild<QLabel*>("pageOf")->text().trimmed(), QStringLiteral("of 3"));
    QVERIFY(pv->document().pageLines(0).contains("Student 1"));

    // A preview of an empty report says so: no page 1 of 0.
    ReportPreviewWidget bare;
    bare.setDocument(RenderedReport{});
    QCOMPARE(bare.findChild<QSpinBox*>("pageBox")->value(), 0);
    QCOMPARE(bare.findChild<QLabel*>("pageOf")->text().trimmed(), QStringLiteral("of 0"));
  }

  // The layout's own print-dialog choice is edited with the report's properties.
  void printDialogProperty() {
    ReportDesigner d;
    d.setReportLayout(ReportLayout::NewLayout(QStringLiteral("New Report")));
    QCOMPARE(d.reportLayout().page.paper, QStringLiteral("A4"));
    QVERIFY(!d.reportLayout().printDialog);
    QVERIFY(d.setProperty("printDialog", true));
    QVERIFY(d.reportLayout().printDialog);
  }

  // The JSON source page edits what has no form: a group added there gets its bands.
  void sourceEditing() {
    ReportDesigner d;
    ReportLayout l = BaseLayout();
    l.bands << MakeBand(BandKind::Detail, 50, {Field("NAME")});
    d.setReportLayout(l);
    l.groups << GroupDef{"Class", "CLASS", true, false, false};
    auto* src = d.findChild<QPlainTextEdit*>("sourceEdit");
    src->setPlainText(QString::fromUtf8(l.toJsonBytes()));
    d.findChild<QPushButton*>("applySource")->click();
    QCOMPARE(d.reportLayout().groups.size(), 1);
    const int header = d.addBand(BandKind::GroupHeader, "Class");
    QCOMPARE(d.reportLayout().bands[header].kind, BandKind::GroupHeader);
    QCOMPARE(header, 1);  // after the page header
    QCOMPARE(d.addBand(BandKind::GroupHeader, "Nope"), -1);
    // Bad JSON leaves the layout as it was.
    src->setPlainText("{ not json");
    d.findChild<QPushButton*>("applySource")->click();
    QCOMPARE(d.reportLayout().groups.size(), 1);
  }

  // A layout built in the designer (every item kind) is saved, reloaded and renders the same.
  void savedLayoutRendersTheSame() {
    ReportDesigner d;
    ReportLayout l = BaseLayout();
    l.bands << MakeBand(BandKind::Detail, 120, {Field("NAME")});
    auto data = Students({{"1A", 40}, {"1B", 30}});
    d.setPipelines({data.get()});
    d.setReportLayout(l);
    for (auto k : {ItemKind::Text, ItemKind::Field, ItemKind::Memo, ItemKind::Picture, ItemKind::Line, ItemKind::Box,
                   ItemKind::PageNumber, ItemKind::PrintDate}) {
      const int i = d.addItem(1, k);
      QVERIFY(d.setProperty("x", 200 * i));
    }
    d.selectItem(1, 2);
    QVERIFY(d.setProperty("expression", "MARK * 2"));
    QVERIFY(d.setProperty("format", "0.00"));
    QVERIFY(d.setProperty("bold", true));
    QVERIFY(d.setProperty("align", 2));
    d.addBand(BandKind::Summary);
    d.addItem(d.selectedBand(), ItemKind::Text);
    QVERIFY(d.setProperty("text", "Total {Sum(MARK)}"));

    QByteArray stored;
    d.setSaveHandler([&](const ReportLayout& layout, QString*) {
      stored = layout.toJsonBytes();
      return true;
    });
    QSignalSpy saved(&d, &ReportDesigner::saved);
    QVERIFY(d.save());
    QCOMPARE(saved.count(), 1);
    QVERIFY(!d.isModified());

    QString err;
    auto back = ReportLayout::fromJsonBytes(stored, &err);
    QVERIFY2(back, qPrintable(err));
    QVERIFY(*back == d.reportLayout());
    const RenderedReport before = RenderWith(d.reportLayout(), data.get());
    const RenderedReport after = RenderWith(*back, data.get());
    QVERIFY(before.pageCount() >= 2);
    QCOMPARE(Dump(after), Dump(before));
    QVERIFY(AllTexts(after).contains("Total 2485"));
    QVERIFY(AllTexts(after).contains("4.00"));

    // A save handler may refuse, and the layout stays modified.
    d.setProperty("x", 10);
    d.setSaveHandler([](const ReportLayout&, QString*) { return false; });
    QVERIFY(!d.save());
    QVERIFY(d.isModified());

    // Without a handler the layout goes to its file.
    QTemporaryDir dir;
    d.setSaveHandler({});
    d.setFileName(dir.filePath("saved.json"));
    QVERIFY(d.save());
    auto fromFile = ReportLayout::loadFromFile(dir.filePath("saved.json"));
    QVERIFY(fromFile && *fromFile == d.reportLayout());
  }
};

QV_REGISTER_TEST(DesignerTest)
#include "DesignerTest.moc"
