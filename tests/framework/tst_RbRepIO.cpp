// Layout files: export and import round trips between two school databases, the identifiers an
// import gives, "Overwrite Existing", folders matched without regard to case, bad files refused
// without a change, the seeding of a new school from "RbReport.dat", and the compiled-in
// factory layouts.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

#include "framework/RbFuncReg.h"
#include "framework/RbRepIO.h"
#include "framework/RbRepSel.h"
#include "framework/RbReport.h"
#include "framework/SysMems.h"
#include "platform/report/ReportLayout.h"
#include "platform/settings/SettingsStore.h"
#include "tests/framework/tst_RbStoreSupport.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

namespace {
struct Stored {
  QString folder, name;
  QByteArray templ;
  bool operator==(const Stored&) const = default;
};
QList<Stored> StoreContents(DbConnection& db) {
  QList<Stored> out;
  QSqlQuery q = db.Execute("SELECT f.Name, i.Name, i.Template FROM RB_Item i JOIN RB_Folder f ON f.Folder_ID = i.Folder_ID "
                           "ORDER BY f.Name, i.Name");
  while (q.next()) out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toByteArray()});
  return out;
}
QByteArray LayoutText(const QByteArray& templ) {
  auto l = qv::report::ReportLayout::fromJsonBytes(templ);
  return l ? l->findBand(qv::report::BandKind::PageHeader)->items.value(0).text.toUtf8() : QByteArray();
}
}  // namespace

class tst_RbRepIO : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void exportImportRoundTrip_data() { qvtest::AddDbModes(); }
  void exportImportRoundTrip();
  void importKeepsIdentifiersAndOverwrite_data() { qvtest::AddDbModes(); }
  void importKeepsIdentifiersAndOverwrite();
  void badFilesChangeNothing_data();
  void badFilesChangeNothing();
  void seedNewSchool_data() { qvtest::AddDbModes(); }
  void seedNewSchool();
  void factoryTextsDoNotOverlap();
  void factoryLayoutsOfANewerProgram_data();
  void factoryLayoutsOfANewerProgram();
  void totalsOfEarlierProgramsBroughtUp_data() {
    QTest::addColumn<QString>("mode");
    QTest::newRow("embedded") << "embedded";
  }
  void totalsOfEarlierProgramsBroughtUp();
  void windowImportExport_data() { qvtest::AddDbModes(); }
  void windowImportExport();
  void exportWritesWhatIsHighlighted_data() { qvtest::AddDbModes(); }
  void exportWritesWhatIsHighlighted();
  void exportProposesTheSaveFolder_data() { qvtest::AddDbModes(); }
  void exportProposesTheSaveFolder();
  void fileTooLargeToPrintRefused_data();
  void fileTooLargeToPrintRefused();
};

