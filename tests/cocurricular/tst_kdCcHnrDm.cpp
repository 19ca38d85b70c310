// The honours module: the remark lines and texts, numbering from the generator (two connections
// never share a number), the students picked (duplicates refused), the semester rule, and the
// remark rebuild inside the save and the delete (a failed rebuild leaves nothing written).
#include <QTest>

#include "cocurricular/kdCcHnrDm.h"
#include "platform/data/SqlDataset.h"
#include "tests/cocurricular/CcTestSupport.h"
#include "tests/support/TestRegistry.h"

using namespace cctest;

namespace {
// Empties the honour tables as well as the code tables, so numbering and remarks start from
// nothing that the shared school data brought along. The codes hang together: event B12 belongs to
// competition BOL, and each achievement to its level.
void AddHonourCodes(TdmMain& main) {
  for (const char* t : {"Honor", "HonorD", "ExStage", "ExAchiv", "ExConTest", "ExAcara"})
    Exec(main, QStringLiteral("DELETE FROM ") + QLatin1String(t));
  // The date that parts the semesters in these tests: an honour of 1 March 2025 falls in the
  // first, one of 2 June 2025 already in the second.
  Exec(main, QStringLiteral("UPDATE SysConfig SET StDate2 = ?"), {QDate(2025, 6, 2)});
  // The blanks around Kebangsaan are deliberate. The remark lines expected below begin with the
  // bare word, so they match only if the description is trimmed.
  const std::pair<const char*, QVariantList> rows[] = {
      {"INSERT INTO ExStage (Code, Description) VALUES (?, ?)", {"K", " Kebangsaan "}},
      {"INSERT INTO ExStage (Code, Description) VALUES (?, ?)", {"N", "Negeri"}},
      {"INSERT INTO ExAchiv (Code, Description, StgCode) VALUES (?, ?, ?)", {"J1", "Johan", "K"}},
      {"INSERT INTO ExAchiv (Code, Description, StgCode) VALUES (?, ?, ?)", {"N2", "Naib Johan", "N"}},
      {"INSERT INTO ExConTest (Code, Description, CCType) VALUES (?, ?, ?)", {"BOL", "Bola Sepak", "S"}},
      {"INSERT INTO ExConTest (Code, Description, CCType) VALUES (?, ?, ?)", {"CAT", "Catur", "C"}},
      {"INSERT INTO ExAcara (Code, Description, CTCode) VALUES (?, ?, ?)", {"B12", "Bawah 12", "BOL"}}};
  for (const auto& [sql, values] : rows) Exec(main, QLatin1String(sql), values);
}

// The header values as codes, not descriptions; "" stands for no event. The flags are 0 or 1, as
// the dataset stores them.
struct THonour {
  const char *Type, *Contest, *Event, *Stage, *Achiv;
  QDate Date;
  int Sem1, Sem2, Cert;
};

// A new honour on show with its header filled (flags as given, after the date's rule).
void NewHonour(TdmCcHnr& dm, const THonour& h) {
  Dataset& m = *dm.tblHonorM;
  m.Append();
  // The order counts: setting EXDATE can rewrite the semester flags (1 March 2025 gives 1 and 0),
  // so the flags follow it. Placed before the date, the values a test asks for could be
  // overwritten.
  const std::pair<const char*, QVariant> values[] = {
      {"CCTYPE", h.Type}, {"EXCONTEST", h.Contest}, {"EXACARA", h.Event}, {"EXSTAGE", h.Stage},
      {"EXACHIV", h.Achiv}, {"EXDATE", QDateTime(h.Date, QTime(0, 0))}, {"EXREPCRD1", h.Sem1},
      {"EXREPCRD2", h.Sem2}, {"EXCERT", h.Cert}};
  for (const auto& [f, v] : values) m.FieldByName(QLatin1String(f)).SetValue(v);
}

// Loads the stored honour of that number.
void Load(TdmCcHnr& dm, int trxNo) {
  // The lookup list is read again first, so that an honour posted a moment ago can be found in it.
  // RetrieveHonour then loads the one the list stands on.
  dm.sqlLookup->Refresh();
  QVERIFY(dm.sqlLookup->Locate(QStringLiteral("TRXNO"), trxNo));
  dm.RetrieveHonour();
}

// The texts for semester 1, semester 2 and the certificate, in that order. A NULL remark reads as
// "", so one never written equals one emptied; an unknown student gives an empty list instead.
QStringList Remarks(TdmMain& main, const QString& code) {
  QSqlQuery q = main.db->Execute(QStringLiteral("SELECT ExRem1, ExRem, ExRemM FROM Student WHERE Code = ?"), {code});
  if (!q.next()) return {};
  return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

// One "number:item:student" per stored row, sorted so that whole lists can be compared. The LEFT
// JOIN keeps an honour without students, which shows as "7:0:", so a header left behind alone
// would be noticed.
QStringList StoredHonours(TdmMain& main) {
  QStringList out;
  QSqlQuery q = main.db->Execute(QStringLiteral(
      "SELECT m.TrxNo, d.ItemNo, d.StuID FROM Honor m LEFT JOIN HonorD d ON d.TrxNo = m.TrxNo ORDER BY 1, 2"));
  while (q.next()) out << q.value(0).toString() + u':' + q.value(1).toString() + u':' + q.value(2).toString();
  return out;
}
}  // namespace

// A macro because CC_SCHOOL declares the variables, main among them, in the test's own scope. It
// expands to several statements, so it belongs at the top of a test body.
#define HNR_SCHOOL(var, file) \
  CC_SCHOOL(var, file);       \
  AddHonourCodes(main)

// Each test that needs a database opens its own file under its own name, so none depends on what
// another has stored or on the order they run in.
class tst_kdCcHnrDm : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void remarkLines_data() {
    QTest::addColumn<QList<THonourRow>>("rows");
    QTest::addColumn<QStringList>("texts");  // ExRem1, ExRem, ExRemM
    // The three booleans are semester 1, semester 2 and certificate. This row therefore goes into
    // the first and third text, and the next one into the second only.
    const THonourRow first{QStringLiteral(" Kebangsaan "), QStringLiteral("Bola Sepak"), QStringLiteral("Bawah 12"),
                           QStringLiteral("Johan"), true, false, true};
    const THonourRow second{QStringLiteral("Negeri"), QStringLiteral("Catur"), QString(), QStringLiteral("Naib Johan"),
                            false, true, false};
    const QString l1 = QStringLiteral("Kebangsaan-Bola Sepak-Bawah 12-Johan\n");
    const QString l2 = QStringLiteral("Negeri-Catur-Naib Johan\n");  // no event: no empty part
    QTest::newRow("sem1+cert, then sem2") << QList<THonourRow>{first, second} << QStringList{l1, l2, l1};
    QTest::newRow("none") << QList<THonourRow>{} << QStringList{"", "", ""};
    // A missing level still leaves its hyphen ("-Catur"), whereas a missing event or achievement
    // leaves nothing. The builder accepts both semester flags at once and writes the line twice; a
    // row with every flag off appears nowhere.
    QTest::newRow("no level, flags off")
        << QList<THonourRow>{{QString(), QStringLiteral("Catur"), QString(), QString(), true, true, false},
                             {QStringLiteral("Negeri"), {}, {}, {}, false, false, false}}
        << QStringList{"-Catur\n", "-Catur\n", ""};
  }
  void remarkLines() {
    QFETCH(QList<THonourRow>, rows);
    QFETCH(QStringList, texts);
    const THonourRemarks r = BuildHonourRemarks(rows);
    QCOMPARE((QStringList{r.Sem1, r.Sem2, r.Cert}), texts);
  }

