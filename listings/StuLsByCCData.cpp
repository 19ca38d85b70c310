/*
 * Spreads each student over one row per filled co-curricular slot, so codes in three of the slots
 * looked at give three rows. SlotsOfType turns the type letter into columns, and both the query's
 * range (AddTypeRange) and the filling (Build) go by its answer.
 */
#include "StuLsByCCData.h"

#include "framework/StuStatement.h"
#include "framework/kvMainDm.h"
#include "platform/data/Dataset.h"

TStuLsByCCData::TStuLsByCCData(TdmMain& main) : main_(main), work_(std::make_unique<MemDataset>()) {
  work_->Name = QStringLiteral("tblMaster");
  AddStuRowFields(*work_, RowOptions());
  work_->CreateDataSet();
}

TStuLsByCCData::~TStuLsByCCData() = default;

TStuRowOptions TStuLsByCCData::RowOptions() {
  TStuRowOptions o;
  o.ClassTeacher = false;
  o.Exc1FromStudent = false;
  o.ClassDesc = true;
  o.CoCurriculum = true;
  return o;
}

QList<TCcSlot> TStuLsByCCData::SlotsOfType(QChar type) {
  auto slot = [](int n) {
    return TCcSlot{n, QStringLiteral("EXC%1").arg(n), n <= 3 ? QStringLiteral("EXC%1P").arg(n) : QString()};
  };
  switch (type.toUpper().unicode()) {
    case 'A': return {slot(1), slot(2), slot(3), slot(4), slot(5)};
    case 'U': return {slot(1)};
    case 'C': return {slot(2)};
    case 'S': return {slot(3)};
    case '1': return {slot(4)};
    case '2': return {slot(5)};
    default: return {};
  }
}

bool TStuLsByCCData::EmptySlot(const QString& code) {
  for (QChar ch : code)
    if (ch.unicode() > u' ') return false;
  return true;
}

void TStuLsByCCData::AddTypeRange(TStuStatementCriteria& c, QChar type, const QString& from, const QString& to) {
  if (type.toUpper() == u'A') return;
  const QList<TCcSlot> typeSlots = SlotsOfType(type);
  if (typeSlots.isEmpty()) return;
  // Taking the first slot relies on the test above, as an unknown type has none. Type "S" gives a
  // range on ExC3.
  c.Ranges.append({QStringLiteral("ExC%1").arg(typeSlots.first().Slot), QStringLiteral("StaCC"), QStringLiteral("EndCC"), from, to});
}

void TStuLsByCCData::OpenSharedTables() {
  QList<Dataset*> shared = StuRowTables(main_, RowOptions());
  shared << main_.tblSysCnf << main_.tblNation << main_.sqlStu;
  main_.OpenOrRefresh(shared);
}

void TStuLsByCCData::Build(Dataset& students, QChar type, Order order, const QDate& workDate, const QString& dataPath) {
  Dataset& w = *work_;
  // The sort rests on EXC1, which is written only after Append, so the index is taken off while
  // rows are filled and set again at the end.
  work_->SetIndexFieldNames(QString());
  work_->EmptyDataSet();
  const TStuRowOptions o = RowOptions();
  const QList<TCcSlot> typeSlots = SlotsOfType(type);
  for (students.First(); !students.Eof(); students.Next()) {
    for (const TCcSlot& slot : typeSlots) {
      const QVariant code = students.FieldValue(slot.Column);
      if (EmptySlot(code.toString())) continue;
      w.Append();
      FillStuRow(main_, students, w, o, workDate, dataPath);
      // The unit goes into EXC1 whichever slot it came from: a code in EXC3 is described in EXC1
      // and its title in EXC1T. This must follow FillStuRow so that the slot's own unit stands.
      SetCut(w, QStringLiteral("EXC1"), DescribeCode(main_.tblExClass, code));
      SetCut(w, QStringLiteral("EXC1C"), DescribeCode(main_.tblExClass, code, QStringLiteral("CDesc")));
      if (!slot.TitleColumn.isEmpty())
        SetCut(w, QStringLiteral("EXC1T"), DescribeCode(main_.tblExClassP, students.FieldValue(slot.TitleColumn)));
      w.Post();
    }
  }
  work_->SetIndexFieldNames(order == Order::Name ? QStringLiteral("EXC1;NAME") : QStringLiteral("EXC1;CLASS;SeqNo"));
  w.First();
}
