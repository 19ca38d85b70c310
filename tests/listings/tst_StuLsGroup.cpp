// The grouped student listings on a school database: groups padded to "Total Line" (3 students
// get 52 fillers of 55, 60 get none, a religion without students nothing), filler rows holding
// only the group's description, the print check's one group of blank rows and its four fixed
// conditions (the nationality one running on dialect 3: a null Nation is not listed, an empty or
// lower-case one is), the bound sex filter, By Standard's fillers sorted before the students,
// By Secondary School's and By Next Year Class's extras, and the windows' statements, range
// checks and messages.
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "framework/StuStatement.h"
#include "framework/kvMainDm.h"
#include "listings/StuLsGroupData.h"
#include "listings/kdStuLsByNYC.h"
#include "listings/kdStuLsByPrn.h"
#include "listings/kdStuLsByRlg.h"
#include "listings/kdStuLsBySGrp.h"
#include "listings/kdStuLsBySecS.h"
#include "listings/kdStuLsByStd.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/report/RenderedReport.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using Listing = TStuLsGroupData::Listing;

namespace {
QStringList GroupColumn(Dataset& ds, const char* field) {
  QStringList out;
  for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldValue(QString::fromLatin1(field)).toString();
  ds.First();
  return out;
}
// A row none of whose fields but `except` holds a value.
bool BlankBut(Dataset& ds, const QStringList& except) {
  for (int i = 0; i < ds.FieldCount(); ++i) {
    const Field& f = ds.Fields(i);
    if (except.contains(f.FieldName(), Qt::CaseInsensitive)) continue;
    if (!f.Value().isNull() && !f.Value().toString().isEmpty()) return false;
  }
  return true;
}
}  // namespace

