// The code-table data modules on real school databases: every definition opens on the schema
// with the fields its window shows, the field rules, the in-use refusal of a delete per kind of
// code (the code bound, the deleted row's code tested), the main module's copy re-read after a
// post and a delete, the ranking exclusions (default year, duplicates), the new-class standard,
// the absent-reason default, and the new-class rebuild as one transaction.
#include <QSqlQuery>
#include <QTest>
#include <memory>
#include <optional>

#include "framework/SqlFuc.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/DataSource.h"
#include "platform/db/Connection.h"
#include "shell/kdCcTblDm.h"
#include "shell/kdTblDm.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {
int Count(DbConnection& db, const QString& sql) {
  QSqlQuery q = db.Execute(sql);
  return q.next() ? q.value(0).toInt() : -1;
}

// The text of the error the call throws ("" when it throws none).
template <class F>
QString Thrown(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
  return {};
}

std::unique_ptr<TdmCodeTbl> ModuleOf(TdmMain& main, const TCodeTableDef& def) {
  if (def.module == TCodeModule::CcTbl) return std::make_unique<TdmCcTbl>(main);
  return std::make_unique<TdmTbl>(main);
}

// Adds a row with the code (and a description where the table has one) through the dataset.
void AddCode(SqlTable& t, const QString& code) {
  t.Append();
  t.FieldByName(QStringLiteral("CODE")).SetValue(code);
  if (Field* d = t.FindField(QStringLiteral("DESCRIPTION"))) d->SetValue(QStringLiteral("Desc ") + code);
  t.Post();
}
}  // namespace

class tst_kdTblDm : public QObject {
  Q_OBJECT
  std::optional<qvtest::School> school_;

  TdmMain& Main() { return *school_->main; }
  DbConnection& Db() { return *school_->main->db; }