void tst_RbRepIO::exportImportRoundTrip() {
  QV_REPORT_SCHOOL(a);
  const int f1 = RbFolderFor(*a.conn, "Class Listing");
  const int f2 = RbFolderFor(*a.conn, "Student / Teacher Cards");
  QList<int> ids{RbStoreLayout(*a.conn, f1, "Plain", qvtest::SimpleLayout("Plain", "one")),
                 RbStoreLayout(*a.conn, f1, "*Class Listing", qvtest::SimpleLayout("*Class Listing", "two")),
                 RbStoreLayout(*a.conn, f2, "Card", qvtest::SimpleLayout("Card", "Ünïcode 学校"))};
  QTemporaryDir dir;
  const QString file = dir.filePath("layouts.dat");
  const QVector<TRbLayoutEntry> out = ExportLayouts(*a.conn, ids);
  QCOMPARE(out.size(), 3);
  QCOMPARE(out[2].Folder, QStringLiteral("Student / Teacher Cards"));
  QVERIFY(out[0].Modified.isValid());
  QString err;
  QVERIFY2(WriteLayoutFile(file, out, &err), qPrintable(err));
  const auto back = ReadLayoutFile(file, &err);
  QVERIFY2(back, qPrintable(err));
  QCOMPARE(back->size(), 3);
  {
    // Files carry no identifiers of the store they came from.
    QFile raw(file);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray text = raw.readAll();
    QVERIFY(text.contains("\"folder\"") && !text.toLower().contains("item_id"));
  }

  // Into a second, empty school.
  auto bDb = qvtest::FbTestDb::Create(a.db->mode(), QStringLiteral("second.fdb"));
  QVERIFY(bDb);
  auto b = bDb->Connect();
  qvtest::CreateReportTables(*b);
  const TRbImportResult r = ImportLayouts(*b, *back, false);
  QCOMPARE(r.Added, 3);
  QCOMPARE(b->Scalar("SELECT COUNT(*) FROM RB_Folder").toInt(), 2);
  const QList<Stored> sa = StoreContents(*a.conn), sb = StoreContents(*b);
  QCOMPARE(sb.size(), 3);
  for (int i = 0; i < 3; ++i) {
    QCOMPARE(sb[i].folder, sa[i].folder);
    QCOMPARE(sb[i].name, sa[i].name);
    QCOMPARE(qv::report::ReportLayout::fromJsonBytes(sb[i].templ), qv::report::ReportLayout::fromJsonBytes(sa[i].templ));
  }
  QCOMPARE(LayoutText(sb[2].templ), QByteArray("Ünïcode 学校"));
  // And out again: the same file.
  QList<int> bIds;
  QSqlQuery q = b->Execute("SELECT Item_ID FROM RB_Item ORDER BY Item_ID");
  while (q.next()) bIds << q.value(0).toInt();
  QVector<TRbLayoutEntry> again = ExportLayouts(*b, bIds);
  QCOMPARE(again.size(), 3);
  for (int i = 0; i < 3; ++i) {
    QCOMPARE(again[i].Name, (*back)[i].Name);
    QCOMPARE(again[i].Folder, (*back)[i].Folder);
  }
}

void tst_RbRepIO::importKeepsIdentifiersAndOverwrite() {
  QV_REPORT_SCHOOL(s);
  DbConnection& db = *s.conn;
  // The target holds other layouts first, so identifiers of the source would collide.
  const int mine = RbFolderFor(db, "Mine");
  const int other = RbStoreLayout(db, mine, "Other", qvtest::SimpleLayout("Other", "keep me"));
  const int folder = RbFolderFor(db, "user listing");  // another case than the file's
  const int existing = RbStoreLayout(db, folder, "Layout A", qvtest::SimpleLayout("Layout A", "stored"));
  const QVector<TRbLayoutEntry> file{
      {"User Listing", "LAYOUT a", {}, qvtest::SimpleLayout("LAYOUT a", "from file")},
      {"User Listing", "Layout B", {}, qvtest::SimpleLayout("Layout B", "new")},
  };
  TRbImportResult r = ImportLayouts(db, file, false);
  QCOMPARE(r.Added, 1);
  QCOMPARE(r.Skipped, 1);
  QCOMPARE(db.Scalar("SELECT COUNT(*) FROM RB_Folder").toInt(), 2);  // no second "User Listing"
  QCOMPARE(LayoutText(RbItemTemplate(db, existing)), QByteArray("stored"));
  const int b = RbFindItem(db, folder, "Layout B");
  QVERIFY(b > existing && b != other);
  QCOMPARE(db.Scalar("SELECT COUNT(*) FROM RB_Item WHERE Item_ID = ?", {b}).toInt(), 1);

  r = ImportLayouts(db, file, true);
  QCOMPARE(r.Replaced, 2);
  QCOMPARE(r.Added, 0);
  // Replaced in place: identifier and name stay; only the layout is new.
  QCOMPARE(RbFindItem(db, folder, "Layout A"), existing);
  QCOMPARE(LayoutText(RbItemTemplate(db, existing)), QByteArray("from file"));
  QCOMPARE(RbFindItem(db, folder, "Layout B"), b);
  QCOMPARE(LayoutText(RbItemTemplate(db, other)), QByteArray("keep me"));
  QCOMPARE(db.Scalar("SELECT COUNT(*) FROM RB_Item").toInt(), 3);
  QCOMPARE(db.Scalar("SELECT COUNT(DISTINCT Item_ID) FROM RB_Item").toInt(), 3);
}