class tst_StuLsGroup : public QObject {
  Q_OBJECT
  qvtest::School school_;
  std::optional<qvtest::MessageRecorder> msgs_;
  QTemporaryDir data_;
  void exec(const QString& sql, const QVariantList& p = {}) { school_.main->db->ExecuteNonQuery(sql, p); }
  // A current student with the given columns besides Code, Name and Class.
  void student(const QString& code, const QString& name, const QString& cls, const QVariantMap& more = {}) {
    QStringList cols{QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Class"), QStringLiteral("GYear")};
    QVariantList vals{code, name, cls, 0};
    for (auto it = more.cbegin(); it != more.cend(); ++it) {
      cols << it.key();
      vals << it.value();
    }
    exec(QStringLiteral("INSERT INTO Student (%1) VALUES (%2)").arg(cols.join(u','), QStringList(cols.size(), QStringLiteral("?")).join(u',')),
         vals);
  }
  // The rows of a listing for a statement.
  std::unique_ptr<TStuLsGroupData> build(Listing l, const TStuStatementCriteria& c, double lines, int order = 0) {
    auto d = std::make_unique<TStuLsGroupData>(*school_.main, l);
    d->OpenSharedTables();
    SqlQuery q;
    q.SetConnection(school_.main->db);
    StudentStatementBuilder::Build(c).ApplyTo(q);
    q.Open();
    d->Build(q, lines, order, QDate(2024, 6, 1), data_.path());
    return d;
  }
  // Every student (codes "" .. "ZZZZ", all classes, any status) with an order clause.
  static TStuStatementCriteria all(const QString& order) {
    TStuStatementCriteria c;
    c.FromCode = QString();
    c.ToCode = QStringLiteral("ZZZZZZZZZZ");
    c.ClassRange = false;
    c.State = TStuStatementCriteria::Status::All;
    c.OrderClause = order;
    return c;
  }
  static TStuStatementCriteria printCheck(int item) {
    TStuStatementCriteria c;
    c.State = TStuStatementCriteria::Status::All;
    TStuLsGroupData::SetPrintCheckStatement(c, item, 0);
    return c;
  }
  template <typename T>
  std::unique_ptr<T> open() {
    auto r = std::make_unique<T>(*school_.main);
    r->setAttribute(Qt::WA_DeleteOnClose, false);
    return r;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("group.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    school_.main->Session.DataPath = data_.path();
    exec(QStringLiteral("INSERT INTO SysConfig (SecuChk, RepLine) VALUES (0, 0)"));
    exec(QStringLiteral("INSERT INTO Teacher (Code, Name, CName) VALUES ('T1', 'CIKGU SATU', '李老师')"));
    exec(QStringLiteral("INSERT INTO Teacher (Code, Name, CName) VALUES ('T2', 'CIKGU DUA', '')"));
    for (const char* c : {"1A", "2A", "3A", "4B", "5A", "6A"})
      exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, FormTch) VALUES (?, ?, ?, ?)"),
           {QString::fromLatin1(c), QStringLiteral("班") + QString::fromLatin1(c), QString::fromLatin1(c).left(1),
            QString::fromLatin1(c) == u"2A" ? QStringLiteral("T2") : QStringLiteral("T1")});
    exec(QStringLiteral("INSERT INTO Religion (Code, Description) VALUES ('B', 'Buddha')"));
    exec(QStringLiteral("INSERT INTO Religion (Code, Description) VALUES ('I', 'Islam')"));
    exec(QStringLiteral("INSERT INTO Religion (Code, Description) VALUES ('K', 'Kristian')"));
    exec(QStringLiteral("INSERT INTO SportGrp (Code, Description) VALUES ('M', 'Merah')"));
    exec(QStringLiteral("INSERT INTO SportGrp (Code, Description) VALUES ('B', 'Biru')"));
    exec(QStringLiteral("INSERT INTO SecdrSch (Code, Description) VALUES ('S1', 'SMK Satu')"));
    exec(QStringLiteral("INSERT INTO SecdrSch (Code, Description) VALUES ('S2', 'SMK Dua')"));
    exec(QStringLiteral("INSERT INTO ExClass (Code, Description, CDesc) VALUES ('PKR', 'Pengakap', '童军')"));
    exec(QStringLiteral("INSERT INTO ExClass (Code, Description, CDesc) VALUES ('BOL', 'Bola Sepak', '足球')"));
    exec(QStringLiteral("INSERT INTO Parent (IcNo, Name) VALUES ('F1', 'BAPA SATU')"));
    exec(QStringLiteral("INSERT INTO Parent (IcNo, Name) VALUES ('M1', 'IBU SATU')"));
    // Islam: 3 students; Buddha: 60; Kristian: none; one without a religion.
    student(QStringLiteral("I01"), QStringLiteral("ISMAIL"), QStringLiteral("1A"),
            {{"Religion", "I"}, {"SGroup", "M"}, {"Sex", "M"}, {"ExC1", "PKR"}, {"ExC3", "BOL"}, {"PrintSel", 1},
             {"Nation", "MALAYSIA"}, {"SecdrSch", "S1"}, {"NewClass", "2A"}, {"FIcNo", "F1"}, {"MIcNo", "M1"},
             {"M1Gred4", "A"}});
    student(QStringLiteral("I02"), QStringLiteral("IDRIS"), QStringLiteral("3A"),
            {{"Religion", "I"}, {"SGroup", "M"}, {"Sex", "F"}, {"Nation", QVariant()}, {"SecdrSch", "S1"}, {"NewClass", "2A"}});
    student(QStringLiteral("I03"), QStringLiteral("IBRAHIM"), QStringLiteral("4B"),
            {{"Religion", "I"}, {"SGroup", "B"}, {"Sex", "F"}, {"Nation", ""}, {"Hos_Type", "A"}, {"OKU", 1}});
    student(QStringLiteral("N01"), QStringLiteral("NOREL"), QStringLiteral("5A"),
            {{"Religion", ""}, {"Nation", "malaysia"}, {"Hos_Type", ""}});
    student(QStringLiteral("N02"), QStringLiteral("NOREL QUIT"), QStringLiteral("6A"),
            {{"Religion", "K"}, {"Nation", "SINGAPORE"}, {"QDate", QDate(2024, 1, 5)}});
    for (int i = 0; i < 60; ++i)
      student(QStringLiteral("B%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("BUDI %1").arg(i, 2, 10, QLatin1Char('0')),
              QStringLiteral("6A"), {{"Religion", "B"}, {"Nation", "MALAYSIA"}, {"PrintSel", i < 11 ? 1 : 0}});
  }
  void init() { msgs_.emplace(); }
  void cleanup() { msgs_.reset(); }

  // Religion, current students: Buddha 60 rows no filler; Islam 3 + 52; no Kristian row; the
  // student without a religion a group of its own, its fillers with an empty description.
  void religionPadding() {
    TStuStatementCriteria c = all(QStringLiteral(" Order by Religion,Name"));
    c.State = TStuStatementCriteria::Status::Current;
    auto d = build(Listing::Religion, c, 55);
    const QStringList rel = GroupColumn(*d->Master(), "RELIGION");
    QCOMPARE(rel.size(), 55 + 60 + 55);
    QCOMPARE(rel.count(QStringLiteral("Buddha")), 60);
    QCOMPARE(rel.count(QStringLiteral("Islam")), 55);
    QCOMPARE(rel.count(QStringLiteral("Kristian")), 0);
    QCOMPARE(rel.mid(0, 55), QStringList(55, QString()));  // the empty religion sorts first
    QCOMPARE(GroupColumn(*d->Master(), "CODE").mid(115, 4), (QStringList{"I03", "I02", "I01", ""}));
    // A filler row holds the description only.
    MemDataset& m = *d->Master();
    m.Last();  // Islam's last filler
    QCOMPARE(m.FieldValue(QStringLiteral("RELIGION")).toString(), QStringLiteral("Islam"));
    QVERIFY(BlankBut(m, {QStringLiteral("RELIGION")}));
    // A student row: its co-curricular units, the class teacher and the guardian block's key.
    QVERIFY(m.Locate(QStringLiteral("CODE"), QStringLiteral("I01")));
    QCOMPARE(m.FieldValue(QStringLiteral("EXC1")).toString(), QStringLiteral("Pengakap"));
    QVERIFY(m.FieldValue(QStringLiteral("EXC2")).toString().isEmpty());
    QCOMPARE(m.FieldValue(QStringLiteral("EXC3")).toString(), QStringLiteral("Bola Sepak"));
    QCOMPARE(m.FieldValue(QStringLiteral("ClassTeacher")).toString(), QStringLiteral("CIKGU SATU"));
    QVERIFY(m.FindField(QStringLiteral("PGICNO")));
    QVERIFY(!m.FindField(QStringLiteral("SPBT")));
  }

  // Sport group: the sex filter is a bound value; fillers carry the group's description.
  void sportGroupSex() {
    TStuStatementCriteria c = all(QStringLiteral(" Order by SGroup,Name"));
    c.Ranges.append({QStringLiteral("SGroup"), QStringLiteral("StaGrp"), QStringLiteral("EndGrp"), QStringLiteral("A"), QStringLiteral("Z")});
    TStuLsGroupData::AddSexFilter(c, QStringLiteral("F"));
    const TStuStatement s = StudentStatementBuilder::Build(c);
    QVERIFY(s.SQL.endsWith(QStringLiteral(" AND Sex=:Sex Order by SGroup,Name")));
    QVERIFY(!s.SQL.contains(u'\''));
    QCOMPARE(s.Param(QStringLiteral("Sex")).toString(), QStringLiteral("F"));
    auto d = build(Listing::SportGroup, c, 3);
    QCOMPARE(GroupColumn(*d->Master(), "CODE"), (QStringList{"I03", "", "", "I02", "", ""}));
    QCOMPARE(GroupColumn(*d->Master(), "SGROUP"), (QStringList{"Biru", "Biru", "Biru", "Merah", "Merah", "Merah"}));
    // "ALL" and anything else add no filter.
    TStuStatementCriteria none = all({});
    TStuLsGroupData::AddSexFilter(none, QStringLiteral("A"));
    QVERIFY(none.OwnClause.isEmpty());
  }

  // Print check: the students found, then blank rows up to the line count.
  void printCheckBlankRows() {
    auto d = build(Listing::PrintCheck, printCheck(0), 55);
    MemDataset& m = *d->Master();
    QCOMPARE(m.RecordCount(), 55);
    const QStringList codes = GroupColumn(m, "CODE");
    QCOMPARE(codes.mid(0, 12).count(QString()), 0);  // 12 students
    QCOMPARE(codes.mid(12), QStringList(43, QString()));  // 43 blank rows
    m.Last();
    QVERIFY(BlankBut(m, {}));
    QVERIFY(m.FindField(QStringLiteral("SPBT")));
  }

  // The four conditions: the nationality one is a constant, valid on dialect 3; a null Nation is
  // not listed, an empty or lower-case one is.
  void printCheckConditions_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("hostel") << 1 << QStringList{"I03"};
    QTest::newRow("OKU") << 2 << QStringList{"I03"};
    QTest::newRow("non citizen") << 3 << QStringList{"I03", "N01", "N02"};
  }
  void printCheckConditions() {
    QFETCH(int, item);
    QFETCH(QStringList, codes);
    auto d = build(Listing::PrintCheck, printCheck(item), 1);
    QStringList got = GroupColumn(*d->Master(), "CODE");
    got.sort();
    QCOMPARE(got, codes);
    QVERIFY(!TStuLsGroupData::PrintCheckCondition(3).contains(u'"'));
  }

