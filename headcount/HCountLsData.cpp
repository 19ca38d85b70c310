/*
 * Fills the two in-memory tables behind a head-count report: one master row per standard and
 * subject, and one detail row per student line. Build checks the ranges, runs fill and then sets
 * the order. Inside fill, the stored sheets come first and the classes without a sheet second, and
 * both sources write through the same two lambdas, masterRow and addLine, so their lines have the
 * same shape. The key fields Standard and Subject tie a detail row to its master row.
 */
#include "HCountLsData.h"

#include <QSqlQuery>

#include "framework/General.h"
#include "framework/ResultCalc.h"
#include "headcount/HCRepSource.h"
#include "headcount/HCountCalc.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

namespace {
void DefineMaster(MemDataset& t) {
  t.AddField(QStringLiteral("Standard"), FieldType::String, 1);
  t.AddField(QStringLiteral("Subject"), FieldType::String, 6);
  t.AddField(QStringLiteral("SubjDesc"), FieldType::String, 35);
  t.AddField(QStringLiteral("SubjCDesc"), FieldType::String, 20);
  t.AddField(QStringLiteral("TestYear"), FieldType::Smallint);
  t.CreateDataSet();
  t.SetIndexFieldNames(QStringLiteral("Standard;Subject"));
}

// The field names are also built at run time ("ATI%1", "OTI%1Grade") in fill, so a renamed field
// must be changed there too. The ByClass index is added once the dataset exists, and the
// constructor and ApplyOrder select it by that name.
void DefineDetail(MemDataset& t) {
  const auto s = [&](const char* n, int size) { t.AddField(QLatin1String(n), FieldType::String, size); };
  const auto f = [&](const char* n) { t.AddField(QLatin1String(n), FieldType::Float); };
  s("Standard", 1);
  s("Subject", 6);
  s("Class", 2);
  s("CDesc", 50);  // as long as the class table keeps it
  s("FormTch", 10);
  s("TchName", 70);
  s("TchCName", 20);
  s("SubjTch", 10);
  s("SubjTName", 70);
  s("SubjTCName", 20);
  t.AddField(QStringLiteral("SeqNo"), FieldType::Integer);
  s("StuID", 10);
  s("StuName", 70);
  s("StuCName", 20);
  s("Sex", 1);
  f("TOV");
  f("ETR");
  t.AddField(QStringLiteral("Increase"), FieldType::Smallint);
  s("TOVGrade", 1);
  s("ETRGrade", 1);
  for (const char* n : {"ATI1", "ATI2", "ATI3", "ATI4"}) f(n);
  for (const char* n : {"ATI1Grade", "ATI2Grade", "ATI3Grade", "ATI4Grade"}) s(n, 1);
  f("OTI1");
  f("OTI2");
  s("OTI1Grade", 1);
  s("OTI2Grade", 1);
  s("UPSR", 1);
  s("RESULTGRP", 20);
  t.CreateDataSet();
  t.AddIndex(QStringLiteral("ByClass"), QStringLiteral("Standard;Subject;Class;SeqNo"));
}

// Cuts the text to the field's declared size, so a 60-character class description keeps its first
// 50 in CDesc. A size of 0 means no limit, and the text goes in whole.
void SetCountText(Dataset& t, const QString& field, const QString& value) {
  Field& f = t.FieldByName(field);
  f.SetValue(f.Size() > 0 ? value.left(f.Size()) : value);
}
}  // namespace

// With an owner the tables become its children and are freed with it; without one they belong to
// this object.
THCountLsData::THCountLsData(QObject* owner) {
  tblTest = new MemDataset(owner);
  tblTest->setObjectName(QStringLiteral("tblTest"));
  DefineMaster(*tblTest);
  tblTestD = new MemDataset(owner);
  tblTestD->setObjectName(QStringLiteral("tblTestD"));
  DefineDetail(*tblTestD);
  tblTestD->SetIndexName(QStringLiteral("ByClass"));
}

// Deletes just the tables that have no parent, as a parent deletes its own children. The parent is
// read from the tables themselves, so an owner must still exist at this point.
THCountLsData::~THCountLsData() {
  if (!tblTest->parent()) delete tblTest;
  if (!tblTestD->parent()) delete tblTestD;
}