void tst_RbRepIO::badFilesChangeNothing_data() {
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<QString>("message");
  const QByteArray good = qvtest::SimpleLayout("X");
  auto wrap = [](const QByteArray& entries) {
    return "{\"format\":\"Quorvel report layouts\",\"version\":1,\"layouts\":[" + entries + "]}";
  };
  QTest::newRow("not json") << QByteArray("\x01\x02 binary dataset") << "not a report format file";
  QTest::newRow("other json") << QByteArray("{\"format\":\"something\"}") << "not a report format file";
  QTest::newRow("newer") << QByteArray("{\"format\":\"Quorvel report layouts\",\"version\":9,\"layouts\":[]}") << "newer program";
  QTest::newRow("no folder") << wrap("{\"name\":\"X\",\"layout\":" + good + "}") << "folder and name are required";
  QTest::newRow("long name") << wrap("{\"folder\":\"F\",\"name\":\"" + QByteArray(61, 'n') + "\",\"layout\":" + good + "}")
                             << "at most 60";
  QTest::newRow("bad layout, after a good one")
      << wrap("{\"folder\":\"F\",\"name\":\"X\",\"layout\":" + good + "},{\"folder\":\"F\",\"name\":\"Y\",\"layout\":{\"format\":\"x\"}}")
      << "Report format 2 (Y)";
}

void tst_RbRepIO::badFilesChangeNothing() {
  QFETCH(QByteArray, content);
  QFETCH(QString, message);
  QTemporaryDir dir;
  QFile f(dir.filePath("bad.dat"));
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(content);
  f.close();
  QString err;
  QVERIFY(!ReadLayoutFile(f.fileName(), &err));
  QVERIFY2(err.contains(message, Qt::CaseInsensitive), qPrintable(err));
  QVERIFY(!ReadLayoutFile(dir.filePath("missing.dat"), &err));
  QVERIFY(err.contains("Not Found"));
}

void tst_RbRepIO::seedNewSchool() {
  QV_REPORT_SCHOOL(s);
  InitReportEngine();
  DbConnection& db = *s.conn;
  // The compiled-in factory layouts are there.
  const QVector<TRbLayoutEntry> builtIn = BuiltInFactoryLayouts();
  QVERIFY(builtIn.size() >= 2);
  // Files are read in name order; the user listing's is one of them.
  QVERIFY(std::any_of(builtIn.begin(), builtIn.end(), [](const TRbLayoutEntry& e) {
    return e.Folder == QStringLiteral("User Listing") && e.Name == QStringLiteral("*User Listing");
  }));

  // RbReport.dat in the school's data folder: a layout of its own and a changed factory one.
  const QString dataFolder = s.db->Folder();
  QVERIFY(WriteLayoutFile(QDir(dataFolder).filePath("RbReport.dat"),
                          {{"School Own Listing", "*School Own Listing", {}, qvtest::SimpleLayout("*School Own Listing", "the school's own")},
                           {"User Listing", "*User Listing", {}, qvtest::SimpleLayout("*User Listing", "school's own")}}));
  ImportReportTemplates(db, dataFolder);
  const QList<Stored> seeded = StoreContents(db);
  QCOMPARE(seeded.size(), builtIn.size() + 1);
  const int users = RbFindFolder(db, "User Listing");
  QCOMPARE(LayoutText(RbItemTemplate(db, RbFindItem(db, users, "*User Listing"))), QByteArray("school's own"));
  QVERIFY(RbFindItem(db, users, "*User Listing By Group") >= 0);
  QVERIFY(RbFindItem(db, RbFindFolder(db, "School Own Listing"), "*School Own Listing") >= 0);
  // The factory set of Load Default takes the file's version of a factory layout.
  const QVector<TRbLayoutEntry> factory = FactoryLayouts(dataFolder);
  QCOMPARE(factory.size(), builtIn.size() + 1);

  // A store that has layouts is never seeded again.
  RbDeleteItem(db, RbFindItem(db, users, "*User Listing By Group"));
  ImportReportTemplates(db, dataFolder);
  QCOMPARE(StoreContents(db).size(), seeded.size() - 1);
}

