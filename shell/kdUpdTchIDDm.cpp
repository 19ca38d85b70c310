/*
 * Supplies the teacher side of the ID change as data: the steps with their columns, and the
 * columns deliberately kept. TdmUpdID receives the steps with the teacher query and does the
 * changing. The login tables are in the first step, so a teacher's login code and rights move
 * together with his own record.
 */
#include "kdUpdTchIDDm.h"

#include "framework/kvMainDm.h"

namespace {

// BkTrx and BkPay keep borrowers' codes of both kinds in StuID. The condition leaves out the rows
// with TrxType 'S', so a student who has the same code as the teacher keeps his loans and
// payments.
constexpr const char* kNotStudentLoan = "TrxType<>'S'";

// Static for the same reason as any list handed out as a span: it must outlive the call.
const std::vector<TIdStep>& TchIdSteps() {
  static const std::vector<TIdStep> list{
      {"Teacher records...",
       {{"Teacher", "Code"}, {"Users", "Code"}, {"UserRights", "Code"}, {"RB_User", "User_ID"}}},
      {"Class records...",
       {{"Class", "FormTch"}, {"Class", "HealTch"}, {"Class", "NlamTch"}, {"StuHisM", "FormTch"}}},
      {"Class detail records...", {{"ClassD", "SubjTch"}}},
      {"Co-c Class records...", {{"ExClass", "TchID"}}},
      {"Teacher Log records...", {{"TchLog", "TchID"}, {"MarkShDLog", "TchID"}, {"StuCaseD", "TchID"}}},
      {"Teacher Absent records...", {{"TchAbs", "TchID"}}},
      {"Announcement records...", {{"Annouce", "TchID"}}},
      {"Project Nilam mentor records...", {{"Mentor", "TchID"}}},
      {"Project Nilam rakan pembaca records...", {{"ReadRk", "TchID"}}},
      {"Book borrowing records...", {{"BkTrx", "StuID", kNotStudentLoan}, {"BkPay", "StuID", kNotStudentLoan}}},
      {"Tools Trx records...", {{"TlTrx", "TchID"}}},
  };
  return list;
}

// Here the CardID of the transaction log is kept, because nothing in a row tells a teacher's entry
// from a student's; changing it could relabel a student's entries.
constexpr TIdColumnKept kTchIdKept[] = {
    {"TrxLog", "UserID", "names the login that wrote the entry: who acted stays as it was"},
    {"TrxLog", "CardID",
     "entries of students and teachers share the column and cannot be told apart: the audit trail keeps "
     "the code a teacher's entry was written under"},
    {"StuRec", "UserID", "names the login that issued the receipts: who acted stays as it was"},
    {"MarkShDLog", "Export_By", "names the login that exported the sheet: who acted stays as it was"},
    {"ImportLog", "Import_By", "names the login that imported the sheet: who acted stays as it was"},
    {"DocNoLck", "User_ID", "a document number held while a login saves: gone when the save ends"},
    {"Company", "UserID", "the school's login on the remote results database, not a teacher's code"},
    {"SysConfig", "UserID", "a login of an outside service, kept with its password: not a teacher's code"},
};

}  // namespace

TdmUpdTchID::TdmUpdTchID(TdmMain& main, QObject* owner) : TdmUpdID(main, main.sqlTch, TeacherSteps(), owner) {}

std::span<const TIdStep> TdmUpdTchID::TeacherSteps() { return TchIdSteps(); }

std::span<const TIdColumnKept> TdmUpdTchID::KeptColumns() { return kTchIdKept; }