  // By Standard: standards 3 to 4 are the classes 3A to 4Z; in either order the empty lines of
  // a standard come after its students and show no class.
  void standardFillersLast() {
    TStuStatementCriteria c = all(QStringLiteral(" Order by Class,Name"));
    c.ClassRange = true;
    c.FromClass = QStringLiteral("3A");
    c.ToClass = QStringLiteral("4Z");
    auto d = build(Listing::Standard, c, 2, 0);
    MemDataset& m = *d->Master();
    QCOMPARE(GroupColumn(m, "Std"), (QStringList{"3", "3", "4", "4"}));
    QCOMPARE(GroupColumn(m, "CODE"), (QStringList{"I02", "", "I03", ""}));
    QCOMPARE(GroupColumn(m, "CLASS"), (QStringList{"3A", "", "4B", ""}));
    auto byClass = build(Listing::Standard, c, 2, 1);
    QCOMPARE(GroupColumn(*byClass->Master(), "CLASS"), (QStringList{"3A", "", "4B", ""}));
    QCOMPARE(GroupColumn(*byClass->Master(), "Std"), (QStringList{"3", "3", "4", "4"}));
  }

  // By Secondary School: the school's description in student and filler rows, the stored grades,
  // the Chinese descriptions.
  void secondarySchool() {
    TStuStatementCriteria c = all(QStringLiteral(" Order by SECDRSCH,Name"));
    c.Ranges.append({QStringLiteral("SECDRSCH"), QStringLiteral("StaSec"), QStringLiteral("EndSec"), QStringLiteral("S1"), QStringLiteral("S2")});
    auto d = build(Listing::SecondarySchool, c, 3);
    MemDataset& m = *d->Master();
    QCOMPARE(GroupColumn(m, "CODE"), (QStringList{"I02", "I01", ""}));
    QCOMPARE(GroupColumn(m, "SECDRSCH"), QStringList(3, QStringLiteral("SMK Satu")));
    QVERIFY(m.Locate(QStringLiteral("CODE"), QStringLiteral("I01")));
    QCOMPARE(m.FieldValue(QStringLiteral("M1GRED4")).toString(), QStringLiteral("A"));
    QCOMPARE(m.FieldValue(QStringLiteral("EXC1C")).toString(), QStringLiteral("童军"));
    QCOMPARE(m.FieldValue(QStringLiteral("ClassD")).toString(), QStringLiteral("班1A"));
  }

