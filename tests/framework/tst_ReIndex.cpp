// The Index Rebuilder window on a real database: every table rebuilt from "<All Tables>", a
// failed table left checked, and compacting dropping the backup table a restructure left.
#include <QCheckBox>
#include <QListWidget>
#include <QTest>

#include "framework/DBStructureEngine.h"
#include "framework/ReIndex.h"
#include "framework/kvSchema.h"
#include "platform/db/Connection.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/TestRegistry.h"

class tst_ReIndex : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void rebuildAndCompact_data() { qvtest::AddDbModes(); }
  void rebuildAndCompact();
};

void tst_ReIndex::rebuildAndCompact() {
  QV_TEST_DB(tdb);
  auto db = tdb->Connect();
  QStringList msgs;
  // The window asks its own questions (compacting): answered Yes.
  qvtest::MessageHookGuard hook([&](TMsgKind, const QString& t, QMessageBox::StandardButtons buttons) {
    msgs << t;
    return (buttons & QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
  });
  QStringList engine;  // the structure engine reports failed statements on its own
  DbUi().Information = [&](const QString& t) { engine << t; };
  DbUi().Error = [&](const QString& t) { engine << t; };
  DbUi().ShowProgress = false;
  TDBTableList tables;
  for (const char* name : {"Subject", "Class", "ClassD"}) {
    tables.Add(MakeTableDef(*FindSchemaTable(QString::fromLatin1(name))));
    CreateTableFromStructure(*tables.Find(QString::fromLatin1(name)), *db);
  }
  db->ExecuteNonQuery(QStringLiteral("INSERT INTO Class (Code, CDesc) VALUES ('4A', 'Four A')"));

  {
    TfrmReIndex form(*db, tables);
    QCOMPARE(form.lstTable->item(0)->text(), QStringLiteral("<All Tables>"));
    QCOMPARE(form.lstTable->item(1)->text(), QStringLiteral("Class"));  // sorted by name
    QVERIFY(form.btnRebuildClick());
    QCOMPARE(msgs, QStringList{QStringLiteral("Rebuild Index Completed.")});
    QVERIFY(form.CheckedTables().isEmpty());
    QCOMPARE(form.lstTable->item(0)->checkState(), Qt::Checked);
    QCOMPARE(form.result(), int(QDialog::Accepted));
  }
  // The keys are back: a repeated class code is refused.
  QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                           db->ExecuteNonQuery(QStringLiteral("INSERT INTO Class (Code) VALUES ('4A')")));

  // A table whose definition cannot be built stays checked.
  msgs.clear();
  TDBTableList broken;
  broken.Add(MakeTableDef(*FindSchemaTable(QStringLiteral("Subject"))));
  TDBStructure& ghost = broken.Add(QStringLiteral("Ghost"));
  ghost.AddField(QStringLiteral("Code"), FieldType::String, 6, true);
  ghost.AddIndex(QString(), QStringLiteral("Code"), ixPrimary);
  {
    TfrmReIndex form(*db, broken);
    form.SetChecked(QStringLiteral("<All Tables>"), false);
    form.lstTable->setCurrentRow(1);
    form.SetChecked(QStringLiteral("Ghost"), true);
    form.SetChecked(QStringLiteral("Subject"), true);
    QVERIFY(!form.btnRebuildClick());
    QVERIFY(msgs.contains(QStringLiteral("Unable To Rebuild Ghost Index File !")));
    QCOMPARE(msgs.last(), QStringLiteral("Some Of The Index Not Build !"));
    QCOMPARE(form.CheckedTables(), QStringList{"Ghost"});
  }

  // Compacting drops the backup copy a restructure left behind.
  std::unique_ptr<TDBStructure> wider = MakeTableDef(*FindSchemaTable(QStringLiteral("Class")));
  wider->AddField(QStringLiteral("Extra"), FieldType::String, 5);
  TDBTableList stored;
  stored.LoadFromDatabase(*db);
  RestructureTable(*wider, *db, *stored.Find(QStringLiteral("Class")));
  QVERIFY(TableExists(*db, QStringLiteral("bk_Class")));
  DbUi().Confirm = [](const QString&, const QString&) { return false; };  // not the engine's: the window's
  msgs.clear();
  {
    TfrmReIndex form(*db, tables);
    form.chkCompact->setChecked(true);
    form.SetChecked(QStringLiteral("<All Tables>"), false);
    form.lstTable->setCurrentRow(1);
    form.SetChecked(QStringLiteral("Subject"), true);
    QVERIFY(form.btnRebuildClick());
  }
  ResetDbUi();
  QVERIFY2(msgs.first().contains(QStringLiteral("bk_Class")), qPrintable(msgs.join(u'\n')));  // the window asked
  QVERIFY(!TableExists(*db, QStringLiteral("bk_Class")));
  QCOMPARE(db->Scalar(QStringLiteral("SELECT COUNT(*) FROM Class")).toInt(), 1);
}

QV_REGISTER_TEST(tst_ReIndex)
#include "tst_ReIndex.moc"