// A range fault throws before anything is touched, so the tables and the missing list of the
// previous run stay. After that the list is cleared ahead of the fill, and a fill that throws
// leaves it empty like the tables.
void THCountLsData::Build(DbConnection& db, const THCountCriteria& c) {
  CheckHCRanges(c.FromClass, c.ToClass, c.FromSubject, c.ToSubject, QStringLiteral("Subject"));
  missing_.clear();
  FillOrEmpty({tblTest, tblTestD}, [&] { fill(db, c); });
  ApplyOrder(c.Order);
}

// Any text other than "Standard" gives the class order. Both orders begin with Standard and
// Subject, which keeps the lines of one master row together; only the order inside that group
// changes.
void THCountLsData::ApplyOrder(const QString& order) {
  if (order == QLatin1String("Standard")) tblTestD->SetIndexFieldNames(QStringLiteral("Standard;Subject;TOV DESC;Class;SeqNo"));
  else tblTestD->SetIndexName(QStringLiteral("ByClass"));
  // Both cursors go back to the first row, so a reader starts at the top after a fill or a change
  // of order.
  tblTest->First();
  tblTestD->First();
}

void THCountLsData::fill(DbConnection& db, const THCountCriteria& c) {
  THCRepSource src(db, c.Year, c.FromClass, c.ToClass);
  const auto masterRow = [&](const QString& standard, const QString& subject, const QString& desc, const QString& cdesc, int year) {
    // Several classes share one standard and subject, so the pair is added once and the first
    // caller's descriptions and year stay. The search relies on the Standard;Subject index set in
    // DefineMaster.
    if (tblTest->FindKey({standard, subject})) return;
    tblTest->Append();
    SetCountText(*tblTest, QStringLiteral("Standard"), standard);
    SetCountText(*tblTest, QStringLiteral("Subject"), subject);
    SetCountText(*tblTest, QStringLiteral("SubjDesc"), desc);
    SetCountText(*tblTest, QStringLiteral("SubjCDesc"), cdesc);
    tblTest->FieldByName(QStringLiteral("TestYear")).SetValue(year);
    tblTest->Post();
  };
  // One line: tov and etr as stored or computed (tov -1: none).
  const auto addLine = [&](const QString& standard, const QString& cls, const QString& subject, const THCRepStudent& s,
                           double tov, const QVariant& etrValue, int increase) {
    // A stored target that is null counts as 0, so the line shows 0 and the grade of 0.
    const double etr = etrValue.isNull() ? 0 : etrValue.toDouble();
    Dataset& d = *tblTestD;
    d.Append();
    SetCountText(d, QStringLiteral("Standard"), standard);
    SetCountText(d, QStringLiteral("Subject"), subject);
    SetCountText(d, QStringLiteral("Class"), cls);
    const QString formTch = src.FormTeacher(cls);
    SetCountText(d, QStringLiteral("CDesc"), src.ClassDesc(cls));
    SetCountText(d, QStringLiteral("FormTch"), formTch);
    SetCountText(d, QStringLiteral("TchName"), src.Teacher(formTch).Name);
    SetCountText(d, QStringLiteral("TchCName"), src.Teacher(formTch).CName);
    const QString subjTch = src.SubjectTeacher(cls, subject);
    SetCountText(d, QStringLiteral("SubjTch"), subjTch);
    SetCountText(d, QStringLiteral("SubjTName"), src.Teacher(subjTch).Name);
    SetCountText(d, QStringLiteral("SubjTCName"), src.Teacher(subjTch).CName);
    d.FieldByName(QStringLiteral("SeqNo")).SetValue(s.SeqNo);
    SetCountText(d, QStringLiteral("StuID"), s.Code);
    SetCountText(d, QStringLiteral("StuName"), s.Name);
    SetCountText(d, QStringLiteral("StuCName"), s.CName);
    SetCountText(d, QStringLiteral("Sex"), s.SexText());
    SetCountText(d, QStringLiteral("RESULTGRP"), s.ResultGrp);
    // A negative starting mark means there is none: the mark and its grade stay empty instead of
    // showing -1.
    if (tov >= 0) {
      d.FieldByName(QStringLiteral("TOV")).SetValue(tov);
      SetCountText(d, QStringLiteral("TOVGrade"), src.Grade(standard, tov));
    }
    d.FieldByName(QStringLiteral("ETR")).SetValue(etr);
    if (etr >= 0) SetCountText(d, QStringLiteral("ETRGrade"), src.Grade(standard, etr));
    d.FieldByName(QStringLiteral("Increase")).SetValue(increase);
    for (int k = 1; k <= 4; ++k) {
      // A semester or year average prints as the marks do: to two decimals.
      const double m = src.TrackedMark(standard, k, s.Code, subject);
      // A negative value is no usable mark, so both fields of this test stay empty and the loop
      // goes on with the next test.
      if (m < 0) continue;
      d.FieldByName(QStringLiteral("ATI%1").arg(k)).SetValue(RoundResultMark(m).ToDouble());
      SetCountText(d, QStringLiteral("ATI%1Grade").arg(k), src.Grade(standard, m));
    }
    for (int k = 1; k <= 2; ++k) {
      // From a starting mark of 40 to a target of 70, OTI1 is 50 and OTI2 is 60.
      const double oti = HCIntermediate(tov, etr, k == 2);
      d.FieldByName(QStringLiteral("OTI%1").arg(k)).SetValue(oti);
      if (oti >= 0) SetCountText(d, QStringLiteral("OTI%1Grade").arg(k), src.Grade(standard, oti));
    }
    // When two papers map to the subject, the order of the list decides: with B1 and B2 both
    // mapped, the student's B1 grade is taken. Without a mapped paper the field stays empty.
    if (const THCPaperDef* p = FirstPaper(src.HeadCount(standard), subject, hcorder::Sheet))
      SetCountText(d, QStringLiteral("UPSR"), s.Upsr.value(p->Paper).left(1));
    d.Post();
  };

  // ---- 1. The stored sheets.
  const QString detailSQL = QStringLiteral("SELECT m.ItemNo, m.StuID, m.TOV, m.ETR, m.Increase, s.Name, s.CName, s.Sex, s.ResultGrp, ") +
                            THCRepSource::UpsrColumns() +
                            QStringLiteral(" FROM HeadCntD m LEFT JOIN Student s ON m.StuID = s.Code "
                                           "WHERE m.Class = ? AND m.Subject = ? AND m.TestYear = ? ORDER BY m.ItemNo");
  // The first character of a class code is its standard, here and in the advance process.
  for (const THCRepSheet& sh : src.Sheets(c.FromClass, c.ToClass, c.FromSubject, c.ToSubject)) {
    const QString standard = sh.Class.left(1);
    // The test comes before masterRow, so a standard that is left out leaves no master row without
    // lines.
    if (!src.Usable(standard)) continue;
    // Written before the lines are read, so a stored sheet without lines still has its master row.
    masterRow(standard, sh.Subject, sh.Desc, sh.CDesc, sh.Year);
    QSqlQuery q = db.Execute(detailSQL, {sh.Class, sh.Subject, sh.Year});
    while (q.next()) {
      THCRepStudent s = THCRepSource::StudentOf(q);
      // The join keeps a sheet line whose student record is gone, and the student columns are then
      // null. The code is therefore taken from the line itself, and the seat from its ItemNo, so
      // the lines keep the order of the sheet.
      s.Code = q.value(QStringLiteral("StuID")).toString().trimmed();
      s.SeqNo = q.value(QStringLiteral("ItemNo")).toInt();
      addLine(standard, sh.Class, sh.Subject, s, q.value(QStringLiteral("TOV")).isNull() ? 0 : q.value(QStringLiteral("TOV")).toDouble(),
              q.value(QStringLiteral("ETR")), q.value(QStringLiteral("Increase")).toInt());
    }
  }

  // ---- 2. The classes without a sheet, computed from the marks.
  src.ForEachUnsheeted(c.FromClass, c.ToClass, c.FromSubject, c.ToSubject, [&](const THCRepStudent& s, const THCRepSubject& subj) {
    const QString standard = s.Standard();
    masterRow(standard, subj.Code, subj.Desc, subj.CDesc, c.Year);
    const double tov = src.ComputedTov(standard, s.Code, subj.Code);
    const THCPaperDef* paper = FirstPaper(src.HeadCount(standard), subj.Code, hcorder::Sheet);
    // With a mark of 62 and a rate of 10 the product 6.2 is rounded up to 7, and the target is 69.
    // A subject without a mapped paper has no rate, so the increase is 0 and the target is the
    // mark itself, kept within 0..100.
    const int increase = paper ? HCIncrease(tov, paper->Rate) : 0;
    addLine(standard, s.Class, subj.Code, s, tov, HCTarget(tov, increase), increase);
  });
  // Taken after both passes, since either one can meet a standard without settings.
  missing_ = src.Missing();
}
