// The layout store and its chooser: which layout is loaded without the dialog, the rights of
// the dialog's buttons, Load Default, the factory-name rule of the designer's save, Delete, and
// Cancel after an edit.
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "framework/RbRepIO.h"
#include "framework/RbRepSel.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportPreview.h"
#include <QToolBar>
#include "tests/framework/FrmTestSupport.h"
#include "tests/framework/tst_RbStoreSupport.h"
#include "tests/support/TestRegistry.h"

// Checks how report layouts are stored per folder, chosen for a report, edited and deleted, and
// how they print and preview. Two tests feed tables of values straight to the button-rights and
// default-name functions, and one prints a layout held in memory. The others open a database
// through QV_REPORT_SCHOOL, store layouts in a folder, and compare what ChooseReportFormat or the
// dialog loads with the rows left behind. Tests that show the dialog must install the designer
// hook and the modal callback before calling ChooseReportFormat, because both run inside that
// call. The hook belongs to the class, not to a dialog, so each such test clears it afterwards.
class tst_RbStore : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void chooserRights_data();
  void chooserRights();
  void defaultLayoutName_data();
  void defaultLayoutName();
  // QV_REPORT_SCHOOL fetches a column named mode, so each test using it needs a data slot that
  // supplies one; without it the fetch finds no such column.
  void chooseWithoutDialog_data() { qvtest::AddDbModes(); }
  void chooseWithoutDialog();
  void factoryLayoutsWhenNoneStored_data() { qvtest::AddDbModes(); }
  void factoryLayoutsWhenNoneStored();
  void loadDefaultTwice_data() { qvtest::AddDbModes(); }
  void loadDefaultTwice();
  void factoryNameOnlyForServiceUser_data() { qvtest::AddDbModes(); }
  void factoryNameOnlyForServiceUser();
  void dialogDeleteAndCancelAfterEdit_data() { qvtest::AddDbModes(); }
  void dialogDeleteAndCancelAfterEdit();
  void layoutThatCannotFitPrintsWithAWarning_data();
  void layoutThatCannotFitPrintsWithAWarning();
  void designerPreviewWithoutRowsByPrintRight_data();
  void designerPreviewWithoutRowsByPrintRight();
};

void tst_RbStore::chooserRights_data() {
  QTest::addColumn<int>("rights");
  QTest::addColumn<bool>("supervisor");
  QTest::addColumn<bool>("service");
  // Holds one letter per enabled button in the fixed order New, Edit, Delete, Default;
  // chooserRights builds its string in the same order, so "LN" would never match.
  QTest::addColumn<QString>("enabled");  // N E D L
  QTest::newRow("supervisor without rights") << 0 << true << false << "NEDL";
  QTest::newRow("service user") << 0 << false << true << "NEDL";
  // -1 has every bit set in two's complement, so it must be recognised before the bits are tested;
  // otherwise this row would come out as "NEDL".
  QTest::newRow("no rights given: none") << -1 << false << false << "";
  QTest::newRow("no rights given, supervisor") << -1 << true << false << "NEDL";
  // Load Default (L) has no bit of its own: it comes with add (1) or edit (2), but not with delete
  // (4) or print (8) alone, as the next rows show.
  QTest::newRow("edit only") << 2 << false << false << "EL";
  QTest::newRow("add only") << 1 << false << false << "NL";
  QTest::newRow("delete only") << 4 << false << false << "D";
  QTest::newRow("print only") << 8 << false << false << "";
  QTest::newRow("all bits") << 0xF << false << false << "NEDL";
}

void tst_RbStore::chooserRights() {
  QFETCH(int, rights);
  QFETCH(bool, supervisor);
  QFETCH(bool, service);
  QFETCH(QString, enabled);
  const TRbChooserRights r = RbChooserRights(rights, supervisor, service);
  QString got;
  if (r.New) got += u'N';
  if (r.Edit) got += u'E';
  if (r.Delete) got += u'D';
  if (r.Default) got += u'L';
  QCOMPARE(got, enabled);
}

