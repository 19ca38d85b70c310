/*
 * Fills six kinds of student listing, told apart by the Listing given to the constructor, which
 * settles the fields, the row options and the group key for the object's life. Build hands
 * TGroupedListing three callbacks: one gives a student's key, one writes a student's row and one
 * labels a filler line. The static methods shape the query's criteria and have to run before the
 * students are fetched.
 */
#include "StuLsGroupData.h"

#include "framework/GroupedListing.h"
#include "framework/StuStatement.h"
#include "framework/kvMainDm.h"
#include "listings/ListingFieldTypes.h"
#include "platform/data/Dataset.h"

namespace {
using namespace listingtypes;
// The same list lays out the fields and copies them, so each name must exist in the student query
// as well.
const char* const kGrades[] = {"M1GRED4", "M1GRED5", "M1GRED6", "M4GRED4", "M4GRED5", "M4GRED6"};
}  // namespace

// The extra fields exist only for their own listing. Any code that writes SECDRSCH, the grades,
// Std or Filler therefore has to make the same test of the listing.
TStuLsGroupData::TStuLsGroupData(TdmMain& main, Listing listing)
    : main_(main), listing_(listing), work_(std::make_unique<MemDataset>()) {
  work_->Name = QStringLiteral("tblMaster");
  AddStuRowFields(*work_, RowOptions(listing));
  Dataset& w = *work_;
  if (listing == Listing::SecondarySchool) {
    w.AddField(QStringLiteral("SECDRSCH"), S, 35);
    for (const char* g : kGrades) w.AddField(QString::fromLatin1(g), S, 1);
  }
  if (listing == Listing::Standard) {
    w.AddField(QStringLiteral("Std"), S, 1);
    // 1 on the empty lines of a standard: they sort after its students in either order.
    w.AddField(QStringLiteral("Filler"), SI, 0);
  }
  work_->CreateDataSet();
}

TStuLsGroupData::~TStuLsGroupData() = default;

TStuRowOptions TStuLsGroupData::RowOptions(Listing listing) {
  TStuRowOptions o;
  o.ExcSlots = true;
  o.PrintCheck = listing == Listing::PrintCheck;
  if (listing == Listing::SecondarySchool || listing == Listing::NextYearClass) {
    o.ExcChinese = true;
    o.ClassDesc = true;
  }
  if (listing == Listing::NextYearClass) {
    o.ParentBlocks = true;
    o.TeacherOfNewClass = true;
  }
  return o;
}

void TStuLsGroupData::AddSexFilter(TStuStatementCriteria& c, const QString& sexValue) {
  // Any value other than exactly "M" or "F" adds no condition, so both sexes are listed.
  if (sexValue != u"M" && sexValue != u"F") return;
  c.OwnClause += QStringLiteral(" AND Sex=:Sex");
  c.OwnParams.append({QStringLiteral("Sex"), sexValue});
}

QStringList TStuLsGroupData::PrintCheckItems() {
  return {QStringLiteral("By Print Check"), QStringLiteral("By Hostel Support"), QStringLiteral("By OKU Support"),
          QStringLiteral("Non Malaysia Citizen")};
}

// The numbers are positions in PrintCheckItems, so the two lists must change together: item 2, "By
// OKU Support", gives OKU=1.
QString TStuLsGroupData::PrintCheckCondition(int item) {
  switch (item) {
    case 0: return QStringLiteral("PrintSel=1");
    case 1: return QStringLiteral("Hos_Type<>''");
    case 2: return QStringLiteral("OKU=1");
    case 3: return QStringLiteral("Nation NOT LIKE 'MALAYSIA%'");
    default: return {};
  }
}

// Replaces the selection instead of narrowing it: ranges, own clauses and their parameters are
// cleared, so a sex filter added before this call is lost. An unknown item becomes 1=0, which
// selects nobody, where an empty condition would break the statement.
void TStuLsGroupData::SetPrintCheckStatement(TStuStatementCriteria& c, int item, int order) {
  const QString condition = PrintCheckCondition(item);
  c.SavedSQL = QStringLiteral("SELECT * FROM Student WHERE ") + (condition.isEmpty() ? QStringLiteral("1=0") : condition);
  c.FromCode.clear();
  c.ToCode.clear();
  c.ClassRange = false;
  c.CheckDate = false;
  c.Ranges.clear();
  c.OwnClause.clear();
  c.OwnParams.clear();
  c.Multi = false;
  c.OrderClause = order == 1 ? QStringLiteral(" Order by Class,SeqNo") : QStringLiteral(" Order by Name");
}

