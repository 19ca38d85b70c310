/*
 * Supplies the student side of the ID change as data: which columns carry a student code, in which
 * step, and which are left alone on purpose. The constructor hands the steps and the
 * current-student query to TdmUpdID, which does the changing. A new column holding student codes
 * belongs either in a step or, with its reason, in the kept list.
 */
#include "kdUpdStuIDDm.h"

#include "framework/kvMainDm.h"

namespace {

// Each step is a progress text followed by its table and column pairs. A table may appear more
// than once when several of its columns hold the code, as Class does with Monitor and Monitor2.
const std::vector<TIdStep>& steps() {
  // The list is static because StudentSteps returns a span, which owns nothing; a local vector
  // would be gone when the caller reads it.
  static const std::vector<TIdStep> list{
      {"Student records...",
       {{"Student", "Code"}, {"Student", "OldCode"}, {"Class", "Monitor"}, {"Class", "Monitor2"}}},
      {"Student support records...", {{"SuppTrx", "StuID"}, {"DepdTrx", "StuID"}}},
      {"Mark sheet records...", {{"MarkShD", "StuID"}, {"MarkLog", "SStuID"}, {"MarkLog", "EStuID"}}},
      {"Absent records...", {{"AbsentD", "StuID"}, {"ExAbsD", "StuID"}}},
      {"Student comment records...", {{"StuComeD", "StuID"}}},
      {"Student height/weight records...", {{"StuGrowD", "StuID"}, {"StuSegkD", "StuID"}, {"StuSegkH", "StuID"}}},
      {"Student fee records...", {{"StuFeeD", "StuID"}}},
      {"Co-curriculum mark records...",
       {{"MarkCcD", "StuID"},
        {"MarkCcH", "StuID"},
        {"ExStuC", "StuID"},
        {"Honour", "StuID"},
        {"HonourD", "StuID"},
        {"HonorD", "StuID"}}},
      {"Student ranking records...",
       {{"StuRank1", "StuID"},
        {"StuRank2", "StuID"},
        {"StuRank3", "StuID"},
        {"StuTsRnk1", "StuID"},
        {"StuTsRnk2", "StuID"},
        {"StuTsRnk3", "StuID"},
        {"StuTsRnk4", "StuID"},
        {"StuTsRnk5", "StuID"},
        {"StuTsRnk6", "StuID"},
        {"OmitRnk", "StuID"}}},
      {"Project Nilam jauhari records...", {{"ReadBk", "StuID"}, {"ReadNm", "StuID"}}},
      {"Project Nilam mentor records...", {{"Mentor", "StuID"}}},
      {"Project Nilam rakan pembaca records...", {{"ReadRk", "StuID"}}},
      {"Project Nilam jauhari(history) records...", {{"ReadBkH", "StuID"}, {"ReadNmH", "StuID"}}},
      {"Head count records...", {{"HeadCntD", "StuID"}, {"StuHeadC", "StuID"}}},
      {"Student history records...", {{"StuHisM", "StuID"}, {"Marksheet", "StuID"}}},
      {"Student course records...", {{"StuCou", "StuID"}}},
      {"Student receipt records...", {{"StuRecD", "StuID"}}},
      {"Book borrowing records...", {{"BkTrx", "StuID"}, {"BkPay", "StuID"}}},
      {"Student suspend records...", {{"StuSusp", "StuID"}, {"StuCase", "StuID"}, {"StuCaseD", "StuID"}}},
      {"Student log records...", {{"Stulog", "StuID"}, {"VstLog", "StuID"}, {"SMSLog", "StuID"}}},
      {"Transaction log records...", {{"Trxlog", "CardID"}}},
  };
  return list;
}

// The transaction log is split between the two lists: its CardID moves in the last step, while its
// UserID stays because it names the login that wrote the entry.
constexpr TIdColumnKept kKept[] = {
    {"TrxLog", "UserID", "names the login that wrote the entry: who acted stays as it was"},
    {"StuRec", "UserID", "names the login that issued the receipts: who acted stays as it was"},
    {"StuNew", "Code", "the intake of new students: codes proposed before a student exists"},
    {"SysConfig", "NewStuID", "the next code the intake proposes: no student carries it yet"},
};

}  // namespace

// StudentSteps is static, so it can be called here before the base class has been built.
TdmUpdStuID::TdmUpdStuID(TdmMain& main, QObject* owner) : TdmUpdID(main, main.sqlStu, StudentSteps(), owner) {}

std::span<const TIdStep> TdmUpdStuID::StudentSteps() { return steps(); }

std::span<const TIdColumnKept> TdmUpdStuID::KeptColumns() { return kKept; }