// The rows fix an order of preference: the exact name asked for, then the layout named like the
// folder, then the first in the list, then an empty string.
void tst_RbStore::defaultLayoutName_data() {
  QTest::addColumn<QStringList>("names");
  QTest::addColumn<QString>("layoutName");
  QTest::addColumn<QString>("expected");
  const QStringList all{"A", "Class Listing", "Mine"};
  QTest::newRow("asked and present") << all << "Mine" << "Mine";
  QTest::newRow("absent, folder-named present") << all << "Gone" << "Class Listing";
  QTest::newRow("empty, folder-named present") << all << "" << "Class Listing";
  QTest::newRow("neither: the first") << QStringList{"B", "C"} << "Gone" << "B";
  // "mine" differs from "Mine" only in case, so it does not count as present; with no "Class
  // Listing" in the list either, the result falls to the first entry, "B".
  QTest::newRow("name compared exactly") << QStringList{"B", "mine"} << "Mine" << "B";
  QTest::newRow("empty folder") << QStringList{} << "Mine" << "";
}

void tst_RbStore::defaultLayoutName() {
  QFETCH(QStringList, names);
  QFETCH(QString, layoutName);
  QFETCH(QString, expected);
  QCOMPARE(RbDefaultLayoutName(names, QStringLiteral("Class Listing"), layoutName), expected);
}

void tst_RbStore::chooseWithoutDialog() {
  // The macro declares the school and can also skip or fail the test by returning from this
  // function, so it has to stand in the test body ahead of any database work.
  QV_REPORT_SCHOOL(s);
  DbConnection& db = *s.conn;
  TRbReport report;
  {
    qvtest::MessageRecorder msgs;
    // The false argument keeps the dialog closed. No layout can be found for this caption, so the
    // result is -1 with a single error message.
    QCOMPARE(ChooseReportFormat(&db, report, QStringLiteral("Test Listing"), -1, false, QStringLiteral("x")), -1);
    QCOMPARE(msgs.errors, QStringList{QStringLiteral("No report format found !")});
  }
  QVERIFY(!report.Loaded);
  // The folder was created at the top level, hidden.
  const int folder = RbFindFolder(db, QStringLiteral("Test Listing"));
  // The failed choice still leaves a folder behind, which the checks below rely on.
  QVERIFY(folder >= 0);
  QCOMPARE(db.Scalar("SELECT Parent_ID FROM RB_Folder WHERE Folder_ID = ?", {folder}).toInt(), 0);
  QCOMPARE(db.Scalar("SELECT Hide FROM RB_Folder WHERE Folder_ID = ?", {folder}).toInt(), 1);
  // A second choice finds the folder again.
  QCOMPARE(RbFolderFor(db, QStringLiteral("Test Listing")), folder);
  QCOMPARE(db.Scalar("SELECT COUNT(*) FROM RB_Folder").toInt(), 1);

  // From here the folder holds two layouts, so each step of the preference order can be seen: an
  // absent name gives the folder-named layout, a present one gives itself.
  const int a = RbStoreLayout(db, folder, QStringLiteral("A"), qvtest::SimpleLayout("A", "first"));
  const int named = RbStoreLayout(db, folder, QStringLiteral("Test Listing"), qvtest::SimpleLayout("Test Listing", "folder"));
  QVERIFY(a >= 0 && named >= 0 && a != named);
  QCOMPARE(ChooseReportFormat(&db, report, QStringLiteral("Test Listing"), -1, false, QStringLiteral("Gone")), named);
  QCOMPARE(report.TemplateName, QStringLiteral("Test Listing"));
  QCOMPARE(ChooseReportFormat(&db, report, QStringLiteral("Test Listing"), -1, false, QStringLiteral("A")), a);
  QCOMPARE(report.TemplateName, QStringLiteral("A"));
  // The text proves that the template itself was swapped, not just the name reported with it.
  QCOMPARE(report.Template.findBand(qv::report::BandKind::PageHeader)->items.first().text, QStringLiteral("first"));
  RbDeleteItem(db, named);
  // With the folder-named layout deleted, the same request for "Gone" drops one step further, to
  // the first remaining layout.
  QCOMPARE(ChooseReportFormat(&db, report, QStringLiteral("Test Listing"), -1, false, QStringLiteral("Gone")), a);

  // Storing under an existing name replaces that row's template and keeps its identifier.
  QCOMPARE(RbStoreLayout(db, folder, QStringLiteral("A"), qvtest::SimpleLayout("A", "second")), a);
  // One row is left: "Test Listing" was deleted above, and storing "A" again added none.
  QCOMPARE(db.Scalar("SELECT COUNT(*) FROM RB_Item").toInt(), 1);
  QCOMPARE(db.Scalar("SELECT Item_Group FROM RB_Item WHERE Item_ID = ?", {a}).toInt(), -1);
  QCOMPARE(db.Scalar("SELECT Item_Type FROM RB_Item WHERE Item_ID = ?", {a}).toInt(), 1);

  // Captions and keys longer than the store's names: one folder, and no database error.
  const QString longCaption = QStringLiteral("Student Listing By Class And Religion With Guardians - Landscape Edition");
  // 80 characters, against a caption of 72; both are passed at full length so that the lookups
  // have to cope with them.
  const QString longName(80, u'L');
  qvtest::MessageRecorder msgs;
  QCOMPARE(ChooseReportFormat(&db, report, longCaption, -1, false, longName), -1);
  // The repeat must find the folder made by the first call. If the long caption were stored in one
  // form and searched in another, each call would add a folder and the count below would be 3.
  QCOMPARE(ChooseReportFormat(&db, report, longCaption, -1, false, longName), -1);
  QCOMPARE(msgs.errors, (QStringList{"No report format found !", "No report format found !"}));
  // One folder for "Test Listing" and one for the long caption.
  QCOMPARE(db.Scalar("SELECT COUNT(*) FROM RB_Folder").toInt(), 2);
  const int longFolder = RbFindFolder(db, longCaption);
  RbStoreLayout(db, longFolder, QStringLiteral("Wide"), qvtest::SimpleLayout("Wide"));
  // The long name matches nothing, so the only layout in the folder is taken.
  QVERIFY(ChooseReportFormat(&db, report, longCaption, -1, false, longName) >= 0);
  QCOMPARE(report.TemplateName, QStringLiteral("Wide"));
}