 private Q_SLOTS:
  void init() {
    school_.emplace();
    QVERIFY2(school_->Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
  }
  void cleanup() { school_.reset(); }

  // Every table opens; its keys, rule fields, grid columns and in-use places exist.
  void definitions() {
    int tbl = 0, cc = 0;
    for (const TCodeTableDef& def : CodeTableDefs()) (def.module == TCodeModule::Tbl ? tbl : cc)++;
    QCOMPARE(tbl + 1, 34);  // and CLASS, read by the rebuild
    QCOMPARE(cc, 9);
    TdmTbl dm(Main());
    TdmCcTbl cdm(Main());
    for (const TCodeTableDef& def : CodeTableDefs()) {
      TdmCodeTbl& m = def.module == TCodeModule::Tbl ? static_cast<TdmCodeTbl&>(dm) : cdm;
      SqlTable* t = m.Table(QLatin1String(def.dataset));
      QVERIFY2(t, def.dataset);
      QVERIFY(m.Source(QLatin1String(def.dataset)));
      QCOMPARE(m.Source(QLatin1String(def.dataset))->objectName(), QLatin1String(def.source));
      m.OpenOrRefresh(QLatin1String(def.dataset));
      QVERIFY(t->Active());
      for (const QString& k : def.keys) QCOMPARE(t->FieldByName(k).Tag, 1);
      for (const TCodeColumn& c : def.columns) QVERIFY2(t->FindField(QLatin1String(c.field)), c.field);
      for (const TCodeUse& use : def.uses)
        for (const QString& col : use.columns)
          QCOMPARE(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IS NULL").arg(QLatin1String(use.table), col)),
                   0);
      if (def.form) QVERIFY(FindCodeTableDef(QLatin1String(def.form)) == &def);
    }
  }

  // A key is read-only on a stored row and editable while a row is inserted.
  void keyReadOnlyExceptInsert() {
    TdmTbl dm(Main());
    SqlTable* t = dm.Table(QStringLiteral("tblRace"));
    t->Open();
    AddCode(*t, QStringLiteral("C"));
    t->Edit();
    QVERIFY(t->FieldByName(QStringLiteral("CODE")).ReadOnly);
    t->Cancel();
    t->Append();
    QVERIFY(!t->FieldByName(QStringLiteral("CODE")).ReadOnly);
    t->Cancel();
  }

  // A blank code or description and a stored code are refused; the row stays in insert.
  void fieldRules_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("refused");
    QTest::newRow("new") << "I" << "Indian" << false;
    QTest::newRow("stored code") << "C" << "Again" << true;
    QTest::newRow("blank code") << "" << "None" << true;
    QTest::newRow("blank description") << "K" << "" << true;
  }
  void fieldRules() {
    QFETCH(QString, code);
    QFETCH(QString, description);
    QFETCH(bool, refused);
    TdmTbl dm(Main());
    SqlTable* t = dm.Table(QStringLiteral("tblRace"));
    t->Open();
    AddCode(*t, QStringLiteral("C"));
    t->Append();
    // Refused when the field is left (a code) or at the latest when the row is posted.
    const QString err = Thrown([&] {
      t->FieldByName(QStringLiteral("DESCRIPTION")).SetValue(description);
      t->FieldByName(QStringLiteral("CODE")).SetValue(code);
      t->Post();
    });
    QCOMPARE(!err.isEmpty(), refused);
    QCOMPARE(t->State() == DataSetState::Insert, refused);
    if (refused) t->Cancel();
    QCOMPARE(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM Race")), refused ? 1 : 2);
  }

  // A blank nationality is named by its label.
  void blankNationality() {
    TdmTbl dm(Main());
    SqlTable* t = dm.Table(QStringLiteral("tblNation"));
    t->Open();
    t->Append();
    t->FieldByName(QStringLiteral("SMM")).SetValue(QStringLiteral("1"));
    QCOMPARE(Thrown([&] { t->Post(); }), QStringLiteral("Nationality Cannot Be Blank !"));
    t->Cancel();
  }

  // A code still used is refused with the kind word and stays; an unused one goes.
  void inUse_data() {
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("use");  // the row that uses the code ("" none)
    QTest::addColumn<QString>("kind");
    QTest::newRow("race") << "tblRace" << "C" << "INSERT INTO Student (Code, Race) VALUES ('S1', 'C')" << "Race";
    QTest::newRow("nationality") << "tblNation" << "WARGANEGARA"
                                 << "INSERT INTO Student (Code, Nation) VALUES ('S1', 'WARGANEGARA')" << "Nationality";
    QTest::newRow("subject") << "tblSubject" << "BM"
                             << "INSERT INTO StdSubj (Standard, Subject) VALUES ('1', 'BM')" << "Subject";
    QTest::newRow("occupation") << "tblOccup" << "GURU"
                                << "INSERT INTO Parent (IcNo, Occup) VALUES ('P1', 'GURU')" << "Occupation";
    QTest::newRow("teacher session") << "tblTchSess" << "PAGI"
                                     << "INSERT INTO Teacher (Code, Session) VALUES ('T1', 'PAGI')"
                                     << "Teacher Session";
    QTest::newRow("activity") << "tblActivity" << "ACT1"
                              << "INSERT INTO ReadRk (TchID, Doc_Date, Activity, ItemNo) VALUES ('T1', '2026-01-05', 'ACT1', 1)" << "Activity";
    QTest::newRow("fee held by a collection") << "tblFees" << "BOOK"
                                              << "INSERT INTO StuFee (Class, Fees, TestYear) VALUES ('4B', 'BOOK', 2026)"
                                              << "Fees";
    QTest::newRow("fee unused") << "tblFees" << "BOOK" << "" << "";
    QTest::newRow("co-curriculum class in ExC4") << "tblExClass" << "PKBM"
                                                 << "INSERT INTO Student (Code, ExC4) VALUES ('S1', 'PKBM')"
                                                 << "Co-Curriculum Class";
    QTest::newRow("co-curriculum class unused") << "tblExClass" << "PKBM" << "" << "";
    QTest::newRow("achievement") << "tblExA" << "EMS"
                                 << "INSERT INTO Student (Code, ExC2A) VALUES ('S1', 'EMS')" << "Achievement";
    QTest::newRow("event held by an honour") << "tblAcara" << "LARI"
                                             << "INSERT INTO Honor (TrxNo, ExAcara) VALUES (1, 'LARI')" << "Event";
    QTest::newRow("event unused") << "tblAcara" << "LARI" << "" << "";
    QTest::newRow("competition held by an honour") << "tblContest" << "MSSD"
                                                   << "INSERT INTO Honor (TrxNo, ExContest) VALUES (1, 'MSSD')"
                                                   << "Competition";
    QTest::newRow("competition named by an event")
        << "tblContest" << "MSSD" << "INSERT INTO ExAcara (Code, Description, CTCode) VALUES ('LARI', 'Lari', 'MSSD')"
        << "Competition";
    QTest::newRow("duty never refused") << "tblDuty" << "KBR"
                                        << "INSERT INTO Student (Code, Class) VALUES ('S1', 'KB')" << "";
  }
  void inUse() {
    QFETCH(QString, dataset);
    QFETCH(QString, code);
    QFETCH(QString, use);
    QFETCH(QString, kind);
    const TCodeTableDef* def = FindCodeTableDef(dataset);
    QVERIFY(def);
    auto dm = ModuleOf(Main(), *def);
    SqlTable* t = dm->Table(dataset);
    t->Open();
    const QString key = def->keys.isEmpty() ? QStringLiteral("CODE") : def->keys.first();
    t->Append();
    t->FieldByName(key).SetValue(code);
    if (Field* d = t->FindField(QStringLiteral("DESCRIPTION"))) d->SetValue(QStringLiteral("Something"));
    if (Field* d = t->FindField(QStringLiteral("MDESC"))) d->SetValue(QStringLiteral("Something"));
    t->Post();
    if (!use.isEmpty()) Db().ExecuteNonQuery(use);
    QVERIFY(t->Locate(key, code));
    const QString err = Thrown([&] { t->Delete(); });
    const QString where = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2='%3'").arg(QLatin1String(def->table), key, code);
    if (kind.isEmpty()) {
      QCOMPARE(err, QString());
      QCOMPARE(Count(Db(), where), 0);
    } else {
      QCOMPARE(err, QStringLiteral("Cannot Delete ! ") + kind + QStringLiteral(" code ") + code +
                        QStringLiteral(" already in used."));
      QCOMPARE(Count(Db(), where), 1);
      QVERIFY(t->Locate(key, code));
    }
  }

  // The main module's copy lists a posted code at once and loses a deleted one.
  void refreshesMainCopy() {
    TdmTbl dm(Main());
    SqlTable* t = dm.Table(QStringLiteral("tblRace"));
    t->Open();
    QVERIFY(Main().tblRace->Active());
    AddCode(*t, QStringLiteral("C"));
    QVERIFY(Main().tblRace->Locate(QStringLiteral("Code"), QStringLiteral("C")));
    QVERIFY(t->Locate(QStringLiteral("CODE"), QStringLiteral("C")));
    t->Delete();
    QVERIFY(!Main().tblRace->Locate(QStringLiteral("Code"), QStringLiteral("C")));
  }

  // A new exclusion is for the year of the work date; a second one of the student and year is
  // refused.
  void omitRankYearAndDuplicate() {
    Main().Session.WorkDate = QDate(2025, 3, 4);
    TdmTbl dm(Main());
    SqlTable* t = dm.Table(QStringLiteral("tblSkipRnk"));
    t->Open();
    t->Append();
    QCOMPARE(t->FieldByName(QStringLiteral("SMESYEAR")).AsInteger(), 2025);
    t->FieldByName(QStringLiteral("STUID")).SetValue(QStringLiteral("S1"));
    t->Post();
    t->Append();
    t->FieldByName(QStringLiteral("STUID")).SetValue(QStringLiteral("S1"));
    QCOMPARE(Thrown([&] { t->Post(); }), QStringLiteral("Record already exists !"));
    t->FieldByName(QStringLiteral("SMESYEAR")).SetValue(2026);
    t->Post();
    QCOMPARE(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM OmitRnk WHERE StuID='S1'")), 2);
  }

  // A new class takes its standard from its code; a new absent reason is on full pay.
  void newClassStandardAndAbsentDefault() {
    TdmTbl dm(Main());
    SqlTable* nc = dm.Table(QStringLiteral("tblNewClas"));
    nc->Open();
    nc->Append();
    nc->FieldByName(QStringLiteral("CODE")).SetValue(QStringLiteral("4B"));
    nc->Post();
    QCOMPARE(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM NewClass WHERE Code='4B' AND ClassStd='4'")), 1);
    SqlTable* abr = dm.Table(QStringLiteral("tblTchAbr"));
    abr->Open();
    abr->Append();
    QCOMPARE(abr->FieldByName(QStringLiteral("RSTYPE")).AsString(), QStringLiteral("--"));
    abr->Cancel();
  }

  // The rebuild leaves NEWCLASS equal to CLASS; one that fails leaves it as it was.
  void rebuildNewClass() {
    Db().ExecuteNonQuery(QStringLiteral("INSERT INTO Class (Code, TotStu, Status, ClassStd, ClassPos) "
                                        "VALUES ('1A', 30, 'N', '1', 1)"));
    Db().ExecuteNonQuery(QStringLiteral("INSERT INTO Class (Code, TotStu, Status, ClassStd, ClassPos) "
                                        "VALUES ('2B', 28, 'P', '2', 2)"));
    Db().ExecuteNonQuery(QStringLiteral("INSERT INTO NewClass (Code, ClassStd, ClassPos) VALUES ('9X', '9', 1)"));
    TdmTbl dm(Main());
    {
      // A fault on the second insert: nothing of the rebuild stays.
      Db().ExecuteNonQuery(QStringLiteral("CREATE EXCEPTION E_TEST_FAULT 'test fault'"));
      Db().ExecuteNonQuery(QStringLiteral("CREATE TRIGGER T_TEST_FAULT FOR NewClass BEFORE INSERT AS BEGIN "
                                          "IF (NEW.Code = '2B') THEN EXCEPTION E_TEST_FAULT; END"));
      QVERIFY(!Thrown([&] { dm.RebuildNewClass(); }).isEmpty());
      Db().ExecuteNonQuery(QStringLiteral("DROP TRIGGER T_TEST_FAULT"));
      Db().ExecuteNonQuery(QStringLiteral("DROP EXCEPTION E_TEST_FAULT"));
      QCOMPARE(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM NewClass WHERE Code='9X'")), 1);
      QCOMPARE(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM NewClass")), 1);
    }
    SqlTable* nc = dm.Table(QStringLiteral("tblNewClas"));
    nc->Open();
    dm.RebuildNewClass();
    QCOMPARE(nc->RecordCount(), 2);
    const QString same = QStringLiteral(
        "SELECT COUNT(*) FROM NewClass n JOIN Class c ON c.Code=n.Code AND c.TotStu=n.TotStu AND c.Status=n.Status "
        "AND c.ClassStd=n.ClassStd AND c.ClassPos=n.ClassPos");
    QCOMPARE(Count(Db(), same), 2);
    QCOMPARE(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM NewClass")), 2);
  }

  // The add-code panel's store: a blank code refused, a stored one kept, a new one added with
  // its texts as typed (quotes included) and listed by the main module's copy.
  void addCommentCode() {
    TdmTbl dm(Main());
    QCOMPARE(Thrown([&] { dm.AddCommentCode(QStringLiteral("  "), {}, {}); }),
             QStringLiteral("Comment code cannot be blank!"));
    QVERIFY(dm.AddCommentCode(QStringLiteral("RAJIN"), QStringLiteral("Chinese"), QStringLiteral("Murid 'rajin'")));
    QVERIFY(Main().tblComen->Locate(QStringLiteral("Code"), QStringLiteral("RAJIN")));
    QVERIFY(!dm.AddCommentCode(QStringLiteral("RAJIN"), QStringLiteral("x"), QStringLiteral("y")));
    QCOMPARE(Count(Db(), QStringLiteral("SELECT COUNT(*) FROM Comen WHERE Code='RAJIN'")), 1);
    QSqlQuery q = Db().Execute(QStringLiteral("SELECT MDesc FROM Comen WHERE Code='RAJIN'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Murid 'rajin'"));
  }
};

QV_REGISTER_TEST(tst_kdTblDm)
#include "tst_kdTblDm.moc"