// No two items that print text share a spot of their band in a factory layout: a heading printed
// over another, or a total over its caption, cannot be read.
void tst_RbRepIO::factoryTextsDoNotOverlap() {
  const QStringList texts{"field", "text", "memo", "printDate", "pageNumber"};
  QStringList overlaps;
  for (const TRbLayoutEntry& e : BuiltInFactoryLayouts()) {
    const QJsonObject layout = QJsonDocument::fromJson(e.Template).object();
    for (const QJsonValue band : layout.value("bands").toArray()) {
      QList<QPair<QString, QRect>> printed;
      for (const QJsonValue v : band.toObject().value("items").toArray()) {
        const QJsonObject item = v.toObject();
        if (!texts.contains(item.value("kind").toString()) || !item.value("visible").toBool(true)) continue;
        const QRect r(item.value("x").toInt(), item.value("y").toInt(), item.value("width").toInt(), item.value("height").toInt());
        for (const auto& [name, other] : printed)
          if (r.intersects(other))
            overlaps << e.Name + QStringLiteral(": ") + name + QStringLiteral(" / ") + item.value("name").toString();
        printed.append({item.value("name").toString(), r});
      }
    }
  }
  QVERIFY2(overlaps.isEmpty(), qPrintable(overlaps.join(QStringLiteral("; "))));
}

// A newer program opening a school: the user listing's factory layout as the school's store holds
// it, with or without a note of the factory text it was written from. A layout the school did not
// edit takes this program's text; an edited one is kept; either is said, once.
void tst_RbRepIO::factoryLayoutsOfANewerProgram_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<QString>("stored");  // earlier (a factory text of an earlier program), edited, current, broken
  QTest::addColumn<QString>("note");    // none (a program that kept no notes), stored, earlier
  QTest::addColumn<QString>("outcome");  // updated, kept, unchanged
  QTest::newRow("earlier factory text, no notes") << "embedded" << "earlier" << "none" << "updated";
  QTest::newRow("earlier factory text, no notes, server") << "server" << "earlier" << "none" << "updated";
  QTest::newRow("edited, no notes") << "embedded" << "edited" << "none" << "kept";
  QTest::newRow("written from the earlier text") << "embedded" << "earlier" << "stored" << "updated";
  QTest::newRow("edited after it was written") << "embedded" << "edited" << "earlier" << "kept";
  QTest::newRow("this program's text, no notes") << "embedded" << "current" << "none" << "unchanged";
  QTest::newRow("unreadable text, no notes") << "embedded" << "broken" << "none" << "kept";
}