  // By Next Year Class: the next year's class teacher, father and mother, fillers with NEWCLASS.
  void nextYearClass() {
    TStuStatementCriteria c = all(QStringLiteral(" Order by NewClass,Name"));
    c.Ranges.append({QStringLiteral("NewClass"), QStringLiteral("StaClass"), QStringLiteral("EndClass"), QStringLiteral("1A"), QStringLiteral("6Z")});
    auto d = build(Listing::NextYearClass, c, 4);
    MemDataset& m = *d->Master();
    QCOMPARE(GroupColumn(m, "NEWCLASS"), QStringList(4, QStringLiteral("2A")));
    QVERIFY(m.Locate(QStringLiteral("CODE"), QStringLiteral("I01")));
    QCOMPARE(m.FieldValue(QStringLiteral("ClassTeacher")).toString(), QStringLiteral("CIKGU DUA"));
    QCOMPARE(m.FieldValue(QStringLiteral("ClassD")).toString(), QStringLiteral("班1A"));
    QCOMPARE(m.FieldValue(QStringLiteral("PFName")).toString(), QStringLiteral("BAPA SATU"));
    QCOMPARE(m.FieldValue(QStringLiteral("PMName")).toString(), QStringLiteral("IBU SATU"));
    QVERIFY(!m.FindField(QStringLiteral("PFRelation")));
    QVERIFY(m.Locate(QStringLiteral("CODE"), QStringLiteral("I02")));
    QVERIFY(m.FieldValue(QStringLiteral("PFName")).toString().isEmpty());
  }