void TStuLsGroupData::OpenSharedTables() {
  QList<Dataset*> shared = StuRowTables(main_, RowOptions(listing_));
  shared << main_.tblSysCnf << main_.tblNation << main_.sqlStu;
  if (listing_ == Listing::SecondarySchool) shared << main_.tblSecSch;
  main_.OpenOrRefresh(shared);
}

// Gives the code as the student row holds it, not its description; for the standard, class "4B"
// gives "4". The print check answers an empty key for every student, so they share one group.
QString TStuLsGroupData::keyOf(Dataset& s) const {
  switch (listing_) {
    case Listing::Religion: return s.FieldValue(QStringLiteral("RELIGION")).toString();
    case Listing::SportGroup: return s.FieldValue(QStringLiteral("SGROUP")).toString();
    case Listing::PrintCheck: return {};
    case Listing::SecondarySchool: return s.FieldValue(QStringLiteral("SECDRSCH")).toString();
    case Listing::Standard: return s.FieldValue(QStringLiteral("CLASS")).toString().left(1);
    case Listing::NextYearClass: return s.FieldValue(QStringLiteral("NEWCLASS")).toString();
  }
  return {};
}

// A filler line has no student behind it, so its group is written from the key alone. Where the
// key is a code it is described first, as WriteRow does for the secondary school, so that both
// kinds of line show the same text.
void TStuLsGroupData::setFiller(Dataset& w, const QString& key) const {
  switch (listing_) {
    case Listing::Religion: SetCut(w, QStringLiteral("RELIGION"), DescribeCode(main_.tblReligion, key)); return;
    case Listing::SportGroup: SetCut(w, QStringLiteral("SGROUP"), DescribeCode(main_.tblSportGrp, key)); return;
    case Listing::PrintCheck: return;
    case Listing::SecondarySchool: SetCut(w, QStringLiteral("SECDRSCH"), DescribeCode(main_.tblSecSch, key)); return;
    case Listing::Standard:
      SetCut(w, QStringLiteral("Std"), key);
      w.FieldByName(QStringLiteral("Filler")).SetValue(1);
      return;
    case Listing::NextYearClass: SetCut(w, QStringLiteral("NEWCLASS"), key); return;
  }
}

void TStuLsGroupData::Build(Dataset& students, double totalLine, int orderIndex, const QDate& workDate,
                            const QString& dataPath) {
  // No index is set again except for the standard, so the other listings keep the order in which
  // the rows were written.
  work_->SetIndexFieldNames(QString());
  work_->EmptyDataSet();
  const TStuRowOptions o = RowOptions(listing_);
  TGroupedListing g;
  g.TotalLine = totalLine;
  g.KeyOf = [this](Dataset& s) { return keyOf(s); };
  // The callback holds the options, date and path by reference, which works because g.Build runs
  // before this method returns.
  g.WriteRow = [&](Dataset& s, Dataset& w) {
    FillStuRow(main_, s, w, o, workDate, dataPath);
    if (listing_ == Listing::SecondarySchool) {
      SetCut(w, QStringLiteral("SECDRSCH"), DescribeCode(main_.tblSecSch, s.FieldValue(QStringLiteral("SECDRSCH"))));
      for (const char* grade : kGrades) SetCut(w, QString::fromLatin1(grade), s.FieldValue(QString::fromLatin1(grade)));
    }
    if (listing_ == Listing::Standard) {
      SetCut(w, QStringLiteral("Std"), keyOf(s));
      w.FieldByName(QStringLiteral("Filler")).SetValue(0);
    }
  };
  g.SetFiller = [this](Dataset& w, const QString& key) { setFiller(w, key); };
  g.Build(students, *work_);
  // With standards 3 and 4 the lines run 3 with Filler 0, 3 with Filler 1, 4 with Filler 0, 4 with
  // Filler 1. Without Std in front, the fillers of both standards would gather at the end.
  if (listing_ == Listing::Standard) {
    // The empty lines of a standard come after its students (a name or class of their own would
    // put them first, or print a sort key in the class column).
    work_->SetIndexFieldNames(orderIndex == 1 ? QStringLiteral("Std;Filler;CLASS;CODE") : QStringLiteral("Std;Filler;NAME"));
    work_->First();
  }
}