void tst_RbRepIO::factoryLayoutsOfANewerProgram() {
  QFETCH(QString, stored);
  QFETCH(QString, note);
  QFETCH(QString, outcome);
  QV_REPORT_SCHOOL(s);
  InitReportEngine();
  DbConnection& db = *s.conn;
  ImportReportTemplates(db, s.db->Folder());
  const int item = RbFindItem(db, RbFindFolder(db, "User Listing"), "*User Listing");
  QVERIFY(item > 0);
  const QByteArray current = RbItemTemplate(db, item);
  QCOMPARE(db.Scalar("SELECT Hash FROM RB_Factory WHERE Item_ID = ?", {item}).toString(), RbTemplateHash(current));

  const auto earlier = ReadLayoutFile(qvtest::SourceDir() + "/tests/framework/fixtures/UserListing-earlier.json");
  QVERIFY(earlier && earlier->value(0).Name == QStringLiteral("*User Listing"));
  const QByteArray earlierText = earlier->value(0).Template;
  const QByteArray text = stored == u"earlier"  ? earlierText
                          : stored == u"edited" ? qvtest::SimpleLayout("*User Listing", "our own listing")
                          : stored == u"broken" ? QByteArray("{\"not\": \"a layout\"")
                                                : current;
  RbReplaceTemplate(db, item, text);
  if (note == u"none")
    db.ExecuteNonQuery("DELETE FROM RB_Factory");
  else
    db.ExecuteNonQuery("UPDATE RB_Factory SET Hash = ? WHERE Item_ID = ?",
                       {RbTemplateHash(note == u"stored" ? text : earlierText), item});
  db.ExecuteNonQuery("UPDATE OR INSERT INTO RB_Factory (Item_ID, Hash) VALUES (0, 'an earlier program') MATCHING (Item_ID)");

  qvtest::DbUiRecorder ui;
  ImportReportTemplates(db, s.db->Folder());  // the open's step
  const QString said = ui.infos.join(u'\n');
  QCOMPARE(RbItemTemplate(db, item), outcome == u"kept" ? text : current);
  QCOMPARE(said.contains("Factory report formats brought up to this version of the program (1), in: User Listing."),
           outcome == u"updated");
  QCOMPARE(said.contains("were changed by the school and are kept as they are:\nUser Listing: *User Listing\n"),
           outcome == u"kept");
  if (outcome == u"unchanged") QVERIFY2(ui.infos.isEmpty(), qPrintable(said));
  // A layout that has this program's text is noted as written from it; an edited one keeps its note.
  const QString noted = db.Scalar("SELECT Hash FROM RB_Factory WHERE Item_ID = ?", {item}).toString();
  if (outcome != u"kept") QCOMPARE(noted, RbTemplateHash(current));
  QCOMPARE(db.Scalar("SELECT Hash FROM RB_Factory WHERE Item_ID = 0").toString(), RbFactorySetStamp());

  // Said once: the next open reads the stamp and changes nothing.
  ui.infos.clear();
  ImportReportTemplates(db, s.db->Folder());
  QVERIFY2(ui.infos.isEmpty(), qPrintable(ui.infos.join(u'\n')));
}

// A school whose store holds the next-year class listing and the SEGAK score report as earlier
// programs wrote them, a pupil's total in two decimals, with no note of it: a newer program brings
// both to the whole totals and leaves every other layout as it is.
void tst_RbRepIO::totalsOfEarlierProgramsBroughtUp() {
  QV_REPORT_SCHOOL(s);
  InitReportEngine();
  DbConnection& db = *s.conn;
  ImportReportTemplates(db, s.db->Folder());
  const QRegularExpression whole(QStringLiteral("(\"format\"\\s*:\\s*)\"0\\.##\""));
  const QStringList layouts{QStringLiteral("Segak Skor Report: *Segak Skor Report"),
                            QStringLiteral("Semester Result Sheet (Next Year Class): *Semester Result Sheet (Next Year Class) - Listing")};
  QHash<int, QByteArray> current;
  for (const QString& l : layouts) {
    const int item = RbFindItem(db, RbFindFolder(db, l.section(QStringLiteral(": "), 0, 0)), l.section(QStringLiteral(": "), 1));
    QVERIFY2(item > 0, qPrintable(l));
    current.insert(item, RbItemTemplate(db, item));
    QString earlier = QString::fromUtf8(current.value(item));
    QVERIFY2(earlier.contains(whole), qPrintable(l));
    earlier.replace(whole, QStringLiteral("\\1\"0.00\""));
    RbReplaceTemplate(db, item, earlier.toUtf8());
  }
  db.ExecuteNonQuery("DELETE FROM RB_Factory");
  const TRbFactoryUpdate update = UpdateFactoryLayouts(db);
  QStringList updated = update.Updated;
  updated.sort();
  QCOMPARE(updated, layouts);
  QVERIFY2(update.Kept.isEmpty(), qPrintable(update.Kept.join(u'\n')));
  for (auto it = current.cbegin(); it != current.cend(); ++it) QCOMPARE(RbItemTemplate(db, it.key()), it.value());
}