// A report whose folder holds nothing yet (a school made before the report shipped) takes its
// factory layouts on its first print, as "Load Default" gives them.
void tst_RbStore::factoryLayoutsWhenNoneStored() {
  QV_REPORT_SCHOOL(s);
  DbConnection& db = *s.conn;
  TRbReport report;
  qvtest::MessageRecorder msgs;
  // "x" names no layout, so the load succeeds only because the empty folder is filled first. The
  // caption "Test Listing" in chooseWithoutDialog has nothing to fill it with and ends in the
  // error instead.
  const int id = ChooseReportFormat(&db, report, QStringLiteral("User Listing"), -1, false, QStringLiteral("x"));
  QVERIFY(id >= 0);
  QVERIFY(report.Loaded);
  QVERIFY(msgs.errors.isEmpty());
  QVERIFY(RbLayoutNames(db, RbFindFolder(db, QStringLiteral("User Listing"))).contains(QStringLiteral("*User Listing By Group")));
}

void tst_RbStore::loadDefaultTwice() {
  QV_REPORT_SCHOOL(s);
  DbConnection& db = *s.conn;
  const int folder = RbFolderFor(db, QStringLiteral("User Listing"));
  // A user's own layout, there to show that loading the defaults leaves other names alone.
  RbStoreLayout(db, folder, QStringLiteral("Mine"), qvtest::SimpleLayout("Mine"));
  // A factory layout of another case is replaced, not doubled.
  RbStoreLayout(db, folder, QStringLiteral("*user listing"), qvtest::SimpleLayout("*user listing", "old"));
  const QStringList added = RbLoadDefaultLayouts(db, folder, QStringLiteral("User Listing"));
  // The returned list holds only names that were new to the folder; the layout replaced under
  // "*user listing" is not reported.
  QCOMPARE(added, QStringList{QStringLiteral("*User Listing By Group")});
  const QStringList after1 = RbLayoutNames(db, folder);
  // The replaced row keeps the spelling it was stored with, so the lower-case name is still listed
  // and no second entry in other capitals appears.
  QCOMPARE(after1, (QStringList{"*User Listing By Group", "*user listing", "Mine"}));
  const int id = RbFindItem(db, folder, QStringLiteral("*user listing"));
  const QByteArray factory = RbItemTemplate(db, id);
  // The quotes belong to the search: they match the whole JSON text value "old", not those letters
  // inside some longer word.
  QVERIFY(!factory.contains("\"old\""));

  // Changed since: the second run only replaces the factory templates.
  RbReplaceTemplate(db, id, qvtest::SimpleLayout("*user listing", "edited"));
  QVERIFY(RbLoadDefaultLayouts(db, folder, QStringLiteral("User Listing")).isEmpty());
  QCOMPARE(RbLayoutNames(db, folder), after1);
  // The identifier must survive the reload, so the row is updated in place rather than deleted and
  // inserted again.
  QCOMPARE(RbFindItem(db, folder, QStringLiteral("*user listing")), id);
  // Byte-for-byte equality with the first load shows that the edit was discarded completely.
  QCOMPARE(RbItemTemplate(db, id), factory);
  // "Hello" is the default text of SimpleLayout, so the user's layout still has its original
  // content.
  QVERIFY(RbItemTemplate(db, RbFindItem(db, folder, "Mine")).contains("Hello"));
}