  // ---- the windows' wiring
  void statements() {
    auto rlg = open<TrepStuByRlg>();
    QCOMPARE(rlg->Statement().SQL,
             TStuStatementCriteria::DefaultSavedSQL() +
                 QStringLiteral(" AND Class >=:StaClass AND Class <=:EndClass AND Religion >=:StaRlg AND Religion <=:EndRlg"
                                " AND QDate is null Order by Religion,Name"));
    QCOMPARE(rlg->spnTotLin->value(), 55);
    auto grp = open<TrepStuBySGrp>();
    grp->cboSex->setCurrentIndex(0);
    QVERIFY(grp->Statement().SQL.contains(QStringLiteral(" AND Sex=:Sex AND QDate is null Order by SGroup,Name")));
    auto byStd = open<TrepStuByStd>();
    byStd->cboStaID->setCurrentIndex(2);
    byStd->cboEndID->setCurrentIndex(3);
    QCOMPARE(byStd->Statement().Param(QStringLiteral("StaClass")).toString(), QStringLiteral("3A"));
    QCOMPARE(byStd->Statement().Param(QStringLiteral("EndClass")).toString(), QStringLiteral("4Z"));
    auto nyc = open<TrepStuByNYC>();
    QVERIFY(!nyc->chkDate);
    QVERIFY(!nyc->cboStatus->isEnabled());
    QVERIFY(nyc->Statement().SQL.endsWith(QStringLiteral(" AND NewClass >=:StaClass AND NewClass <=:EndClass AND QDate is null"
                                                         " Order by NewClass,Name")));
    auto sec = open<TrepStuBySecS>();
    QVERIFY(sec->Statement().SQL.contains(QStringLiteral(" AND SECDRSCH >=:StaSec AND SECDRSCH <=:EndSec AND QDate is null")));
    auto prn = open<TrepStuByPrnChk>();
    prn->cboReportBy->setCurrentIndex(3);
    prn->cboStatus->setCurrentIndex(2);
    prn->cboOrderBy->setCurrentIndex(1);
    QCOMPARE(prn->Statement().SQL, QStringLiteral("SELECT * FROM Student WHERE Nation NOT LIKE 'MALAYSIA%' Order by Class,SeqNo"));
  }