void tst_RbRepIO::windowImportExport() {
  QV_REPORT_SCHOOL(s);
  DbConnection& db = *s.conn;
  const int f = RbFolderFor(db, "Class Listing");
  RbStoreLayout(db, f, "One", qvtest::SimpleLayout("One", "1"));
  RbStoreLayout(db, f, "Two", qvtest::SimpleLayout("Two", "2"));
  QTemporaryDir dir;
  qvtest::MessageRecorder msgs;
  TfrmRbRepIO w(&db);
  QCOMPARE(w.grdRepOut->rowCount(), 2);
  w.PageControl1->setCurrentIndex(1);
  QVERIFY(!w.chkOverwrite->isVisibleTo(&w));
  QCOMPARE(w.btnExecute->text(), QStringLiteral("Export"));
  w.grdRepOut->selectRow(1);
  w.SaveFileHook = [&](const QString&) { return dir.filePath("two"); };
  w.btnExecute->click();
  QCOMPARE(msgs.others, (QStringList{"Start Export Report Format ?", "Successfully export to file " + dir.filePath("two.dat") +
                                                                         "\n\nThe file holds 1 report format(s):\nTwo (Class Listing)"}));
  const auto rows = ReadLayoutFile(dir.filePath("two.dat"));
  QVERIFY(rows);
  QCOMPARE(rows->size(), 1);
  QCOMPARE(rows->at(0).Name, QStringLiteral("Two"));

  // Back in, changed, with and without "Overwrite Existing".
  QVector<TRbLayoutEntry> changed = *rows;
  changed[0].Template = qvtest::SimpleLayout("Two", "changed");
  QVERIFY(WriteLayoutFile(dir.filePath("changed.dat"), changed));
  w.PageControl1->setCurrentIndex(0);
  QVERIFY(w.LoadFile(dir.filePath("changed.dat")));
  w.btnSelectAll->click();
  w.btnExecute->click();
  QCOMPARE(LayoutText(RbItemTemplate(db, RbFindItem(db, f, "Two"))), QByteArray("2"));
  w.chkOverwrite->setChecked(true);
  w.btnSelectAll->click();
  w.btnExecute->click();
  QCOMPARE(LayoutText(RbItemTemplate(db, RbFindItem(db, f, "Two"))), QByteArray("changed"));
  QVERIFY(msgs.errors.isEmpty());
  QVERIFY(!w.LoadFile(dir.filePath("none.dat")));
  QCOMPARE(msgs.errors.value(0), "File " + dir.filePath("none.dat") + " Not Found !");
}