// The school's user is a supervisor, so the first refusal also shows that supervisor rights are
// not enough for a name with an asterisk.
void tst_RbStore::factoryNameOnlyForServiceUser() {
  QV_REPORT_SCHOOL(s);
  DbConnection& db = *s.conn;
  const int folder = RbFolderFor(db, QStringLiteral("User Listing"));
  TRbReport report;
  TfrmRbRepSel dlg(db, report, folder, QStringLiteral("User Listing"), -1);
  auto layout = qv::report::ReportLayout::NewLayout(QStringLiteral("*Factory"));
  {
    qvtest::MessageRecorder msgs;
    QString err;
    QVERIFY(!dlg.SaveFromDesigner(layout, &err));
    QCOMPARE(msgs.errors, QStringList{QStringLiteral("Report name cannot contain symbol \"*\"  !")});
    // The refusal must come before anything is written: -1 means no such item.
    QCOMPARE(RbFindItem(db, folder, "*Factory"), -1);
  }
  // Set after the dialog was built, so the rule has to follow the user's current state when
  // saving, not the state at construction.
  s.sysmem.mem->ServiceUser = true;
  QString err;
  QVERIFY(dlg.SaveFromDesigner(layout, &err));
  QVERIFY(RbFindItem(db, folder, "*Factory") >= 0);
  // A successful save also makes the saved layout the report's current one.
  QCOMPARE(report.TemplateName, QStringLiteral("*Factory"));
  // A name the store cannot hold is refused with a message, not cut.
  qvtest::MessageRecorder msgs;
  // 61 characters, without an asterisk and still as service user, so only the length can cause
  // this refusal.
  layout.name = QString(61, u'x');
  QVERIFY(!dlg.SaveFromDesigner(layout, &err));
  QCOMPARE(msgs.errors.size(), 1);
}