  // The range checks in order, then "Student ID"; the class range is not checked.
  void rangeChecks_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("message");
    QTest::newRow("religion") << "repStuByRlg" << "Starting Religion Cannot Be Blank !";
    QTest::newRow("sport group") << "repStuBySGrp" << "Ending Sport Group Cannot Be Blank !";
    QTest::newRow("secondary school") << "repStuBySecS" << "Invalid Range For Secondary School";
    QTest::newRow("standard") << "repStuByStd" << "Invalid Range For Standard";
    QTest::newRow("student") << "repStuByNYC" << "Starting Student ID Cannot Be Blank !";
  }
  void rangeChecks() {
    QFETCH(QString, form);
    QFETCH(QString, message);
    std::unique_ptr<TrepCrit> r;
    if (form == u"repStuByRlg") r = open<TrepStuByRlg>();
    if (form == u"repStuBySGrp") r = open<TrepStuBySGrp>();
    if (form == u"repStuBySecS") r = open<TrepStuBySecS>();
    if (form == u"repStuByStd") r = open<TrepStuByStd>();
    if (form == u"repStuByNYC") r = open<TrepStuByNYC>();
    // A blank class bound passes: the class range is not checked.
    for (const auto& [from, to] : r->RangeEdits)
      if (from->objectName() == u"cboFromClass") from->SetText(QString());
    if (form == u"repStuByRlg") r->RangeEdits[0].first->SetText(QString());
    if (form == u"repStuBySGrp") r->RangeEdits[0].second->SetText(QString());
    if (form == u"repStuBySecS") {
      r->RangeEdits[0].first->SetText(QStringLiteral("S2"));
      r->RangeEdits[0].second->SetText(QStringLiteral("S1"));
    }
    if (auto* s = qobject_cast<TrepStuByStd*>(r.get())) {
      s->cboStaID->setCurrentIndex(4);
      s->cboEndID->setCurrentIndex(1);
    }
    if (form == u"repStuByNYC") r->cboFromCode->SetText(QString());
    QVERIFY(!r->PrepareData());
    QCOMPARE(msgs_->Texts, QStringList{message});
  }

  // Nothing found: "No record to print !"; a code not on file: "Code X Not Found !".
  void messages() {
    auto r = open<TrepStuByRlg>();
    r->RangeEdits[0].first->SetText(QStringLiteral("K"));
    r->RangeEdits[0].second->SetText(QStringLiteral("K"));
    QVERIFY(!r->PrepareData());  // the only Kristian student has quit
    QCOMPARE(msgs_->Texts, QStringList{QStringLiteral("No record to print !")});
    msgs_->Texts.clear();
    r->RangeEdits[0].first->Edit()->setText(QStringLiteral("X"));
    QVERIFY(!r->RangeEdits[0].first->ValidateText());
    QCOMPARE(msgs_->Texts, QStringList{QStringLiteral("Code X Not Found !")});
  }

  // The print check's title names the item; its range is empty; its key never changes.
  void printCheckVariables() {
    auto r = open<TrepStuByPrnChk>();
    const QString key = r->ReportKey;
    QCOMPARE(key, QStringLiteral("repStuByPrnChk-Student Listing By Print Check"));
    r->cboReportBy->setCurrentIndex(1);
    r->cboStatus->setCurrentIndex(2);
    r->ppReport.PreviewHook = [](const qv::report::RenderedReport&) {};
    r->btnPreview->click();
    QCOMPARE(r->ReportVariable(QStringLiteral("Rep_Title")).toString(), QStringLiteral("Student Listing By Hostel Support"));
    QCOMPARE(r->ReportVariable(QStringLiteral("Rep_Range")).toString(), QString());
    QCOMPARE(r->ReportKey, key);
    QCOMPARE(r->Data().Master()->RecordCount(), 55);
  }
};

QV_REGISTER_TEST(tst_StuLsGroup)
#include "tst_StuLsGroup.moc"