// Export's Save As proposes "RbReport.dat" where report files are saved: the school's data
// folder before any was saved this session, not the folder the program was started from; then the
// folder of the last one saved, by the export or by a report printed to a file.
void tst_RbRepIO::exportProposesTheSaveFolder() {
  QV_REPORT_SCHOOL(s);
  DbConnection& db = *s.conn;
  RbStoreLayout(db, RbFolderFor(db, "Class Listing"), "One", qvtest::SimpleLayout("One", "1"));
  QTemporaryDir startedIn, chosen;
  const QString before = QDir::currentPath();
  QDir::setCurrent(startedIn.path());
  const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
  RememberReportSaveFolder({});
  qvtest::MessageRecorder msgs;
  TfrmRbRepIO w(&db);
  w.PageControl1->setCurrentIndex(1);
  w.grdRepOut->selectRow(0);
  QStringList proposed;
  w.SaveFileHook = [&](const QString& p) {
    proposed << p;
    return QDir(chosen.path()).filePath("formats");
  };
  w.btnExecute->click();
  w.grdRepOut->selectRow(0);
  w.btnExecute->click();
  const QString dataPath = SysMem->DataPath;
  QVERIFY(!dataPath.isEmpty() && QDir(dataPath) != QDir(startedIn.path()));
  QCOMPARE(proposed, (QStringList{QDir(dataPath).filePath("RbReport.dat"), QDir(chosen.path()).filePath("RbReport.dat")}));
  QVERIFY(QFile::exists(QDir(chosen.path()).filePath("formats.dat")));
  QCOMPARE(QDir(ReportSaveFolder()), QDir(chosen.path()));
  QVERIFY(msgs.errors.isEmpty());
  RememberReportSaveFolder({});
}

// Export writes the rows highlighted: a click selects its row alone, also after Select All and
// with rows scrolled out of sight; Ctrl adds a row. Nothing selected is said and writes no file;
// the message names what the file holds.
void tst_RbRepIO::exportWritesWhatIsHighlighted() {
  QV_REPORT_SCHOOL(s);
  DbConnection& db = *s.conn;
  const int f = RbFolderFor(db, "Attendance Check List");
  for (int i = 0; i < 40; ++i) {
    const QString name = QStringLiteral("Layout %1").arg(i, 2, 10, QChar('0'));
    RbStoreLayout(db, f, name, qvtest::SimpleLayout(name));
  }
  QTemporaryDir dir;
  qvtest::MessageRecorder msgs;
  TfrmRbRepIO w(&db);
  w.resize(640, 460);
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  w.PageControl1->setCurrentIndex(1);
  QTableWidget* g = w.grdRepOut;
  auto click = [&](int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    g->scrollToItem(g->item(row, 0));
    const QRect r = g->visualItemRect(g->item(row, 0));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, mods, r.center());
  };
  auto exported = [&](const QString& file) {
    QStringList names;
    if (auto rows = ReadLayoutFile(file)) for (const auto& r : *rows) names << r.Name;
    return names;
  };

  // Nothing selected: said, and no file.
  w.SaveFileHook = [&](const QString&) { return dir.filePath("none"); };
  w.btnExecute->click();
  QCOMPARE(msgs.Texts.size(), 1);
  QVERIFY2(msgs.Texts[0].startsWith("No report format is selected"), qPrintable(msgs.Texts[0]));
  QVERIFY(!QFile::exists(dir.filePath("none.dat")));
  msgs.Texts.clear();
  QVERIFY(!w.ExportTo(dir.filePath("none.dat")));
  QVERIFY(!QFile::exists(dir.filePath("none.dat")));

  // A row selected first and scrolled out of sight, then another clicked: the one clicked.
  click(0);
  click(39);
  QCOMPARE(g->selectionModel()->selectedRows().size(), 1);
  w.SaveFileHook = [&](const QString&) { return dir.filePath("one"); };
  msgs.Texts.clear();
  w.btnExecute->click();
  QCOMPARE(exported(dir.filePath("one.dat")), QStringList{"Layout 39"});
  QCOMPARE(msgs.Texts.value(1), "Successfully export to file " + dir.filePath("one.dat") +
                                    "\n\nThe file holds 1 report format(s):\nLayout 39 (Attendance Check List)");

  // Select All, then a click: only the row clicked. Ctrl adds one.
  w.btnSelectAll->click();
  click(5);
  click(7, Qt::ControlModifier);
  w.SaveFileHook = [&](const QString&) { return dir.filePath("two"); };
  w.btnExecute->click();
  QCOMPARE(exported(dir.filePath("two.dat")), (QStringList{"Layout 05", "Layout 07"}));
  QVERIFY(msgs.errors.isEmpty());
}