void tst_RbStore::dialogDeleteAndCancelAfterEdit() {
  QV_REPORT_SCHOOL(s);
  DbConnection& db = *s.conn;
  const int folder = RbFolderFor(db, QStringLiteral("User Listing"));
  const int a = RbStoreLayout(db, folder, QStringLiteral("A"), qvtest::SimpleLayout("A", "in use"));
  RbStoreLayout(db, folder, QStringLiteral("B"), qvtest::SimpleLayout("B"));
  RbStoreLayout(db, folder, QStringLiteral("C"), qvtest::SimpleLayout("C"));
  TRbReport report;
  // Loads A without the dialog first, so that there is a layout in use for Cancel to return to.
  QCOMPARE(ChooseReportFormat(&db, report, "User Listing", -1, false, "A"), a);

  // The designer saves the edited layout under a new name; the dialog is then cancelled.
  TfrmRbRepSel::DesignerHook() = [](qv::report::ReportDesigner& d) {
    // The edit is made on a copy, so it must be handed back with setReportLayout before save.
    auto l = d.reportLayout();
    l.name = QStringLiteral("A2");
    l.findBand(qv::report::BandKind::PageHeader)->items.first().text = QStringLiteral("edited");
    d.setReportLayout(l);
    QVERIFY(d.save());
  };
  QStringList seen;
  qvtest::MessageRecorder msgs;  // Delete Record ? -> Yes
  // Must be registered before the choice below, which blocks while the dialog is open; the
  // callback then plays the user's clicks.
  qvtest::OnNextModal([&](QWidget* w) {
    auto* dlg = qobject_cast<TfrmRbRepSel*>(w);
    // For a foreign window nothing is recorded, and the comparison of seen then fails.
    if (!dlg) return;
    // Digits for New and Delete: rights 6 is 2 + 4, edit and delete without add, which gives "01".
    seen << QString::number(dlg->btnNew->isEnabled()) + QString::number(dlg->btnDelete->isEnabled());
    seen << dlg->SelectedName();
    // Delete B: the entry now in its place (C) is selected.
    dlg->lstReport->setCurrentRow(1);
    dlg->btnDelete->click();
    seen << dlg->SelectedName();
    dlg->lstReport->setCurrentRow(0);
    // Opens the designer, which runs the hook: it saves A as A2, and the list then selects the new
    // name.
    dlg->btnEdit->click();
    seen << dlg->SelectedName();
    dlg->btnCancel->click();
  });
  // A supervisor gets every button whatever the rights, so New would be enabled and the first
  // entry would read "11".
  s.sysmem.mem->Supervisor = false;
  const int id = ChooseReportFormat(&db, report, "User Listing", /*rights: edit, delete*/ 6, true, "A");
  TfrmRbRepSel::DesignerHook() = nullptr;
  QCOMPARE(seen, (QStringList{"01", "A", "C", "A2"}));
  QCOMPARE(msgs.others, QStringList{"Delete Record ?"});
  // B is deleted and A2 added; Cancel undoes neither, it only brings back the layout that was
  // loaded.
  QCOMPARE(RbLayoutNames(db, folder), (QStringList{"A", "A2", "C"}));
  // Cancel reloaded the layout in use before.
  QCOMPARE(id, a);
  QCOMPARE(report.TemplateName, QStringLiteral("A"));
  // The original text shows that saving as A2 did not write into A.
  QCOMPARE(report.Template.findBand(qv::report::BandKind::PageHeader)->items.first().text, QStringLiteral("in use"));
  QVERIFY(RbItemTemplate(db, RbFindItem(db, folder, "A2")).contains("edited"));
}

#include "tst_RbStore.moc"
QV_REGISTER_TEST(tst_RbStore)

// A stored layout that cannot fit its page (imported, or from an older program) still prints,
// but with a warning naming what does not fit; one that fits prints without a word.
void tst_RbStore::layoutThatCannotFitPrintsWithAWarning_data() {
  QTest::addColumn<int>("footer");
  QTest::addColumn<int>("x");
  QTest::addColumn<QString>("warned");  // "" for none
  QTest::newRow("fits") << 100 << 0 << "";
  // Heights count tenths of a millimetre: 3000 is the 300.0 mm in the message, more than the
  // landscape page's whole height.
  QTest::newRow("page footer of 300 mm on a 210 mm page") << 3000 << 0 << "The page footer band is 300.0 mm high";
  QTest::newRow("item at X = 9000") << 100 << 9000 << "starts at X = 9000";
}