  void newHonourDefaultsAndSemesterRule() {
    HNR_SCHOOL(school, "cchnr_new.fdb");
    TdmCcHnr dm(main.db, main.Session);
    Dataset& m = *dm.tblHonorM;
    m.Append();
    // A new honour carries a placeholder number; the real one is given when it is posted.
    QCOMPARE(m.FieldValue(QStringLiteral("TRXNO")).toInt(), TdmCcHnr::kNewNumber);
    QCOMPARE(m.FieldValue(QStringLiteral("HNRYEAR")).toInt(), 2025);  // the first semester's year
    QCOMPARE(m.FieldValue(QStringLiteral("EXDATE")).toDate(), main.Session.Today());
    // Both semester flags as two digits, semester 1 first: "10" is the first semester, "01" the
    // second.
    const auto flags = [&] {
      return QString::number(m.FieldValue(QStringLiteral("EXREPCRD1")).toInt()) +
             QString::number(m.FieldValue(QStringLiteral("EXREPCRD2")).toInt());
    };
    Field& date = m.FieldByName(QStringLiteral("EXDATE"));
    date.SetValue(QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
    QCOMPARE(flags(), QStringLiteral("10"));
    date.SetValue(QDateTime(QDate(2025, 6, 2), QTime(0, 0)));  // on the second semester's start
    QCOMPARE(flags(), QStringLiteral("01"));
    // The flags stand at "01" from the step before, so a rule that wrongly took this early date
    // for semester 1 would show as "10".
    date.SetValue(QDateTime(QDate(2024, 12, 1), QTime(0, 0)));  // before the first: no change
    QCOMPARE(flags(), QStringLiteral("01"));
    // The semester flags exclude each other: switching the first on switches the second off,
    // without a second assignment. The certificate flag, set next, touches neither.
    m.FieldByName(QStringLiteral("EXREPCRD1")).SetValue(1);
    QCOMPARE(flags(), QStringLiteral("10"));
    m.FieldByName(QStringLiteral("EXCERT")).SetValue(1);
    QCOMPARE(flags(), QStringLiteral("10"));
    // Nothing to post.
    QCOMPARE(Refusal([&] { m.Post(); }), QStringLiteral("No Record to Post! "));
    // A refused post leaves the honour open for editing, so it has to be cancelled explicitly.
    QVERIFY(m.IsEditing());
    m.Cancel();
  }

  void postEditDeleteRebuildRemarks() {
    HNR_SCHOOL(school, "cchnr_post.fdb");
    TdmCcHnr dm(main.db, main.Session);
    NewHonour(dm, {"S", "BOL", "B12", "K", "J1", QDate(2025, 3, 1), 1, 0, 1});
    dm.OpenStudents(QStringLiteral("3A"));
    QCOMPARE(dm.sqlStu->RecordCount(), 3);  // not who left or graduated
    // Only students offered by OpenStudents can be added. S04 is passed over without a message, as
    // the returned list holds refusals for duplicates only.
    QVERIFY(dm.AddSelectedStudents({"S03", "S01", "S02", "S04"}).isEmpty());  // S04 is not offered
    dm.tblHonorM->Post();
    QCOMPARE(dm.tblHonorM->FieldValue(QStringLiteral("TRXNO")).toInt(), 1);  // the first honour
    QCOMPARE(StoredHonours(main), (QStringList{"1:1:S01", "1:2:S02", "1:3:S03"}));  // by name
    const QString l1 = QStringLiteral("Kebangsaan-Bola Sepak-Bawah 12-Johan\n");
    // The student's row took over the header's flags (1, 0, 1), hence the line in the first and
    // third text and none in the second.
    QCOMPARE(Remarks(main, QStringLiteral("S01")), (QStringList{l1, "", l1}));

    // A second honour in semester 2 for S01.
    NewHonour(dm, {"C", "CAT", "", "N", "N2", QDate(2025, 7, 1), 0, 1, 0});
    dm.OpenStudents(QStringLiteral("3A"));
    QVERIFY(dm.AddSelectedStudents({"S01"}).isEmpty());
    dm.tblHonorM->Post();
    const QString l2 = QStringLiteral("Negeri-Catur-Naib Johan\n");
    // The rebuild gathers all honours of the student, not just the one being saved, so the first
    // line survives the second post.
    QCOMPARE(Remarks(main, QStringLiteral("S01")), (QStringList{l1, l2, l1}));
    // Names the students of the last save only; S02 and S03 from the first post are gone from it.
    QCOMPARE(dm.Rebuilt(), QStringList{"S01"});

    // Edit the first: S02 taken out loses its line; S01's flags changed.
    Load(dm, 1);
    QCOMPARE(dm.tblHonorD->RecordCount(), 3);
    QCOMPARE(dm.tblHonorD->FieldValue(QStringLiteral("ClassDesc")).toString(), QStringLiteral("Tiga Amanah"));
    dm.tblHonorM->Edit();
    QVERIFY(dm.Editing());
    QVERIFY(dm.tblHonorD->Locate(QStringLiteral("STUID"), QStringLiteral("S02")));
    dm.DeleteDetailRow();
    QVERIFY(dm.tblHonorD->Locate(QStringLiteral("STUID"), QStringLiteral("S01")));
    dm.tblHonorD->Edit();
    // The flags of the student's own row decide the remark, not the header's. The header keeps its
    // certificate flag, yet S01's certificate text is empty after the post.
    dm.tblHonorD->FieldByName(QStringLiteral("EXCERT")).SetValue(0);
    dm.tblHonorD->Post();
    dm.tblHonorM->Post();
    QVERIFY(!dm.Editing());
    // The items are numbered afresh on saving: with S02 gone, S03 moves from 3 to 2.
    QCOMPARE(StoredHonours(main), (QStringList{"1:1:S01", "1:2:S03", "2:1:S01"}));
    // S02 is no longer in the list when the honour is saved, so the save must also rebuild the
    // students taken out of it.
    QCOMPARE(Remarks(main, QStringLiteral("S02")), (QStringList{"", "", ""}));
    QCOMPARE(Remarks(main, QStringLiteral("S01")), (QStringList{l1, l2, ""}));

    // Deleting the second: S01 keeps only the first's line; deleting the first empties all.
    Load(dm, 2);
    dm.tblHonorM->Delete();
    QCOMPARE(Remarks(main, QStringLiteral("S01")), (QStringList{l1, "", ""}));
    Load(dm, 1);
    dm.tblHonorM->Delete();
    QVERIFY(StoredHonours(main).isEmpty());
    for (const char* s : {"S01", "S03"}) QCOMPARE(Remarks(main, QLatin1String(s)), (QStringList{"", "", ""}));
    // Numbers are not given again.
    NewHonour(dm, {"S", "BOL", "", "K", "J1", QDate(2025, 3, 1), 1, 0, 0});
    dm.OpenStudents(QStringLiteral("3B"));
    dm.AddSelectedStudents({"S11"});
    dm.tblHonorM->Post();
    // Numbers 1 and 2 were used and deleted. The table is empty here, so a number derived from the
    // highest one stored would be 1 again.
    QCOMPARE(dm.tblHonorM->FieldValue(QStringLiteral("TRXNO")).toInt(), 3);
  }

  void duplicateStudentsRefused() {
    HNR_SCHOOL(school, "cchnr_dup.fdb");
    TdmCcHnr dm(main.db, main.Session);
    NewHonour(dm, {"S", "BOL", "", "K", "J1", QDate(2025, 3, 1), 1, 0, 0});
    dm.OpenStudents(QStringLiteral("3A"));
    dm.AddSelectedStudents({"S01"});
    dm.tblHonorM->Post();
    // Same competition, level, event and achievement, another year and type: refused.
    NewHonour(dm, {"C", "BOL", "", "K", "J1", QDate(2024, 3, 1), 0, 1, 1});
    dm.OpenStudents(QStringLiteral("3A"));
    // A clash refuses only the student concerned: S01 is reported with the number of the earlier
    // honour, while S02 is still added, which makes the one row counted next.
    QCOMPARE(dm.AddSelectedStudents({"S01", "S02"}), QStringList{"S01 Already Enter in Trxno :1"});
    QCOMPARE(dm.tblHonorD->RecordCount(), 1);
    // Already in the list: takes the header's flags again.
    dm.tblHonorM->FieldByName(QStringLiteral("EXCERT")).SetValue(0);
    // S02 was added while the certificate flag was 1. Picking the student again updates that row
    // to 0 instead of adding a second.
    QVERIFY(dm.AddSelectedStudents({"S02"}).isEmpty());
    QCOMPARE(dm.tblHonorD->RecordCount(), 1);
    QCOMPARE(dm.tblHonorD->FieldValue(QStringLiteral("EXCERT")).toInt(), 0);
    // Another event is another honour.
    dm.tblHonorM->FieldByName(QStringLiteral("EXACARA")).SetValue(QStringLiteral("B12"));
    QVERIFY(dm.AddSelectedStudents({"S01"}).isEmpty());
    dm.tblHonorM->Cancel();
    // A stored honour refuses its own students.
    Load(dm, 1);
    dm.tblHonorM->Edit();
    dm.OpenStudents(QStringLiteral("3A"));
    // The check does not leave out the honour being edited, so a stored student is reported
    // against its own number 1, unlike S02 above, who was not stored yet.
    QCOMPARE(dm.AddSelectedStudents({"S01"}), QStringList{"S01 Already Enter in Trxno :1"});
    dm.tblHonorM->Cancel();
  }

  void twoConnectionsTakeTwoNumbers() {
    HNR_SCHOOL(school, "cchnr_two.fdb");
    // A number stored before the generator existed: it starts above it.
    Exec(main, QStringLiteral("INSERT INTO Honor (TrxNo, CcType) VALUES (7, 'S')"));
    auto other = school.db->Connect();
    TdmCcHnr a(main.db, main.Session);
    // The module works on a connection it does not own; other is declared first and so outlives
    // it.
    TdmCcHnr b(other.get(), main.Session);
    NewHonour(a, {"S", "BOL", "", "K", "J1", QDate(2025, 3, 1), 1, 0, 0});
    NewHonour(b, {"C", "CAT", "", "N", "N2", QDate(2025, 3, 1), 1, 0, 0});
    a.OpenStudents(QStringLiteral("3A"));
    b.OpenStudents(QStringLiteral("3A"));
    a.AddSelectedStudents({"S01"});
    // Another student than in the first module: each post updates its students' records, and two
    // open transactions changing the same record would conflict.
    b.AddSelectedStudents({"S02"});
    // Both open their transactions before either commits.
    other->StartTransaction();
    b.tblHonorM->Post();
    // The honour numbered 8 is not committed yet and cannot be seen from this connection. Taking
    // the highest stored number plus one would give 8 twice; the generator counts outside
    // transactions and gives 9.
    a.tblHonorM->Post();
    other->Commit();
    QCOMPARE(b.tblHonorM->FieldValue(QStringLiteral("TRXNO")).toInt(), 8);
    QCOMPARE(a.tblHonorM->FieldValue(QStringLiteral("TRXNO")).toInt(), 9);
    QCOMPARE(StoredHonours(main), (QStringList{"7:0:", "8:1:S02", "9:1:S01"}));
  }

  void failedRebuildRollsThePostBack() {
    HNR_SCHOOL(school, "cchnr_fail.fdb");
    // The school refuses any change of S02's record.
    Exec(main, QStringLiteral("CREATE EXCEPTION E_NO_S02 'S02 is locked'"));
    // The trigger sits on Student, so what fails is the remark update within the save, not the
    // writing of the honour itself. S01 can still be saved normally.
    Exec(main, QStringLiteral("CREATE TRIGGER T_NO_S02 FOR Student BEFORE UPDATE AS BEGIN "
                              "IF (NEW.Code = 'S02') THEN EXCEPTION E_NO_S02; END"));
    TdmCcHnr dm(main.db, main.Session);
    NewHonour(dm, {"S", "BOL", "", "K", "J1", QDate(2025, 3, 1), 1, 0, 1});
    dm.OpenStudents(QStringLiteral("3A"));
    dm.AddSelectedStudents({"S01"});
    dm.tblHonorM->Post();
    const QStringList before = Remarks(main, QStringLiteral("S01"));
    Load(dm, 1);
    dm.tblHonorM->Edit();
    dm.tblHonorM->FieldByName(QStringLiteral("EXCERT")).SetValue(0);
    dm.OpenStudents(QStringLiteral("3A"));
    dm.AddSelectedStudents({"S02"});
    QVERIFY(!Refusal([&] { dm.tblHonorM->Post(); }).isEmpty());
    // The failed save must close its own transaction; the checks that follow then read what is
    // really stored.
    QVERIFY(!main.db->InTransaction());
    QCOMPARE(StoredHonours(main), QStringList{"1:1:S01"});
    QCOMPARE(Remarks(main, QStringLiteral("S01")), before);
    dm.tblHonorM->Cancel();
    // A new honour fails the same way and stores nothing.
    NewHonour(dm, {"C", "CAT", "", "N", "N2", QDate(2025, 3, 1), 1, 0, 0});
    dm.OpenStudents(QStringLiteral("3A"));
    dm.AddSelectedStudents({"S02"});
    QVERIFY(!Refusal([&] { dm.tblHonorM->Post(); }).isEmpty());
    QCOMPARE(StoredHonours(main), QStringList{"1:1:S01"});
    dm.tblHonorM->Cancel();
  }

  void regenerateAll() {
    HNR_SCHOOL(school, "cchnr_regen.fdb");
    TdmCcHnr dm(main.db, main.Session);
    NewHonour(dm, {"S", "BOL", "", "K", "J1", QDate(2025, 3, 1), 1, 0, 0});
    dm.OpenStudents(QStringLiteral("3A"));
    dm.AddSelectedStudents({"S01", "S03"});
    dm.tblHonorM->Post();
    // Spoils the remarks of every student, with or without an honour, to show which ones the
    // rebuild writes.
    Exec(main, QStringLiteral("UPDATE Student SET ExRem1 = 'typed', ExRem = 'x'"));
    // The remarks hold copies of the descriptions, so a renamed level reaches them only through a
    // rebuild.
    Exec(main, QStringLiteral("UPDATE ExStage SET Description = 'National' WHERE Code = 'K'"));
    dm.RegenerateAllStudents();
    QCOMPARE(dm.Rebuilt(), (QStringList{"S01", "S03"}));
    // The typed texts are replaced, not added to. The second one is emptied too, because the
    // honour counts for semester 1 only.
    QCOMPARE(Remarks(main, QStringLiteral("S03")), (QStringList{"National-Bola Sepak-Johan\n", "", ""}));
    QCOMPARE(Remarks(main, QStringLiteral("S02")), (QStringList{"typed", "x", ""}));  // no honour: untouched
  }
};

QV_REGISTER_TEST(tst_kdCcHnrDm)
#include "tst_kdCcHnrDm.moc"