// Files that would keep the reading, or every print of a layout, going for ever are refused as a
// whole when the import window loads them, with a message, and the store stays as it was: a
// layout of more items than a print takes, a layout too long, too many layouts, a file too large
// (made sparse: it takes no room on the disk), and a pipe named as the file.
void tst_RbRepIO::fileTooLargeToPrintRefused_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("message");
  for (const QString& mode : {QStringLiteral("embedded"), QStringLiteral("server")}) {
    const QByteArray m = mode.toLatin1();
    QTest::newRow(m + ": 5,001 items") << mode << 0 << "Report format 2 (*User Listing): the layout has more than 5000 items, more than a print takes";
    QTest::newRow(m + ": a memo of 1.1 million characters")
        << mode << 1 << "Report format 2 (*User Listing): the layout is %1 bytes long; a print takes at most 1048576";
    QTest::newRow(m + ": 5,001 layouts") << mode << 2 << "The file holds 5001 report formats; at most 5000 are read from one file.";
    QTest::newRow(m + ": 16 MB and a byte") << mode << 3 << "File %1 is too large for a report format file (at most 16 MB).";
    QTest::newRow(m + ": a pipe") << mode << 4 << "%1 is not a file.";
  }
}

void tst_RbRepIO::fileTooLargeToPrintRefused() {
  QFETCH(int, kind);
  QFETCH(QString, message);
  QV_REPORT_SCHOOL(s);
  DbConnection& db = *s.conn;
  RbStoreLayout(db, RbFolderFor(db, "User Listing"), "*User Listing", qvtest::SimpleLayout("*User Listing", "ours"));
  const QList<Stored> before = StoreContents(db);
  QTemporaryDir dir;
  const QString file = dir.filePath("crafted.dat");
  QVector<TRbLayoutEntry> entries{{"User Listing", "Mine", {}, qvtest::SimpleLayout("Mine")}};
  auto big = qv::report::ReportLayout::fromJsonBytes(qvtest::SimpleLayout("*User Listing"));
  QVERIFY(big);
  qv::report::Band* detail = big->findBand(qv::report::BandKind::Detail);
  qv::report::ReportItem item;
  int templateSize = 0;
  switch (kind) {
    case 0:
      for (int i = 0; i < 5001; ++i) detail->items << item;
      break;
    case 1:
      item.kind = qv::report::ItemKind::Memo;
      item.text = QString(1100000, u'x');
      detail->items << item;
      templateSize = int(big->toJsonBytes().size());
      break;
    case 2:
      for (int i = 0; i < 5000; ++i) entries.append({"User Listing", QString("L%1").arg(i), {}, R"({"format":"quorvel-report","version":1})"});
      break;
    default:
      break;
  }
  if (kind <= 1) entries.append({"User Listing", "*User Listing", {}, big->toJsonBytes()});
  if (kind <= 2) {
    // Written as another program would: the checks of this program's writer are not asked.
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(LayoutFileBytes(entries));
  } else if (kind == 3) {
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QVERIFY(f.resize(16 * 1024 * 1024 + 1));
  } else {
    QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
  }
  qvtest::MessageRecorder msgs;
  TfrmRbRepIO w(&db);
  QVERIFY(!w.LoadFile(file));
  if (message.contains(u'%')) message = message.arg(kind == 1 ? QString::number(templateSize) : file);
  QCOMPARE(msgs.errors, QStringList{message});
  QCOMPARE(w.grdRepIn->rowCount(), 0);
  w.chkOverwrite->setChecked(true);
  w.btnSelectAll->click();
  w.btnExecute->click();
  QCOMPARE(StoreContents(db), before);
}

#include "tst_RbRepIO.moc"
QV_REGISTER_TEST(tst_RbRepIO)