void tst_RbStore::layoutThatCannotFitPrintsWithAWarning() {
  QFETCH(int, footer);
  QFETCH(int, x);
  QFETCH(QString, warned);
  auto l = qv::report::ReportLayout::fromJsonBytes(qvtest::SimpleLayout("Wide"));
  // Parsing can fail, and the lines below dereference the result.
  QVERIFY(l);
  l->page.orientation = qv::report::Orientation::Landscape;
  l->findBand(qv::report::BandKind::PageFooter)->height = footer;
  l->findBand(qv::report::BandKind::PageHeader)->items.first().x = x;
  TRbReport report;
  QVERIFY(report.LoadTemplate(l->toJsonBytes(), "Wide"));
  int previews = 0;
  // Counts the previews, so the test can tell that the report was really shown and not merely
  // warned about.
  report.PreviewHook = [&](const qv::report::RenderedReport&) { ++previews; };
  qvtest::MessageRecorder msgs;
  QString error;
  // The misfit is a warning, not a failure: Print returns true and one preview appears in every
  // row.
  QVERIFY2(report.Print(nullptr, &error), qPrintable(error));
  QCOMPARE(previews, 1);
  if (warned.isEmpty()) {
    // Texts is compared as a whole, so a layout that fits may not raise a message of any kind.
    QCOMPARE(msgs.Texts, QStringList());
  } else {
    QCOMPARE(msgs.Texts.size(), 1);
    QVERIFY2(msgs.Texts[0].startsWith("The report format \"Wide\" cannot print as designed"), qPrintable(msgs.Texts[0]));
    QVERIFY2(msgs.Texts[0].contains(warned), qPrintable(msgs.Texts[0]));
  }
}

// The designer opened from the chooser on a report that holds no rows yet: its preview tells a
// user who may print the report to print or preview it from its window, and one without the
// print right whom to ask instead (he cannot print it), with no printing offered.
void tst_RbStore::designerPreviewWithoutRowsByPrintRight_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<bool>("mayPrint");
  // Both rows use the embedded database; the mode column is there because QV_REPORT_SCHOOL fetches
  // it, and only the print right varies.
  QTest::newRow("with the print right") << QStringLiteral("embedded") << true;
  QTest::newRow("without the print right") << QStringLiteral("embedded") << false;
}

void tst_RbStore::designerPreviewWithoutRowsByPrintRight() {
  QFETCH(bool, mayPrint);
  QV_REPORT_SCHOOL(s);
  DbConnection& db = *s.conn;
  const int folder = RbFolderFor(db, QStringLiteral("User Listing"));
  auto layout = qv::report::ReportLayout::NewLayout(QStringLiteral("A"));
  // The layout's pipeline name must match that of the pipeline added below; that one has a field
  // but no rows, which is the state under test.
  layout.pipeline = QStringLiteral("plUser");
  RbStoreLayout(db, folder, QStringLiteral("A"), layout.toJsonBytes());
  // Declared before the report, which is given its address, so it is destroyed after the report.
  qv::report::MemoryPipeline users(QStringLiteral("plUser"), {QStringLiteral("CODE")});
  TRbReport report;
  report.AddPipeline(&users);
  // The print right reaches the preview through this callback. The rights passed to the chooser
  // are 2 (edit) in both rows, so they cannot cause the difference.
  report.PrintRight = [mayPrint] { return mayPrint; };
  QString said;
  bool printOffered = false;
  TfrmRbRepSel::DesignerHook() = [&](qv::report::ReportDesigner& d) {
    // The preview has to be built before its message and toolbar are read.
    d.refreshPreview();
    // If the label is missing, said stays empty and the first check after the dialog fails.
    if (auto* note = d.findChild<QLabel*>(QStringLiteral("previewMessage"))) said = note->text();
    for (QAction* a : d.previewWidget()->toolBar()->actions())
      if (a->objectName() == QLatin1String("printAction")) printOffered = a->isVisible() && a->isEnabled();
  };
  qvtest::OnNextModal([&](QWidget* w) {
    auto* dlg = qobject_cast<TfrmRbRepSel*>(w);
    if (!dlg) return;
    dlg->lstReport->setCurrentRow(0);
    dlg->btnEdit->click();
    dlg->btnCancel->click();
  });
  ChooseReportFormat(&db, report, QStringLiteral("User Listing"), /*rights: edit*/ 2, true, QStringLiteral("A"));
  TfrmRbRepSel::DesignerHook() = nullptr;
  QVERIFY2(said.startsWith(QStringLiteral("The report holds no rows yet")), qPrintable(said));
  // Exactly one of the two hints may appear: the first with the right, the second without it.
  QCOMPARE(said.contains(QStringLiteral("Print or preview the report once from its window")), mayPrint);
  QCOMPARE(said.contains(QStringLiteral("You have no right to print this report")), !mayPrint);
  QCOMPARE(printOffered, mayPrint);
}
