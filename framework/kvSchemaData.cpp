// The school database schema as data: every table with its fields, key and further indexes,
// in definition order. Tables are created and compared in this order. Positions 1 to 152 are the
// program's own tables (TdmMain::DefineTables); 153 to 160 are the framework tables that
// AddSystemTables adds when a list lacks them.
//
// Field types map to SQL types as the structure engine says (String -> VarChar(n), SmallInt,
// Integer and AutoInc -> Integer, Float and Currency -> Double Precision, Date -> Date, Time and
// DateTime -> TimeStamp, Memo -> BLOB SUB_TYPE 1); numeric fields get DEFAULT 0, key fields and
// required ones NOT NULL.
#include "kvSchema.h"

namespace {

constexpr auto S = FieldType::String;
constexpr auto SI = FieldType::Smallint;
constexpr auto I = FieldType::Integer;
constexpr auto AI = FieldType::AutoInc;
constexpr auto F = FieldType::Float;
constexpr auto C = FieldType::Currency;
constexpr auto D = FieldType::Date;
constexpr auto T = FieldType::Time;
constexpr auto DT = FieldType::DateTime;
constexpr auto M = FieldType::Memo;
constexpr auto B = FieldType::Blob;
constexpr bool Req = true;
constexpr int CI = ixCaseInsensitive;

// 1 Company: The school profile, one row: registration number (the school code), name and Chinese
// name, address, district, state, stage, district education office, phones, website, e-mail, bank
// account, and the user id and password of the remote results database. Edited on the school
// profile form; copied into the settings object by LoadCompanyInfo.
constexpr TSchemaField fCompany[] = {
    {"Roc_No", S, 10}, {"Name", S, 70}, {"CName", S, 30}, {"Address1", S, 35}, {"Address2", S, 35},
    {"Address3", S, 35}, {"Address4", S, 35}, {"PosCod", S, 6}, {"District", S, 35},
    {"State", S, 35}, {"Stage", S, 10}, {"PPD", S, 35}, {"Tel", S, 30}, {"Tel2", S, 30},
    {"Fax", S, 15}, {"Website", S, 255}, {"Email", S, 255}, {"BankAcc", S, 15}, {"Bank", S, 35},
    {"UserID", S, 8}, {"Passwd", S, 8},
};
// 2 Users: A login user: code, name, password (a salted hash, see PasswordHash.h; hence the
// width), supervisor flag, user group, service flag (1: the row of the service login).
constexpr TSchemaField fUsers[] = {
    {"Code", S, 10, Req}, {"Name", S, 70}, {"Passwd", S, 128}, {"Supervisor", I},
    {"User_Group", S, 8}, {"Service", I},
};
// 3 UserRights: One user's rights on one form: FormName is the upper-case name of the main-menu
// item, Rights a bit mask.
constexpr TSchemaField fUserRights[] = {
    {"Code", S, 10, Req}, {"FormName", S, 20}, {"Rights", I},
};
// 4 TrxLog: The transaction log, one row per logged table change: date-time, log type, remark,
// source, document number, document type, card id, user, and a text history of the changed rows.
constexpr TSchemaField fTrxLog[] = {
    {"LogDate", DT, 0, Req}, {"LogType", S, 1}, {"Remark", S, 30}, {"Source", S, 2},
    {"DocNo", S, 15}, {"DocType", S, 3}, {"CardID", S, 16}, {"UserID", S, 10}, {"History", M},
};
// 5 RB_User: The report layout a user chose for one report of one form.
constexpr TSchemaField fRB_User[] = {
    {"Form_Name", S, 20, Req}, {"Report_ID", S, 90, Req}, {"User_ID", S, 10, Req},
    {"Report_Name", S, 60},
};
// 6 SysConfig: The system configuration, one row: semester dates and next-year start, the security
// check, clock and attendance settings, ranking closing flags, class times, portal upload flags,
// the next new student ID, report lines, co-curriculum assessment scheme, library limits and
// charges. UserID, Passwd and SenderID are read and written by no module.
constexpr TSchemaField fSysConfig[] = {
    {"StDate1", D}, {"EnDate1", D}, {"StDate2", D}, {"EnDate2", D}, {"StDateNY", D},
    {"SecuChk", SI}, {"TouchNGo", SI}, {"ComPort", S, 4}, {"BCIPAddr", S, 20}, {"BCIPAddrT", S, 20},
    {"BCIPAddrS", S, 20}, {"BCIPAddrS2", S, 20}, {"BCIPAddrS3", S, 20}, {"BCIPAddrS4", S, 20},
    {"BCIPAddrS5", S, 20}, {"BCFaceID", SI}, {"CloseSm1", SI}, {"CloseTs1", SI}, {"CloseTs2", SI},
    {"CloseTs3", SI}, {"CloseTs4", SI}, {"CloseTs5", SI}, {"CloseTs6", SI}, {"TimeI_Mor", S, 8},
    {"TimeI_Afn", S, 8}, {"AbsInit", SI}, {"Abs2Web", SI}, {"TESSARS", SI}, {"TESSSTU", SI},
    {"TESSTCH", SI}, {"NewStuID", S, 10}, {"RepLine", SI}, {"CcAsses", SI}, {"Librarian", S, 50},
    {"MaxBkStu", SI}, {"MaxBkTch", SI}, {"MaxBkLib", SI}, {"MaxDayS", SI}, {"MaxDayT", SI},
    {"MaxDayL", SI}, {"MaxDayC", SI}, {"LateMinChgs", C}, {"LateMaxChgs", C}, {"LatePenalty", C},
    {"InclHol", SI}, {"SameBook", SI}, {"UserID", S, 10}, {"Passwd", S, 8}, {"SenderID", S, 20},
};
// 7 Book: A library book: code, classification, standard, media, title, editor, publishers, year,
// supplier, edition, amount, location, book type, payment type, reference, invoice, ISBN, date
// added, quantities.
constexpr TSchemaField fBook[] = {
    {"Code", S, 20}, {"ClassNo", S, 3}, {"Media", S, 2}, {"Language", S, 1}, {"TitleCod", S, 6},
    {"Name", S, 70}, {"Editor", S, 50}, {"Publisher", S, 35}, {"Publish", S, 35}, {"PubYear", SI},
    {"Supplier", S, 8}, {"Version", S, 5}, {"Amount", C}, {"Location", S, 6}, {"Bk_Type", S, 1},
    {"PayType", S, 1}, {"RefNo", S, 20}, {"InvNo", S, 20}, {"InvDate", DT}, {"PageNo", SI},
    {"Remark", M}, {"Picture", SI}, {"ISBN", S, 30}, {"CallNo", S, 35}, {"Series", S, 50},
    {"Date_Add", DT}, {"BalQty", SI}, {"TrxQty", SI},
};
constexpr TSchemaIndex iBook[] = {{"ByName", "Name;Code", CI}, {"ByEditor", "Editor;Code", CI}};
// 8 BkClass: Code table of library book classifications.
constexpr TSchemaField fBkClass[] = {
    {"Code", S, 3}, {"Description", S, 60}, {"CDesc", S, 50},
};
// 9 BkTitle: Code table of library title categories.
constexpr TSchemaField fBkTitle[] = {
    {"Code", S, 6}, {"Description", S, 40}, {"CDesc", S, 30},
};
// 10 BkLoc: Code table of library locations.
constexpr TSchemaField fBkLoc[] = {
    {"Code", S, 6}, {"Description", S, 35},
};
// 11 BkMedia: Code table of library media, with the maximum number of items and days of loan for
// students (S), teachers (T) and librarians (L).
constexpr TSchemaField fBkMedia[] = {
    {"Code", S, 2}, {"Description", S, 35}, {"MaxNumS", SI}, {"MaxNumT", SI}, {"MaxNumL", SI},
    {"MaxDayS", SI}, {"MaxDayT", SI}, {"MaxDayL", SI},
};
// 12 Supplier: A supplier of library items: name, address, phone.
constexpr TSchemaField fSupplier[] = {
    {"Code", S, 8}, {"Name", S, 50}, {"Addr1", S, 35}, {"Addr2", S, 35}, {"Addr3", S, 35},
    {"Addr4", S, 35}, {"Tel", S, 16},
};
constexpr TSchemaIndex iSupplier[] = {{"ByName", "Name;Code"}};
// 13 BkTrx: A library loan of a book to a borrower: dates out, due and returned, condition, days
// late, penalty, payment.
constexpr TSchemaField fBkTrx[] = {
    {"StuID", S, 10}, {"BookID", S, 20}, {"DateOut", DT}, {"TrxType", S, 1}, {"MaxDays", SI},
    {"ExpDate", DT}, {"DateRet", DT}, {"PayDate", DT}, {"RetCond", S, 1}, {"Late", I},
    {"Penalty", C}, {"Payment", C}, {"BookID8", S, 8}, {"Remark", M},
};
constexpr TSchemaIndex iBkTrx[] = {{"ByBook", "BookID;StuID"}};
// 14 BkPay: A library payment by a borrower, by its fields: payment number, date, borrower, type,
// amounts, book. No module of the system reads or writes it.
constexpr TSchemaField fBkPay[] = {
    {"Payno", S, 8}, {"PayDate", DT}, {"StuID", S, 10}, {"TrxType", S, 1}, {"Amount", C},
    {"BookID", S, 20}, {"PayAmt", C},
};
// 15 BkAdj: A library stock adjustment, by its fields. No module of the system reads or writes it.
constexpr TSchemaField fBkAdj[] = {
    {"Refno", AI}, {"BookID", S, 20}, {"BookID2", S, 20}, {"AdjDate", DT}, {"AdjType", S, 1},
    {"Supplier", S, 8}, {"Qty", SI}, {"Remark", S, 90},
};
// 16 BkChk: A list of book IDs, by its fields. No module of the system reads or writes it.
constexpr TSchemaField fBkChk[] = {
    {"BookID", S, 20},
};
// 17 StuSusp: A student's suspension period, by its fields. Only the student ID change touches it.
constexpr TSchemaField fStuSusp[] = {
    {"StuID", S, 10}, {"Class", S, 2}, {"FromDate", DT}, {"ToDate", DT}, {"Remark", S, 50},
};
// 18 StuLog: A dated log entry of a student with a type, by its fields. Only the student ID change
// touches it.
constexpr TSchemaField fStuLog[] = {
    {"LogDate", DT}, {"StuID", S, 10}, {"LogType", S, 1},
};
constexpr TSchemaIndex iStuLog[] = {{"ByStuID", "StuID;LogDate"}};
// 19 Tool: A teaching tool of the resource centre, with the same shape as a library book and stock
// quantities.
constexpr TSchemaField fTool[] = {
    {"Code", S, 10}, {"ClassNo", S, 3}, {"Standard", S, 1}, {"Media", S, 3}, {"Name", S, 70},
    {"Editor", S, 50}, {"Publisher", S, 35}, {"Publish", S, 35}, {"PubYear", SI},
    {"Supplier", S, 8}, {"Version", S, 5}, {"Amount", C}, {"Location", S, 6}, {"Bk_Type", S, 1},
    {"PayType", S, 1}, {"RefNo", S, 10}, {"AddiDesc", S, 15}, {"SeqNo", AI}, {"InvNo", S, 10},
    {"InvDate", DT}, {"Remark", M}, {"ISBN", S, 30}, {"Date_Add", DT}, {"BalQty", SI},
    {"TrxQty", SI},
};
constexpr TSchemaIndex iTool[] = {{"ByName", "Name;Code", CI}};
// 20 TlClass: Code table of tool classifications.
constexpr TSchemaField fTlClass[] = {
    {"Code", S, 3}, {"Description", S, 60}, {"CDesc", S, 50},
};
// 21 TlTitle: Code table of tool title categories.
constexpr TSchemaField fTlTitle[] = {
    {"Code", S, 10}, {"Description", S, 40}, {"CDesc", S, 30},
};
// 22 TlLoc: Code table of tool locations.
constexpr TSchemaField fTlLoc[] = {
    {"Code", S, 6}, {"Description", S, 35},
};
// 23 TlMedia: Code table of tool media, with the maximum number and days of loan for teachers.
constexpr TSchemaField fTlMedia[] = {
    {"Code", S, 3}, {"Description", S, 35}, {"MaxNumT", SI}, {"MaxDayT", SI},
};
// 24 TlTrx: A loan of a tool to a teacher. Only the teacher ID change touches it.
constexpr TSchemaField fTlTrx[] = {
    {"TchID", S, 10}, {"ToolID", S, 10}, {"DateOut", DT}, {"TrxType", S, 1}, {"MaxDays", SI},
    {"ExpDate", DT}, {"DateRet", DT}, {"RetCond", S, 1}, {"Late", I}, {"Penalty", C},
    {"Payment", C}, {"ToolID7", S, 7},
};
constexpr TSchemaIndex iTlTrx[] = {{"ByTool", "ToolID;TchID"}};
// 25 TlAdj: A tool stock adjustment, by its fields. No module of the system reads or writes it.
constexpr TSchemaField fTlAdj[] = {
    {"Refno", AI}, {"ToolID", S, 10}, {"AdjDate", DT}, {"AdjType", S, 1}, {"Supplier", S, 8},
    {"Qty", SI}, {"Remark", S, 50},
};
// 26 Student: A student: code (student ID), name and Chinese name, class and seat number, personal
// data, address, parents' and guardian's IC numbers, registration, quit date and graduation year
// (GYear 0 = current student), UPSR results, co-curricular groups, positions and titles, duties,
// health, transport, hostel, disability, two notes, and a user name and password kept for the
// student.
constexpr TSchemaField fStudent[] = {
    {"Code", S, 10}, {"Name", S, 70}, {"CName", S, 12}, {"SeqNo", I}, {"Class", S, 2},
    {"NewClass", S, 2}, {"Sex", S, 1}, {"Race", S, 1}, {"Religion", S, 1}, {"Nation", S, 15},
    {"Country", S, 3}, {"BDate", D}, {"BArea", S, 30}, {"BCert", S, 25}, {"IcNo", S, 25},
    {"RegDate", D}, {"RegStd", S, 6}, {"TfFrom", S, 25}, {"Duty1", S, 3}, {"Duty2", S, 3},
    {"Duty3", S, 3}, {"HAddr1", S, 35}, {"HAddr2", S, 35}, {"HAddr3", S, 35}, {"PosCod", S, 6},
    {"District", S, 35}, {"State", S, 2}, {"HTel", S, 16}, {"QDate", D}, {"QuitTo", S, 25},
    {"QRem", S, 70}, {"GYear", SI}, {"SecdrSch", S, 8}, {"UPSRKod", S, 1}, {"UPSRYear", SI},
    {"UPSRNo", S, 15}, {"UPSRC1", S, 2}, {"UPSRC2", S, 2}, {"UPSRB1", S, 2}, {"UPSRB2", S, 2},
    {"UPSRE1", S, 2}, {"UPSRE", S, 2}, {"UPSRM", S, 2}, {"UPSRS", S, 2}, {"UPSRP", S, 2},
    {"UPSRSP", S, 3}, {"M1Gred4", S, 1}, {"M1Gred5", S, 1}, {"M1Gred6", S, 1}, {"M4Gred4", S, 1},
    {"M4Gred5", S, 1}, {"M4Gred6", S, 1}, {"Lib", SI}, {"Remark", M}, {"SGroup", S, 1},
    {"ResultGrp", S, 20}, {"TDate", D}, {"OldCode", S, 10}, {"Distance", S, 1}, {"DistceKM", F},
    {"Transport", S, 3}, {"ExRem1", M}, {"ExRem", M}, {"ExRemM", M}, {"CcRem", M}, {"ExRem1Ud", M},
    {"ExRemUd", M}, {"HealthRem", S, 4}, {"UnifInt", S, 1}, {"UnifTal", SI}, {"SociInt", S, 1},
    {"SociTal", SI}, {"SporInt", S, 1}, {"SporTal", SI}, {"ExC1", S, 6}, {"ExC2", S, 6},
    {"ExC3", S, 6}, {"ExC4", S, 6}, {"ExC5", S, 6}, {"ExC1P", S, 3}, {"ExC2P", S, 3},
    {"ExC3P", S, 3}, {"ExC1C", S, 2}, {"ExC2C", S, 2}, {"ExC3C", S, 2}, {"ExC1A", S, 3},
    {"ExC2A", S, 3}, {"ExC3A", S, 3}, {"ExBonus", SI}, {"ExTitle", S, 3}, {"ExTitleA", S, 3},
    {"ExTitleM", S, 3}, {"ExTitleN", S, 3}, {"DutyC1", S, 3}, {"DutyC2", S, 3}, {"GuardType", S, 1},
    {"Income", C}, {"GIcNo", S, 25}, {"FIcNo", S, 25}, {"MIcNo", S, 25}, {"Hos_Type", S, 1},
    {"Hos_Name", S, 35}, {"Hos_Addr", S, 70}, {"PrintSel", SI}, {"BCEnrlNo", SI}, {"RegNo", S, 10},
    {"ChildNo", SI}, {"Yatim", SI}, {"OKU", SI}, {"OKUCard", S, 12}, {"OKUCat", S, 2},
    {"Behaviour", S, 1}, {"BloodType", S, 3}, {"JobType", S, 2}, {"Note1", S, 100},
    {"Note2", S, 100}, {"UserName", S, 30}, {"UserPswd", S, 30},
};
constexpr TSchemaIndex iStudent[] = {{"ByName", "Name;Code"}, {"BySeqNo", "Class;SeqNo"}, {"ByUPSRNo", "UPSRNo"}};
// 27 Parent: A parent or guardian, keyed by IC number: name, relation, race, religion,
// nationality, status, occupation, income, addresses, phones, the previous IC number.
constexpr TSchemaField fParent[] = {
    {"IcNo", S, 25}, {"Name", S, 70}, {"CName", S, 12}, {"Relation", S, 1}, {"Race", S, 1},
    {"Religion", S, 1}, {"Nation", S, 15}, {"Country", S, 3}, {"NaCert", S, 25}, {"PStatus", S, 2},
    {"Tanggn", SI}, {"OldIC", S, 10}, {"RefNo", S, 10}, {"Occup", S, 8}, {"OccupLD", S, 35},
    {"Income", C}, {"Addr1", S, 35}, {"Addr2", S, 35}, {"Addr3", S, 35}, {"PosCod", S, 6},
    {"District", S, 35}, {"State", S, 2}, {"HTel", S, 16}, {"OTel", S, 16}, {"HPhone", S, 16},
    {"EpName", S, 50}, {"EpAddr1", S, 35}, {"EpAddr2", S, 35}, {"EpAddr3", S, 35},
    {"EpPosCod", S, 6}, {"EpDistrict", S, 35}, {"EpState", S, 2}, {"IncTaxNo", S, 15},
};
constexpr TSchemaIndex iParent[] = {{"ByName", "Name;IcNo"}};
// 28 StuNew: A new student of the coming intake, with the student fields the intake needs.
constexpr TSchemaField fStuNew[] = {
    {"Code", S, 10}, {"Name", S, 70}, {"CName", S, 12}, {"SeqNo", I}, {"Class", S, 2},
    {"Sex", S, 1}, {"Race", S, 1}, {"Religion", S, 1}, {"Nation", S, 15}, {"Country", S, 3},
    {"BDate", D}, {"BArea", S, 30}, {"BCert", S, 25}, {"IcNo", S, 25}, {"RegDate", D},
    {"RegStd", S, 6}, {"HAddr1", S, 35}, {"HAddr2", S, 35}, {"HAddr3", S, 35}, {"PosCod", S, 6},
    {"District", S, 35}, {"State", S, 2}, {"HTel", S, 16}, {"Remark", M}, {"SGroup", S, 1},
    {"Distance", S, 1}, {"DistceKM", F}, {"HealthRem", S, 4}, {"GuardType", S, 1}, {"Income", C},
    {"GIcNo", S, 25}, {"FIcNo", S, 25}, {"MIcNo", S, 25}, {"Relative", SI}, {"ChildNo", SI},
    {"Yatim", SI}, {"OKU", SI}, {"OKUCard", S, 12}, {"OKUCat", S, 2}, {"BloodType", S, 3},
};
constexpr TSchemaIndex iStuNew[] = {{"ByName", "Name;Code"}, {"BySeqNo", "Class;SeqNo"}};
// 29 Teacher: A teacher: code, name, IC and personal data, address, registration and quit date
// (QDate empty = serving), position, jobs, session, biometric clock enrolment number.
constexpr TSchemaField fTeacher[] = {
    {"Code", S, 10}, {"Name", S, 70}, {"CName", S, 12}, {"IcNo", S, 25}, {"Sex", S, 1},
    {"Race", S, 1}, {"Religion", S, 1}, {"Nation", S, 15}, {"BDate", D}, {"Addr1", S, 35},
    {"Addr2", S, 35}, {"Addr3", S, 35}, {"PosCod", S, 6}, {"District", S, 35}, {"State", S, 2},
    {"Tel", S, 16}, {"RegDate", D}, {"QDate", D}, {"QRem", S, 70}, {"PosTitle", S, 8},
    {"Job", S, 50}, {"Education", S, 50}, {"Remark", M}, {"SecondID", S, 15}, {"TchType", S, 1},
    {"GID", S, 15}, {"Session", S, 8}, {"BCEnrlNo", I}, {"TscJob1", S, 3}, {"TscJob2", S, 3},
    {"TscJob3", S, 3}, {"TscJob4", S, 3}, {"TscJob5", S, 3}, {"TscJob6", S, 3}, {"TccJob1", S, 3},
    {"TccJob2", S, 3}, {"TccJob3", S, 3}, {"TccJob4", S, 3}, {"TccJob5", S, 3}, {"TccJob6", S, 3},
    {"HemJob1", S, 3}, {"HemJob2", S, 3}, {"HemJob3", S, 3}, {"HemJob4", S, 3}, {"HemJob5", S, 3},
    {"HemJob6", S, 3},
};
constexpr TSchemaIndex iTeacher[] = {{"ByName", "Name;Code"}};
// 30 NewClass: A class of the coming year in the next-year class process.
constexpr TSchemaField fNewClass[] = {
    {"Code", S, 2}, {"TotStu", SI}, {"Status", S, 1}, {"ClassStd", S, 1}, {"ClassPos", SI},
};
constexpr TSchemaIndex iNewClass[] = {{"ByPos", "ClassStd;ClassPos"}};
// 31 Class: A class: code, description, form teacher, monitors, remark, total students, session,
// status, standard (ClassStd) and position, closed flag, health and reading teachers.
constexpr TSchemaField fClass[] = {
    {"Code", S, 2}, {"CDesc", S, 50}, {"FormTch", S, 10}, {"Monitor", S, 10}, {"Monitor2", S, 10},
    {"Remark", M}, {"TotStu", SI}, {"Session", S, 1}, {"Status", S, 1}, {"ClassStd", S, 1},
    {"ClassPos", SI}, {"Closed", SI}, {"HealTch", S, 10}, {"NlamTch", S, 10},
};
constexpr TSchemaIndex iClass[] = {{"ByPos", "ClassStd;ClassPos"}};
// 32 ClassD: A subject taught in a class, with its subject teacher and weight.
constexpr TSchemaField fClassD[] = {
    {"Code", S, 2}, {"Subject", S, 6}, {"SubjTch", S, 10}, {"Percent", SI},
};
// 33 ClassOrd: The class ordering alphabet: order number to letter.
constexpr TSchemaField fClassOrd[] = {
    {"OrdNum", SI}, {"Alphabet", S, 1},
};
// 34 Nation: Code table of nationalities, with the code of the ministry system.
constexpr TSchemaField fNation[] = {
    {"Nation", S, 15}, {"SMM", S, 1},
};
// 35 GradeTbl: A grade band of a standard: the grade with its mark range.
constexpr TSchemaField fGradeTbl[] = {
    {"Standard", S, 1}, {"Grade", S, 1}, {"MarkFrom", F}, {"MarkTo", F},
};
// 36 TPGradeTbl: A performance-level band of a standard: the level with its mark range.
constexpr TSchemaField fTPGradeTbl[] = {
    {"Standard", S, 1}, {"Grade", S, 1}, {"MarkFrom", F}, {"MarkTo", F},
};
// 37 TestFile: A test of a standard (numbers 1 to 6): description, weight percent, closed flag.
constexpr TSchemaField fTestFile[] = {
    {"Standard", S, 1}, {"TestNo", SI}, {"TDesc", S, 20}, {"Percent", SI}, {"Closed", SI},
};
// 38 ResultDef: The result settings of a standard: the tests counted (a bit mask), averaging,
// ranking, pass level and grade, co-curriculum and attendance options.
constexpr TSchemaField fResultDef[] = {
    {"Standard", S, 1}, {"DefTest", I}, {"AllTest", SI}, {"AllTestS", SI}, {"AllTestP", SI},
    {"SubjTYAvr", SI}, {"TopSubj", SI}, {"PrioSubj", SI}, {"SubjHLM", SI}, {"PassLev", SI},
    {"PassGrd", S, 6}, {"PassLevTP", SI}, {"MainOrder", SI}, {"ByGender", SI}, {"CcM110", SI},
    {"MaxDays_U", SI}, {"MaxDays_C", SI}, {"MaxDays_S", SI},
};
// 39 Holiday: A holiday of a standard: date and description.
constexpr TSchemaField fHoliday[] = {
    {"Standard", S, 1}, {"HDate", D}, {"DateDesc", S, 50},
};
// 40 Subject: A subject: code, description, Chinese description, system flag, order, UPSR flag.
constexpr TSchemaField fSubject[] = {
    {"Code", S, 6}, {"Description", S, 35}, {"CDesc", S, 10}, {"SysDef", SI}, {"OrdSeq", SI},
    {"UPSRSub", SI},
};
// 41 StdSubj: A subject of a standard: type, calculation and analysis flags, priority order, the
// tests it takes part in (TestNo1 to TestNo6), and the highest, lowest and average marks and
// student counts per test, semester and year.
constexpr TSchemaField fStdSubj[] = {
    {"Standard", S, 1}, {"Subject", S, 6}, {"SubType", S, 1}, {"Calc", SI}, {"TopSubj", SI},
    {"UPSRSub", SI}, {"NoAnlys", SI}, {"PrioOrd", SI}, {"TestNo1", SI}, {"TestNo2", SI},
    {"TestNo3", SI}, {"TestNo4", SI}, {"TestNo5", SI}, {"TestNo6", SI}, {"Test1HM", F},
    {"Test2HM", F}, {"Test3HM", F}, {"Test4HM", F}, {"Test5HM", F}, {"Test6HM", F}, {"Test1LM", F},
    {"Test2LM", F}, {"Test3LM", F}, {"Test4LM", F}, {"Test5LM", F}, {"Test6LM", F}, {"Test1AM", F},
    {"Test2AM", F}, {"Test3AM", F}, {"Test4AM", F}, {"Test5AM", F}, {"Test6AM", F}, {"Test1TS", SI},
    {"Test2TS", SI}, {"Test3TS", SI}, {"Test4TS", SI}, {"Test5TS", SI}, {"Test6TS", SI},
    {"Smes1HM", F}, {"Smes2HM", F}, {"YearyHM", F}, {"Smes1LM", F}, {"Smes2LM", F}, {"YearyLM", F},
    {"Smes1AM", F}, {"Smes2AM", F}, {"YearyAM", F}, {"Smes1TS", SI}, {"Smes2TS", SI},
    {"YearyTS", SI},
};
// 42 TchPos: Code table of teacher positions.
constexpr TSchemaField fTchPos[] = {
    {"Code", S, 8}, {"Description", S, 35}, {"OrdNum", SI},
};
// 43 TchSess: A teacher session (shift): the time in and time out for each weekday.
constexpr TSchemaField fTchSess[] = {
    {"Code", S, 8}, {"Description", S, 35}, {"Passwd", SI}, {"TimeI_Mon", T}, {"TimeO_Mon", T},
    {"TimeI_Tue", T}, {"TimeO_Tue", T}, {"TimeI_Wed", T}, {"TimeO_Wed", T}, {"TimeI_Thu", T},
    {"TimeO_Thu", T}, {"TimeI_Fri", T}, {"TimeO_Fri", T}, {"TimeI_Sat", T}, {"TimeO_Sat", T},
    {"TimeI_Sun", T}, {"TimeO_Sun", T},
};
// 44 OKUCat: Code table of disability categories.
constexpr TSchemaField fOKUCat[] = {
    {"Code", S, 2}, {"Description", S, 35},
};
// 45 GuardSta: Code table of guardian status, with the ministry code.
constexpr TSchemaField fGuardSta[] = {
    {"Code", S, 1}, {"Description", S, 35}, {"SMM", S, 2},
};
// 46 Relation: Code table of relations of a parent or guardian, with the ministry code.
constexpr TSchemaField fRelation[] = {
    {"Code", S, 1}, {"Description", S, 35}, {"SMM", S, 2},
};
// 47 PStatus: Code table of parent status.
constexpr TSchemaField fPStatus[] = {
    {"Code", S, 2}, {"Description", S, 35},
};
// 48 HosType: Code table of housing types, with the ministry code.
constexpr TSchemaField fHosType[] = {
    {"Code", S, 1}, {"Description", S, 35}, {"SMM", S, 2},
};
// 49 Sickness: Code table of illnesses.
constexpr TSchemaField fSickness[] = {
    {"Code", S, 4}, {"Description", S, 50},
};
// 50 Transport: Code table of transport to school.
constexpr TSchemaField fTransport[] = {
    {"Code", S, 3}, {"Description", S, 35},
};
// 51 BloodType: Code table of blood types.
constexpr TSchemaField fBloodType[] = {
    {"Code", S, 3}, {"Description", S, 20},
};
// 52 JobType: Code table of job types.
constexpr TSchemaField fJobType[] = {
    {"Code", S, 2}, {"Description", S, 35},
};
// 53 Country: Code table of countries.
constexpr TSchemaField fCountry[] = {
    {"Code", S, 3}, {"Description", S, 35},
};
// 54 SuppTbl: Code table of student aid types.
constexpr TSchemaField fSuppTbl[] = {
    {"Code", S, 8}, {"Description", S, 35},
};
// 55 SuppTrx: An aid a student receives, with flags per year.
constexpr TSchemaField fSuppTrx[] = {
    {"StuID", S, 10}, {"SuppID", S, 8}, {"SRP", SI}, {"SR1", SI}, {"SR2", SI}, {"SR3", SI},
    {"SR4", SI}, {"SR5", SI}, {"SR6", SI},
};
// 56 DepdTrx: A dependant of a student's family: IC, name, age, standard, relation, school,
// amount.
constexpr TSchemaField fDepdTrx[] = {
    {"StuID", S, 10}, {"DepdIC", S, 25}, {"DepdName", S, 70}, {"DepdAge", SI}, {"DepdStd", S, 4},
    {"DepdRel", S, 2}, {"SchName", S, 35}, {"Amount", C},
};
// 57 ExClass: A co-curricular group (club, society, uniformed unit, sport): type and teacher in
// charge.
constexpr TSchemaField fExClass[] = {
    {"Code", S, 6}, {"Description", S, 35}, {"CDesc", S, 30}, {"ExType", S, 1}, {"TchID", S, 10},
};
// 58 ExClassP: Code table of co-curricular positions, with marks.
constexpr TSchemaField fExClassP[] = {
    {"Code", S, 3}, {"Description", S, 25}, {"CDesc", S, 20}, {"Mark", SI},
};
// 59 ExStage: Code table of achievement levels, with marks.
constexpr TSchemaField fExStage[] = {
    {"Code", S, 2}, {"Description", S, 35}, {"Mark", SI},
};
// 60 ExAchiv: Code table of co-curricular achievements, with mark and level.
constexpr TSchemaField fExAchiv[] = {
    {"Code", S, 3}, {"Description", S, 35}, {"Mark", SI}, {"StgCode", S, 2},
};
// 61 ExKmm: Code table of co-curricular commitment items, with marks.
constexpr TSchemaField fExKmm[] = {
    {"Code", S, 6}, {"Description", S, 35}, {"Mark", SI},
};
// 62 ExKdm: Code table of co-curricular contribution items, with marks.
constexpr TSchemaField fExKdm[] = {
    {"Code", S, 3}, {"Description", S, 35}, {"Mark", SI},
};
// 63 ExTitle: Code table of co-curricular titles and awards, with type and mark.
constexpr TSchemaField fExTitle[] = {
    {"Code", S, 3}, {"Type", S, 2}, {"Description", S, 35}, {"CDesc", S, 30}, {"Mark", SI},
};
// 64 ExAbs: A meeting day of a co-curricular group.
constexpr TSchemaField fExAbs[] = {
    {"Class", S, 6}, {"AbsDate", D},
};
// 65 ExAbsD: A student's absence from a co-curricular group meeting.
constexpr TSchemaField fExAbsD[] = {
    {"Class", S, 6}, {"AbsDate", D}, {"ItemNo", SI}, {"StuID", S, 10}, {"AbsType", S, 1},
};
constexpr TSchemaIndex iExAbsD[] = {{"ByStuID", "AbsDate;StuID"}};
// 66 ExStuC: A student's membership in a co-curricular group, by its fields: grade, talent flag,
// position, participation, achievement. No module of the system reads or writes it.
constexpr TSchemaField fExStuC[] = {
    {"StuID", S, 10}, {"ExCode", S, 6}, {"GrdeInt", S, 1}, {"Talentd", SI}, {"ExPos", S, 3},
    {"ExPar", S, 2}, {"ExAch", S, 3},
};
// 67 ExConTest: Code table of contests, with order and type.
constexpr TSchemaField fExConTest[] = {
    {"Code", S, 5}, {"Description", S, 100}, {"CDesc", S, 50}, {"Ord", SI}, {"CCType", S, 2},
};
// 68 ExAcara: Code table of events, with contest code and order.
constexpr TSchemaField fExAcara[] = {
    {"Code", S, 5}, {"Description", S, 100}, {"CDesc", S, 50}, {"CTCode", S, 5}, {"Ord", SI},
};
// 69 GrdTblCc: A co-curriculum grade band of a standard.
constexpr TSchemaField fGrdTblCc[] = {
    {"Standard", S, 1}, {"Grade", S, 1}, {"MarkFrom", F}, {"MarkTo", F},
};
// 70 State: Code table of states.
constexpr TSchemaField fState[] = {
    {"Code", S, 2}, {"Description", S, 35},
};
// 71 SecdrSch: Code table of secondary schools.
constexpr TSchemaField fSecdrSch[] = {
    {"Code", S, 8}, {"Description", S, 35},
};
// 72 Occup: Code table of occupations.
constexpr TSchemaField fOccup[] = {
    {"Code", S, 8}, {"Description", S, 35},
};
// 73 Race: Code table of races, with the ministry code.
constexpr TSchemaField fRace[] = {
    {"Code", S, 1}, {"Description", S, 35}, {"SMM", S, 4},
};
// 74 Religion: Code table of religions, with the ministry code.
constexpr TSchemaField fReligion[] = {
    {"Code", S, 1}, {"Description", S, 35}, {"SMM", S, 2},
};
// 75 SportGrp: Code table of sport houses.
constexpr TSchemaField fSportGrp[] = {
    {"Code", S, 1}, {"Description", S, 15},
};
// 76 Comen: A report-card comment text, in Malay and Chinese.
constexpr TSchemaField fComen[] = {
    {"Code", S, 6}, {"MDesc", M}, {"CDesc", M},
};
// 77 Duty: Code table of student duties.
constexpr TSchemaField fDuty[] = {
    {"Code", S, 3}, {"Description", S, 35}, {"CDesc", S, 30},
};
// 78 Fees: Code table of fee types.
constexpr TSchemaField fFees[] = {
    {"Code", S, 6}, {"Description", S, 35}, {"CDesc", S, 30},
};
// 79 TscJob: Code table of teacher school jobs.
constexpr TSchemaField fTscJob[] = {
    {"Code", S, 3}, {"Description", S, 70}, {"CDesc", S, 30},
};
// 80 TccJob: Code table of teacher co-curricular jobs.
constexpr TSchemaField fTccJob[] = {
    {"Code", S, 3}, {"Description", S, 70}, {"CDesc", S, 30},
};
// 81 HemJob: Code table of teacher student-affairs jobs.
constexpr TSchemaField fHemJob[] = {
    {"Code", S, 3}, {"Description", S, 70}, {"CDesc", S, 30},
};
// 82 TchAbr: Code table of teacher absence reasons, with type.
constexpr TSchemaField fTchAbr[] = {
    {"Code", S, 2}, {"Description", S, 35}, {"RsType", S, 2},
};
// 83 MarkSh: A mark sheet: class, subject, year, test number.
constexpr TSchemaField fMarkSh[] = {
    {"Class", S, 2}, {"Subject", S, 6}, {"TestYear", SI}, {"TestNo", SI},
};
// 84 MarkShD: A student's mark and grade on a mark sheet.
constexpr TSchemaField fMarkShD[] = {
    {"Class", S, 2}, {"Subject", S, 6}, {"TestYear", SI}, {"TestNo", SI}, {"ItemNo", SI},
    {"StuID", S, 10}, {"Mark", F}, {"Grade", S, 1},
};
constexpr TSchemaIndex iMarkShD[] = {{"ByStuID", "Subject;TestYear;TestNo;StuID"}};
// 85 MarkShDLog: A log of mark-sheet exports per teacher, by its fields. No module of the system
// reads or writes it.
constexpr TSchemaField fMarkShDLog[] = {
    {"ID", I}, {"TchID", S, 10}, {"Class", S, 2}, {"Subject", S, 6}, {"TestYear", SI},
    {"TestNo", SI}, {"LogDate", DT}, {"Export_By", S, 10}, {"Export_Date", DT},
};
constexpr TSchemaIndex iMarkShDLog[] = {{"TchID", "TchID;LogDate"}};
// 86 ImportLog: A log of mark imports from the remote results database: class, subject, year,
// test, who and when.
constexpr TSchemaField fImportLog[] = {
    {"Class", S, 2}, {"Subject", S, 6}, {"TestYear", SI}, {"TestNo", SI}, {"Log_Date", DT},
    {"Import_By", S, 10},
};
constexpr TSchemaIndex iImportLog[] = {{"Import_By", "Import_By;Log_Date"}};
// 87 Absent: A class attendance register day.
constexpr TSchemaField fAbsent[] = {
    {"Class", S, 2}, {"AbsDate", D},
};
// 88 AbsentD: A student's absence on a class register day, with its type; ByClock is 1 on a line
// the clock loading wrote (which a later loading may correct), empty on the clerk's.
constexpr TSchemaField fAbsentD[] = {
    {"Class", S, 2}, {"AbsDate", D}, {"ItemNo", SI}, {"StuID", S, 10}, {"AbsType", S, 1}, {"ByClock", SI},
};
constexpr TSchemaIndex iAbsentD[] = {{"ByStuID", "AbsDate;StuID"}};
// 89 StuCome: A report-card comment sheet: class, year, semester.
constexpr TSchemaField fStuCome[] = {
    {"Class", S, 2}, {"SmesYear", SI}, {"SmesNo", SI},
};
// 90 StuComeD: A student's report-card comments for a semester.
constexpr TSchemaField fStuComeD[] = {
    {"Class", S, 2}, {"SmesYear", SI}, {"SmesNo", SI}, {"ItemNo", SI}, {"StuID", S, 10},
    {"Comen1", S, 6}, {"Comen2", S, 6}, {"Comen3", S, 6}, {"Comen4", S, 200},
};
constexpr TSchemaIndex iStuComeD[] = {{"ByStuID", "SmesYear;SmesNo;StuID"}};
// 91 StuGrow: A growth sheet (height and weight): class, year, semester.
constexpr TSchemaField fStuGrow[] = {
    {"Class", S, 2}, {"SmesYear", SI}, {"SmesNo", SI},
};
// 92 StuGrowD: A student's height and weight for a semester.
constexpr TSchemaField fStuGrowD[] = {
    {"Class", S, 2}, {"SmesYear", SI}, {"SmesNo", SI}, {"ItemNo", SI}, {"StuID", S, 10},
    {"Height", F}, {"Weight", F},
};
constexpr TSchemaIndex iStuGrowD[] = {{"ByStuID", "SmesYear;SmesNo;StuID"}};
// 93 StuFee: A class fee sheet: class, fee type, year, receipt number, amount.
constexpr TSchemaField fStuFee[] = {
    {"Class", S, 2}, {"Fees", S, 6}, {"TestYear", SI}, {"RecNo", S, 10}, {"Amount", C},
};
// 94 StuFeeD: A student's fee payment on a class fee sheet.
constexpr TSchemaField fStuFeeD[] = {
    {"Class", S, 2}, {"Fees", S, 6}, {"TestYear", SI}, {"ItemNo", SI}, {"StuID", S, 10},
    {"RecNo", S, 10}, {"Amount", C},
};
constexpr TSchemaIndex iStuFeeD[] = {{"ByStuID", "Fees;TestYear;StuID"}};
// 95 StuRank1: A student's ranking result for semester 1: total mark, priority-subject marks,
// class and standard position.
constexpr TSchemaField fStuRank1[] = {
    {"StuID", S, 10}, {"Standard", S, 1}, {"Class", S, 2}, {"SeqNo", SI}, {"Group1", S, 1},
    {"Mark", F}, {"PrioSubj1", F}, {"PrioSubj2", F}, {"PrioSubj3", F}, {"PrioSubj4", F},
    {"PrioSubj5", F}, {"ClsRank", SI}, {"StdRank", SI},
};
constexpr TSchemaIndex iStuRank1[] = {{"BySeqNo", "Class;SeqNo"}};
// 96 StuRank2: The same for semester 2.
constexpr TSchemaField fStuRank2[] = {
    {"StuID", S, 10}, {"Standard", S, 1}, {"Class", S, 2}, {"SeqNo", SI}, {"Group2", S, 1},
    {"Mark", F}, {"PrioSubj1", F}, {"PrioSubj2", F}, {"PrioSubj3", F}, {"PrioSubj4", F},
    {"PrioSubj5", F}, {"ClsRank", SI}, {"StdRank", SI},
};
constexpr TSchemaIndex iStuRank2[] = {{"BySeqNo", "Class;SeqNo"}};
// 97 StuRank3: The same for the year.
constexpr TSchemaField fStuRank3[] = {
    {"StuID", S, 10}, {"Standard", S, 1}, {"Class", S, 2}, {"SeqNo", SI}, {"Group3", S, 1},
    {"Mark", F}, {"PrioSubj1", F}, {"PrioSubj2", F}, {"PrioSubj3", F}, {"PrioSubj4", F},
    {"PrioSubj5", F}, {"ClsRank", SI}, {"StdRank", SI},
};
constexpr TSchemaIndex iStuRank3[] = {{"BySeqNo", "Class;SeqNo"}};
// 98 StuTsRnk1: A student's ranking result for test 1.
constexpr TSchemaField fStuTsRnk1[] = {
    {"StuID", S, 10}, {"Standard", S, 1}, {"Class", S, 2}, {"SeqNo", SI}, {"Group1", S, 1},
    {"Mark", F}, {"PrioSubj1", F}, {"PrioSubj2", F}, {"PrioSubj3", F}, {"PrioSubj4", F},
    {"PrioSubj5", F}, {"ClsRank", SI}, {"StdRank", SI},
};
constexpr TSchemaIndex iStuTsRnk1[] = {{"BySeqNo", "Class;SeqNo"}};
// 99 StuTsRnk2: The same for test 2.
constexpr TSchemaField fStuTsRnk2[] = {
    {"StuID", S, 10}, {"Standard", S, 1}, {"Class", S, 2}, {"SeqNo", SI}, {"Group2", S, 1},
    {"Mark", F}, {"PrioSubj1", F}, {"PrioSubj2", F}, {"PrioSubj3", F}, {"PrioSubj4", F},
    {"PrioSubj5", F}, {"ClsRank", SI}, {"StdRank", SI},
};
constexpr TSchemaIndex iStuTsRnk2[] = {{"BySeqNo", "Class;SeqNo"}};
// 100 StuTsRnk3: The same for test 3.
constexpr TSchemaField fStuTsRnk3[] = {
    {"StuID", S, 10}, {"Standard", S, 1}, {"Class", S, 2}, {"SeqNo", SI}, {"Group3", S, 1},
    {"Mark", F}, {"PrioSubj1", F}, {"PrioSubj2", F}, {"PrioSubj3", F}, {"PrioSubj4", F},
    {"PrioSubj5", F}, {"ClsRank", SI}, {"StdRank", SI},
};
constexpr TSchemaIndex iStuTsRnk3[] = {{"BySeqNo", "Class;SeqNo"}};
// 101 StuTsRnk4: The same for test 4.
constexpr TSchemaField fStuTsRnk4[] = {
    {"StuID", S, 10}, {"Standard", S, 1}, {"Class", S, 2}, {"SeqNo", SI}, {"Group4", S, 1},
    {"Mark", F}, {"PrioSubj1", F}, {"PrioSubj2", F}, {"PrioSubj3", F}, {"PrioSubj4", F},
    {"PrioSubj5", F}, {"ClsRank", SI}, {"StdRank", SI},
};
constexpr TSchemaIndex iStuTsRnk4[] = {{"BySeqNo", "Class;SeqNo"}};
// 102 StuTsRnk5: The same for test 5.
constexpr TSchemaField fStuTsRnk5[] = {
    {"StuID", S, 10}, {"Standard", S, 1}, {"Class", S, 2}, {"SeqNo", SI}, {"Group5", S, 1},
    {"Mark", F}, {"PrioSubj1", F}, {"PrioSubj2", F}, {"PrioSubj3", F}, {"PrioSubj4", F},
    {"PrioSubj5", F}, {"ClsRank", SI}, {"StdRank", SI},
};
constexpr TSchemaIndex iStuTsRnk5[] = {{"BySeqNo", "Class;SeqNo"}};
// 103 StuTsRnk6: The same for test 6.
constexpr TSchemaField fStuTsRnk6[] = {
    {"StuID", S, 10}, {"Standard", S, 1}, {"Class", S, 2}, {"SeqNo", SI}, {"Group6", S, 1},
    {"Mark", F}, {"PrioSubj1", F}, {"PrioSubj2", F}, {"PrioSubj3", F}, {"PrioSubj4", F},
    {"PrioSubj5", F}, {"ClsRank", SI}, {"StdRank", SI},
};
constexpr TSchemaIndex iStuTsRnk6[] = {{"BySeqNo", "Class;SeqNo"}};
// 104 OmitRnk: A student left out of ranking in a year: flags per semester and per test.
constexpr TSchemaField fOmitRnk[] = {
    {"StuID", S, 10}, {"SmesYear", SI}, {"SmesNo1", SI}, {"SmesNo2", SI}, {"SmesNo3", SI},
    {"TestNo1", SI}, {"TestNo2", SI}, {"TestNo3", SI}, {"TestNo4", SI}, {"TestNo5", SI},
    {"TestNo6", SI},
};
// 105 TchLog: A teacher time-clock entry: date-time, teacher, type, remark.
constexpr TSchemaField fTchLog[] = {
    {"LogDate", DT}, {"TchID", S, 10}, {"LogType", S, 1}, {"Remark", S, 70},
};
constexpr TSchemaIndex iTchLog[] = {{"ByTchID", "TchID;LogDate"}};
// 106 TchLogH: A remark for a day of the teacher time clock.
constexpr TSchemaField fTchLogH[] = {
    {"LogDate", DT}, {"LogRem", M},
};
// 107 TchAbs: A teacher absence: dates, type, reason, remark.
constexpr TSchemaField fTchAbs[] = {
    {"AbDate", D}, {"TchID", S, 10}, {"ToDate", D}, {"AType", S, 1}, {"Reason", S, 2},
    {"Remark", M},
};
// 108 Annouce: A teacher's note for a day and session.
constexpr TSchemaField fAnnouce[] = {
    {"AnDate", D}, {"TchID", S, 10}, {"Session", S, 8}, {"Remark", M}, {"RemOut", M},
};
// 109 StuHisM: A student's yearly history: class, seat, form teacher, marks and positions.
constexpr TSchemaField fStuHisM[] = {
    {"StuID", S, 10}, {"SmesYear", SI}, {"Class", S, 2}, {"SeqNo", I}, {"FormTch", S, 10},
    {"Mark1", F}, {"Mark2", F}, {"Mark3", F}, {"Mark4", F}, {"Mark5", F}, {"Mark6", F},
    {"MarkS1", F}, {"MarkS2", F}, {"MarkS3", F}, {"CRankT1", SI}, {"SRankT1", SI}, {"CRankT2", SI},
    {"SRankT2", SI}, {"CRankT3", SI}, {"SRankT3", SI}, {"CRankT4", SI}, {"SRankT4", SI},
    {"CRankT5", SI}, {"SRankT5", SI}, {"CRankT6", SI}, {"SRankT6", SI}, {"CRankS1", SI},
    {"SRankS1", SI}, {"CRankS2", SI}, {"SRankS2", SI}, {"CRankS3", SI}, {"SRankS3", SI},
};
// 110 Marksheet: A student's stored results of a subject for a year: test marks and grades,
// semester and year marks and grades.
constexpr TSchemaField fMarksheet[] = {
    {"StuID", S, 10}, {"Subject", S, 6}, {"SmesYear", SI}, {"T1M", S, 10}, {"T2M", S, 10},
    {"T3M", S, 10}, {"T4M", S, 10}, {"T5M", S, 10}, {"T6M", S, 10}, {"S1M", S, 10}, {"S2M", S, 10},
    {"S3M", S, 10}, {"T1G", S, 1}, {"T2G", S, 1}, {"T3G", S, 1}, {"T4G", S, 1}, {"T5G", S, 1},
    {"T6G", S, 1}, {"S1G", S, 1}, {"S2G", S, 1}, {"S3G", S, 1},
};
// 111 Course: Code table of courses, with fees and period.
constexpr TSchemaField fCourse[] = {
    {"Code", S, 8}, {"Description", S, 60}, {"CDesc", S, 40}, {"Fees", C}, {"FeeAmt", C},
    {"Period", S, 1},
};
// 112 StuCou: A student's course, with its fee. Only the student ID change touches it.
constexpr TSchemaField fStuCou[] = {
    {"StuID", S, 10}, {"Course", S, 8}, {"Fees", C},
};
// 113 StuRec: A course payment batch of a class, by its fields. No module of the system reads or
// writes it.
constexpr TSchemaField fStuRec[] = {
    {"Class", S, 2}, {"Course", S, 8}, {"Batch_No", S, 10}, {"Doc_Date", D}, {"RecNo", S, 10},
    {"Amount", C}, {"UserID", S, 10},
};
// 114 StuRecD: A student's payment in a course payment batch, by its fields. Only the student ID
// change touches it.
constexpr TSchemaField fStuRecD[] = {
    {"Class", S, 2}, {"Course", S, 8}, {"Batch_No", S, 10}, {"ItemNo", SI}, {"StuID", S, 10},
    {"Rec_Date", D}, {"RecNo", S, 10}, {"ChqNo", S, 15}, {"RefNo", S, 10}, {"AllAmt", C},
    {"Amount", C},
};
constexpr TSchemaIndex iStuRecD[] = {{"ByStuID", "Course;Batch_No;StuID"}};
// 115 MarkLog: A logged mark-entry range.
constexpr TSchemaField fMarkLog[] = {
    {"Description", S, 70}, {"sStuID", S, 10}, {"eStuID", S, 10},
};
// 116 SegakGrd: A fitness (SEGAK) grade band of a test type and standard, with separate score
// ranges for boys and girls.
constexpr TSchemaField fSegakGrd[] = {
    {"SG_Typ", S, 3}, {"Standard", S, 1}, {"Grade", S, 1}, {"MFrom", SI}, {"MTo", SI},
    {"FFrom", SI}, {"FTo", SI},
};
// 117 StuSegk: A fitness (SEGAK) sheet: class, year, semester.
constexpr TSchemaField fStuSegk[] = {
    {"Class", S, 2}, {"SmesYear", SI}, {"SmesNo", SI},
};
// 118 StuSegkD: A student's fitness test scores for a semester.
constexpr TSchemaField fStuSegkD[] = {
    {"Class", S, 2}, {"SmesYear", SI}, {"SmesNo", SI}, {"ItemNo", SI}, {"StuID", S, 10},
    {"NTB", SI}, {"TKT", SI}, {"RTS", SI}, {"JKM", SI},
};
constexpr TSchemaIndex iStuSegkD[] = {{"ByStuID", "SmesYear;SmesNo;StuID"}};
// 119 StuSegkH: A student's fitness history per semester.
constexpr TSchemaField fStuSegkH[] = {
    {"StuID", S, 10}, {"SmesYear", SI}, {"SmesNo", SI}, {"Class", S, 2}, {"NTB", SI}, {"TKT", SI},
    {"RTS", SI}, {"JKM", SI},
};
// 120 ReadNm: A student's reading record for a week.
constexpr TSchemaField fReadNm[] = {
    {"Class", S, 2}, {"YyMmW", S, 5}, {"ItemNo", SI}, {"StuID", S, 10}, {"R1_10", SI},
    {"R1_20", SI}, {"R1_30", SI}, {"R1_40", SI}, {"R1_50", SI}, {"G1", SI}, {"G2", SI}, {"G3", SI},
    {"G4", SI}, {"G5", SI}, {"Activity", SI},
};
constexpr TSchemaIndex iReadNm[] = {{"ByStuID", "YyMmW;StuID"}};
// 121 ReadNmH: A student's yearly reading total.
constexpr TSchemaField fReadNmH[] = {
    {"StuID", S, 10}, {"RdYear", SI}, {"Class", S, 2}, {"TotalRG", SI},
};
// 122 ReadBk: A student's books read in a week, by language and kind.
constexpr TSchemaField fReadBk[] = {
    {"Class", S, 2}, {"YyMmW", S, 5}, {"ItemNo", SI}, {"StuID", S, 10}, {"Chi_Bk", SI},
    {"Mal_Bk", SI}, {"Ing_Bk", SI}, {"Oth_Bk", SI}, {"Chi_nBk", SI}, {"Mal_nBk", SI},
    {"Ing_nBk", SI}, {"Oth_nBk", SI}, {"NonBook", SI}, {"Digital", SI}, {"PageCnt", I},
    {"TotFict", SI}, {"TotNFict", SI}, {"TotAct", SI},
};
constexpr TSchemaIndex iReadBk[] = {{"ByStuID", "YyMmW;StuID"}};
// 123 Activity: Code table of reading activities, with marks.
constexpr TSchemaField fActivity[] = {
    {"Code", S, 8}, {"Description", S, 60}, {"CDesc", S, 40}, {"Marks", SI},
};
// 124 Mentor: A student assigned to a mentor teacher.
constexpr TSchemaField fMentor[] = {
    {"TchID", S, 10}, {"ItemNo", SI}, {"Class", S, 2}, {"StuID", S, 10},
};
constexpr TSchemaIndex iMentor[] = {{"ByStuID", "StuID"}};
// 125 ReadRk: A reading activity recorded by a teacher for a student on a date.
constexpr TSchemaField fReadRk[] = {
    {"TchID", S, 10}, {"Doc_Date", D}, {"Activity", S, 8}, {"ItemNo", SI}, {"Class", S, 2},
    {"StuID", S, 10}, {"Listener", SI}, {"NumSess", SI},
};
// 126 ReadBkH: A student's yearly reading totals.
constexpr TSchemaField fReadBkH[] = {
    {"StuID", S, 10}, {"RdYear", SI}, {"Class", S, 2}, {"Chi_Bk", SI}, {"Mal_Bk", SI},
    {"Ing_Bk", SI}, {"Oth_Bk", SI}, {"Chi_nBk", SI}, {"Mal_nBk", SI}, {"Ing_nBk", SI},
    {"Oth_nBk", SI}, {"Marks", SI},
};
// 127 NilamDef: The reading-programme settings of a standard.
constexpr TSchemaField fNilamDef[] = {
    {"Standard", S, 1}, {"BlwSatfy", SI}, {"QlfyMem", SI}, {"PageTot", SI}, {"ImpLib", SI},
    {"CntPage", SI},
};
// 128 NilamRew: A reading reward level of a standard: ranges of books and of marks.
constexpr TSchemaField fNilamRew[] = {
    {"Standard", S, 1}, {"Prize", S, 2}, {"JFrom", SI}, {"JTo", SI}, {"RFrom", SI}, {"RTo", SI},
};
// 129 Nilam2020Rew: A reading reward level of a standard in the newer scheme: range of books.
constexpr TSchemaField fNilam2020Rew[] = {
    {"Standard", S, 1}, {"Prize", S, 2}, {"JFrom", SI}, {"JTo", SI},
};
// 130 HeadCDef: The academic-target (head count) settings of a standard: the test used and target
// counts and rates per grade and UPSR subject.
constexpr TSchemaField fHeadCDef[] = {
    {"Standard", S, 1}, {"UseCurY", SI}, {"CanEdit", SI}, {"LastYear", SI}, {"TestNo", S, 2},
    {"ATI1", S, 2}, {"ATI2", S, 2}, {"ATI3", S, 2}, {"ATI4", S, 2}, {"UPSRC1S", S, 6},
    {"UPSRC1T", SI}, {"UPSRC1A", SI}, {"UPSRC1B", SI}, {"UPSRC1C", SI}, {"UPSRC1D", SI},
    {"UPSRC1E", SI}, {"UPSRC1R", SI}, {"UPSRC1AR", SI}, {"UPSRC1BR", SI}, {"UPSRC1CR", SI},
    {"UPSRC1PR", SI}, {"UPSRC1SR", SI}, {"TOVC1AR", SI}, {"TOVC1BR", SI}, {"TOVC1CR", SI},
    {"TOVC1PR", SI}, {"TotStuC1", SI}, {"UPSRC2S", S, 6}, {"UPSRC2T", SI}, {"UPSRC2A", SI},
    {"UPSRC2B", SI}, {"UPSRC2C", SI}, {"UPSRC2D", SI}, {"UPSRC2E", SI}, {"UPSRC2R", SI},
    {"UPSRC2AR", SI}, {"UPSRC2BR", SI}, {"UPSRC2CR", SI}, {"UPSRC2PR", SI}, {"UPSRC2SR", SI},
    {"TOVC2AR", SI}, {"TOVC2BR", SI}, {"TOVC2CR", SI}, {"TOVC2PR", SI}, {"TotStuC2", SI},
    {"UPSRB1S", S, 6}, {"UPSRB1T", SI}, {"UPSRB1A", SI}, {"UPSRB1B", SI}, {"UPSRB1C", SI},
    {"UPSRB1D", SI}, {"UPSRB1E", SI}, {"UPSRB1R", SI}, {"UPSRB1AR", SI}, {"UPSRB1BR", SI},
    {"UPSRB1CR", SI}, {"UPSRB1PR", SI}, {"UPSRB1SR", SI}, {"TOVB1AR", SI}, {"TOVB1BR", SI},
    {"TOVB1CR", SI}, {"TOVB1PR", SI}, {"TotStuB1", SI}, {"UPSRB2S", S, 6}, {"UPSRB2T", SI},
    {"UPSRB2A", SI}, {"UPSRB2B", SI}, {"UPSRB2C", SI}, {"UPSRB2D", SI}, {"UPSRB2E", SI},
    {"UPSRB2R", SI}, {"UPSRB2AR", SI}, {"UPSRB2BR", SI}, {"UPSRB2CR", SI}, {"UPSRB2PR", SI},
    {"UPSRB2SR", SI}, {"TOVB2AR", SI}, {"TOVB2BR", SI}, {"TOVB2CR", SI}, {"TOVB2PR", SI},
    {"TotStuB2", SI}, {"UPSRE1S", S, 6}, {"UPSRE1T", SI}, {"UPSRE1A", SI}, {"UPSRE1B", SI},
    {"UPSRE1C", SI}, {"UPSRE1D", SI}, {"UPSRE1E", SI}, {"UPSRE1R", SI}, {"UPSRE1AR", SI},
    {"UPSRE1BR", SI}, {"UPSRE1CR", SI}, {"UPSRE1PR", SI}, {"UPSRE1SR", SI}, {"TOVE1AR", SI},
    {"TOVE1BR", SI}, {"TOVE1CR", SI}, {"TOVE1PR", SI}, {"TotStuE1", SI}, {"UPSRES", S, 6},
    {"UPSRET", SI}, {"UPSREA", SI}, {"UPSREB", SI}, {"UPSREC", SI}, {"UPSRED", SI}, {"UPSREE", SI},
    {"UPSRER", SI}, {"UPSREAR", SI}, {"UPSREBR", SI}, {"UPSRECR", SI}, {"UPSREPR", SI},
    {"UPSRESR", SI}, {"TOVEAR", SI}, {"TOVEBR", SI}, {"TOVECR", SI}, {"TOVEPR", SI},
    {"TotStuE", SI}, {"UPSRMS", S, 6}, {"UPSRMT", SI}, {"UPSRMA", SI}, {"UPSRMB", SI},
    {"UPSRMC", SI}, {"UPSRMD", SI}, {"UPSRME", SI}, {"UPSRMR", SI}, {"UPSRMAR", SI},
    {"UPSRMBR", SI}, {"UPSRMCR", SI}, {"UPSRMPR", SI}, {"UPSRMSR", SI}, {"TOVMAR", SI},
    {"TOVMBR", SI}, {"TOVMCR", SI}, {"TOVMPR", SI}, {"TotStuM", SI}, {"UPSRSS", S, 6},
    {"UPSRST", SI}, {"UPSRSA", SI}, {"UPSRSB", SI}, {"UPSRSC", SI}, {"UPSRSD", SI}, {"UPSRSE", SI},
    {"UPSRSR", SI}, {"UPSRSAR", SI}, {"UPSRSBR", SI}, {"UPSRSCR", SI}, {"UPSRSPR", SI},
    {"UPSRSSR", SI}, {"TOVSAR", SI}, {"TOVSBR", SI}, {"TOVSCR", SI}, {"TOVSPR", SI},
    {"TotStuS", SI},
};
// 131 HeadCnt: A head-count sheet: class, subject, year.
constexpr TSchemaField fHeadCnt[] = {
    {"Class", S, 2}, {"Subject", S, 6}, {"TestYear", SI},
};
// 132 HeadCntD: A student's head-count figures on a sheet: starting value, target, increase.
constexpr TSchemaField fHeadCntD[] = {
    {"Class", S, 2}, {"Subject", S, 6}, {"TestYear", SI}, {"ItemNo", SI}, {"StuID", S, 10},
    {"TOV", F}, {"ETR", F}, {"Increase", SI},
};
constexpr TSchemaIndex iHeadCntD[] = {{"ByStuID", "Subject;TestYear;StuID"}};
// 133 StuHeadC: A student's head-count starting value and grade for a subject.
constexpr TSchemaField fStuHeadC[] = {
    {"StuID", S, 10}, {"Subject", S, 6}, {"Standard", S, 1}, {"Class", S, 2}, {"TOV", F},
    {"TOVGrd", S, 1},
};
// 134 Honour: A student's co-curricular honours of a year, header row.
constexpr TSchemaField fHonour[] = {
    {"StuID", S, 10}, {"HnrYear", SI}, {"Class", S, 2},
};
// 135 HonourD: One co-curricular honour of a student in a year: type, description, award, level,
// achievement, marks, report-card and certificate flags.
constexpr TSchemaField fHonourD[] = {
    {"StuID", S, 10}, {"HnrYear", SI}, {"ItemNo", SI}, {"CcType", S, 1}, {"HnrDesc", S, 70},
    {"AwdDesc", S, 70}, {"ExStage", S, 2}, {"ExAchiv", S, 3}, {"ExMarkR", SI}, {"ExRepCd", SI},
    {"ExCertf", SI},
};
// 136 Honor: An honour award transaction: type, year, date, level, achievement, contest, event,
// report-card and certificate flags.
constexpr TSchemaField fHonor[] = {
    {"TrxNo", I}, {"CcType", S, 1}, {"HnrYear", SI}, {"ExDate", DT}, {"ExStage", S, 2},
    {"ExAchiv", S, 3}, {"ExContest", S, 5}, {"ExAcara", S, 5}, {"ExRepCrd1", SI}, {"ExRepCrd2", SI},
    {"ExCert", SI},
};
// 137 HonorD: A student who received an honour award transaction.
constexpr TSchemaField fHonorD[] = {
    {"TrxNo", I}, {"ItemNo", SI}, {"StuID", S, 10}, {"Class", S, 2}, {"ExRepCrd1", SI},
    {"ExRepCrd2", SI}, {"ExCert", SI},
};
// 138 MarkCc: A co-curriculum mark sheet: group, type, year.
constexpr TSchemaField fMarkCc[] = {
    {"Class", S, 6}, {"CcType", S, 1}, {"CcYear", SI},
};
// 139 MarkCcD: A student's co-curriculum marks on a sheet.
constexpr TSchemaField fMarkCcD[] = {
    {"Class", S, 6}, {"CcType", S, 1}, {"CcYear", SI}, {"ItemNo", SI}, {"StuID", S, 10},
    {"MarkHd", F}, {"MarkLb", F}, {"MarkCp", F}, {"MarkJw", F}, {"MarkKm", F}, {"MarkKd", F},
    {"CodeKm1", S, 6}, {"CodeKm2", S, 6}, {"CodeKm3", S, 6}, {"CodeKm4", S, 6}, {"CodeKd", S, 3},
};
constexpr TSchemaIndex iMarkCcD[] = {{"ByStuID", "CcType;CcYear;StuID"}};
// 140 MarkCcH: A student's yearly co-curriculum total.
constexpr TSchemaField fMarkCcH[] = {
    {"StuID", S, 10}, {"CcYear", SI}, {"Class", S, 2}, {"Marks", F},
};
// 141 CaseCat: Code table of discipline case categories.
constexpr TSchemaField fCaseCat[] = {
    {"Code", S, 8}, {"Description", S, 60}, {"CDesc", S, 40},
};
// 142 CaseAct: Code table of discipline actions.
constexpr TSchemaField fCaseAct[] = {
    {"Code", S, 8}, {"Description", S, 60}, {"CDesc", S, 40},
};
// 143 CaseDet: Code table of discipline cases, with category and marks.
constexpr TSchemaField fCaseDet[] = {
    {"Code", S, 8}, {"Description", S, 60}, {"CDesc", S, 40}, {"Cate", S, 8}, {"Marks", SI},
};
// 144 CaseDetD: An action of a discipline case code, by its fields. No module of the system reads
// or writes it.
constexpr TSchemaField fCaseDetD[] = {
    {"Code", S, 8}, {"ItemNo", SI}, {"Action", S, 8},
};
// 145 StuCase: A student's discipline record, header row, by its fields. No module of the system
// reads or writes it.
constexpr TSchemaField fStuCase[] = {
    {"StuID", S, 10}, {"Class", S, 2},
};
// 146 StuCaseD: One discipline case of a student, by its fields. No module of the system reads or
// writes it.
constexpr TSchemaField fStuCaseD[] = {
    {"StuID", S, 10}, {"ItemNo", SI}, {"CaseDate", DT}, {"Cate", S, 8}, {"CaseE", S, 8},
    {"CaseAc1", S, 8}, {"CaseAc2", S, 8}, {"CaseAc3", S, 8}, {"TchID", S, 10}, {"Remark", M},
};
// 147 VstLog: A visitor log entry: time in, visitor IC, name, purpose, student visited, time out.
constexpr TSchemaField fVstLog[] = {
    {"LogDate", DT}, {"VIcNo", S, 25}, {"Name", S, 70}, {"LogRem", S, 3}, {"StuID", S, 10},
    {"Class", S, 2}, {"LogOut", DT},
};
constexpr TSchemaIndex iVstLog[] = {{"ByVIcNo", "VIcNo;LogOut"}};
// 148 VstRem: Code table of visit purposes.
constexpr TSchemaField fVstRem[] = {
    {"Code", S, 3}, {"Description", S, 35},
};
// 149 Visitor: A visitor, keyed by IC number: name, address, relation, phone.
constexpr TSchemaField fVisitor[] = {
    {"IcNo", S, 25}, {"Name", S, 70}, {"Addr1", S, 35}, {"Addr2", S, 35}, {"Addr3", S, 35},
    {"PosCod", S, 6}, {"District", S, 35}, {"State", S, 35}, {"Relation", S, 35}, {"HPhone", S, 16},
};
constexpr TSchemaIndex iVisitor[] = {{"ByName", "Name;IcNo"}};
// 150 SMSLog: A message sent about a student to a phone, by its fields. No module of the system
// reads or writes it.
constexpr TSchemaField fSMSLog[] = {
    {"StuID", S, 10}, {"LogDate", DT}, {"Class", S, 2}, {"GIcNo", S, 25}, {"HPhone", S, 16},
    {"LogType", S, 1}, {"MsgStr", M},
};
// 151 NewDocNo: A single text column RecNo, by its fields. No module of the system reads or writes
// it.
constexpr TSchemaField fNewDocNo[] = {
    {"RecNo", S, 10},
};
// 152 DocNoLck: A document number held by a user while a document is entered. Emptied when a
// school database is opened while no user is logged in.
constexpr TSchemaField fDocNoLck[] = {
    {"DocNoName", S, 30}, {"DocNo", S, 30}, {"User_ID", S, 10},
};
// 153 UsrGrp: A user group: code and description.
constexpr TSchemaField fUsrGrp[] = {
    {"Code", S, 8, Req}, {"Description", S, 30},
};
// 154 UsrGrpRights: A user group's rights on one form, like UserRights.
constexpr TSchemaField fUsrGrpRights[] = {
    {"Code", S, 8, Req}, {"FormName", S, 20}, {"Rights", I},
};
// 155 RB_Folder: A folder of the report layout store. Its key comes from generator folder_id_gen
// through trigger set_folder_id.
constexpr TSchemaField fRB_Folder[] = {
    {"Folder_ID", I}, {"Name", S, 60, Req}, {"Parent_ID", I, 0, Req}, {"Hide", I},
};
constexpr TSchemaIndex iRB_Folder[] = {{"Folder", "Folder_ID"}, {"Parent", "Parent_ID"}};
// 156 RB_Item: A stored report layout in a folder. Its key comes from generator item_id_gen
// through trigger set_item_id.
constexpr TSchemaField fRB_Item[] = {
    {"Item_ID", I}, {"Folder_ID", I, 0, Req}, {"Item_Type", I, 0, Req}, {"Name", S, 60, Req},
    {"Modified", F, 0, Req}, {"Deleted", F}, {"Item_Size", I}, {"Template", B}, {"Hide", I},
    {"Item_Group", I},
};
constexpr TSchemaIndex iRB_Item[] = {{"Item", "Item_ID"}, {"Folder", "Folder_ID;Item_Type;Name"}};
// 157 RB_Table: Data dictionary table of the report designer: table name and alias. No module of
// the system reads or writes it.
constexpr TSchemaField fRB_Table[] = {
    {"Table_Name", S, 60}, {"Table_Alias", S, 60},
};
constexpr TSchemaIndex iRB_Table[] = {{"Name", "Table_Name"}};
// 158 RB_Field: Data dictionary table of the report designer: field names, aliases and flags. No
// module of the system reads or writes it.
constexpr TSchemaField fRB_Field[] = {
    {"Table_Name", S, 60, Req}, {"Field_Name", S, 60, Req}, {"Field_Alias", S, 60},
    {"Datatype", S, 60}, {"Selectable", S, 1}, {"Searchable", S, 1}, {"Sortable", S, 1},
    {"AutoSearch", S, 1}, {"Mandatory", S, 1},
};
constexpr TSchemaIndex iRB_Field[] = {{"TblFld", "Table_Name;Field_Name"}, {"FldAls", "Table_Name;Field_Alias"}};
// 159 RB_Join: Data dictionary table of the report designer: joins between tables. No module of
// the system reads or writes it.
constexpr TSchemaField fRB_Join[] = {
    {"Table_Name1", S, 60, Req}, {"Table_Name2", S, 60, Req}, {"Join_Type", S, 60},
    {"Field_Names1", S, 255}, {"Operators", S, 60}, {"Field_Names2", S, 255},
};
constexpr TSchemaIndex iRB_Join[] = {{"Tbl1Tbl2", "Table_Name1;Table_Name2"}};
// 160 RB_Factory: The factory layout text a stored layout (RB_Item, by Item_ID) was last written
// from, as the hash of that text: a layout whose text still has that hash was not edited by the
// school, and a newer program may bring it to its own factory text. The row of Item_ID 0 holds
// the stamp of the set of factory layouts the store was last brought up to.
constexpr TSchemaField fRB_Factory[] = {
    {"Item_ID", I, 0, Req}, {"Hash", S, 64},
};

constexpr TSchemaTable kTables[] = {
    {"Company", "", fCompany, {}},
    {"Users", "Code", fUsers, {}},
    {"UserRights", "Code;FormName", fUserRights, {}},
    {"TrxLog", "", fTrxLog, {}},
    {"RB_User", "Form_Name;Report_ID;User_ID", fRB_User, {}},
    {"SysConfig", "", fSysConfig, {}},
    {"Book", "Code", fBook, iBook},
    {"BkClass", "Code", fBkClass, {}},
    {"BkTitle", "Code", fBkTitle, {}},
    {"BkLoc", "Code", fBkLoc, {}},
    {"BkMedia", "Code", fBkMedia, {}},
    {"Supplier", "Code", fSupplier, iSupplier},
    {"BkTrx", "StuID;BookID;DateOut", fBkTrx, iBkTrx},
    {"BkPay", "Payno", fBkPay, {}},
    {"BkAdj", "Refno", fBkAdj, {}},
    {"BkChk", "BookID", fBkChk, {}},
    {"StuSusp", "StuID", fStuSusp, {}},
    {"StuLog", "LogDate;StuID", fStuLog, iStuLog},
    {"Tool", "Code", fTool, iTool},
    {"TlClass", "Code", fTlClass, {}},
    {"TlTitle", "Code", fTlTitle, {}},
    {"TlLoc", "Code", fTlLoc, {}},
    {"TlMedia", "Code", fTlMedia, {}},
    {"TlTrx", "TchID;ToolID;DateOut", fTlTrx, iTlTrx},
    {"TlAdj", "Refno", fTlAdj, {}},
    {"Student", "Code", fStudent, iStudent},
    {"Parent", "IcNo", fParent, iParent},
    {"StuNew", "Code", fStuNew, iStuNew},
    {"Teacher", "Code", fTeacher, iTeacher},
    {"NewClass", "Code", fNewClass, iNewClass},
    {"Class", "Code", fClass, iClass},
    {"ClassD", "Code;Subject", fClassD, {}},
    {"ClassOrd", "OrdNum", fClassOrd, {}},
    {"Nation", "Nation", fNation, {}},
    {"GradeTbl", "Standard;Grade", fGradeTbl, {}},
    {"TPGradeTbl", "Standard;Grade", fTPGradeTbl, {}},
    {"TestFile", "Standard;TestNo", fTestFile, {}},
    {"ResultDef", "Standard", fResultDef, {}},
    {"Holiday", "Standard;HDate", fHoliday, {}},
    {"Subject", "Code", fSubject, {}},
    {"StdSubj", "Standard;Subject", fStdSubj, {}},
    {"TchPos", "Code", fTchPos, {}},
    {"TchSess", "Code", fTchSess, {}},
    {"OKUCat", "Code", fOKUCat, {}},
    {"GuardSta", "Code", fGuardSta, {}},
    {"Relation", "Code", fRelation, {}},
    {"PStatus", "Code", fPStatus, {}},
    {"HosType", "Code", fHosType, {}},
    {"Sickness", "Code", fSickness, {}},
    {"Transport", "Code", fTransport, {}},
    {"BloodType", "Code", fBloodType, {}},
    {"JobType", "Code", fJobType, {}},
    {"Country", "Code", fCountry, {}},
    {"SuppTbl", "Code", fSuppTbl, {}},
    {"SuppTrx", "StuID;SuppID", fSuppTrx, {}},
    {"DepdTrx", "StuID;DepdIC", fDepdTrx, {}},
    {"ExClass", "Code", fExClass, {}},
    {"ExClassP", "Code", fExClassP, {}},
    {"ExStage", "Code", fExStage, {}},
    {"ExAchiv", "Code", fExAchiv, {}},
    {"ExKmm", "Code", fExKmm, {}},
    {"ExKdm", "Code", fExKdm, {}},
    {"ExTitle", "Code", fExTitle, {}},
    {"ExAbs", "Class;AbsDate", fExAbs, {}},
    {"ExAbsD", "Class;AbsDate;ItemNo", fExAbsD, iExAbsD},
    {"ExStuC", "StuID;ExCode", fExStuC, {}},
    {"ExConTest", "Code", fExConTest, {}},
    {"ExAcara", "Code", fExAcara, {}},
    {"GrdTblCc", "Standard;Grade", fGrdTblCc, {}},
    {"State", "Code", fState, {}},
    {"SecdrSch", "Code", fSecdrSch, {}},
    {"Occup", "Code", fOccup, {}},
    {"Race", "Code", fRace, {}},
    {"Religion", "Code", fReligion, {}},
    {"SportGrp", "Code", fSportGrp, {}},
    {"Comen", "Code", fComen, {}},
    {"Duty", "Code", fDuty, {}},
    {"Fees", "Code", fFees, {}},
    {"TscJob", "Code", fTscJob, {}},
    {"TccJob", "Code", fTccJob, {}},
    {"HemJob", "Code", fHemJob, {}},
    {"TchAbr", "Code", fTchAbr, {}},
    {"MarkSh", "Class;Subject;TestYear;TestNo", fMarkSh, {}},
    {"MarkShD", "Class;Subject;TestYear;TestNo;ItemNo", fMarkShD, iMarkShD},
    {"MarkShDLog", "ID", fMarkShDLog, iMarkShDLog},
    {"ImportLog", "", fImportLog, iImportLog},
    {"Absent", "Class;AbsDate", fAbsent, {}},
    {"AbsentD", "Class;AbsDate;ItemNo", fAbsentD, iAbsentD},
    {"StuCome", "Class;SmesYear;SmesNo", fStuCome, {}},
    {"StuComeD", "Class;SmesYear;SmesNo;ItemNo", fStuComeD, iStuComeD},
    {"StuGrow", "Class;SmesYear;SmesNo", fStuGrow, {}},
    {"StuGrowD", "Class;SmesYear;SmesNo;ItemNo", fStuGrowD, iStuGrowD},
    {"StuFee", "Class;Fees;TestYear", fStuFee, {}},
    {"StuFeeD", "Class;Fees;TestYear;ItemNo", fStuFeeD, iStuFeeD},
    {"StuRank1", "StuID", fStuRank1, iStuRank1},
    {"StuRank2", "StuID", fStuRank2, iStuRank2},
    {"StuRank3", "StuID", fStuRank3, iStuRank3},
    {"StuTsRnk1", "StuID", fStuTsRnk1, iStuTsRnk1},
    {"StuTsRnk2", "StuID", fStuTsRnk2, iStuTsRnk2},
    {"StuTsRnk3", "StuID", fStuTsRnk3, iStuTsRnk3},
    {"StuTsRnk4", "StuID", fStuTsRnk4, iStuTsRnk4},
    {"StuTsRnk5", "StuID", fStuTsRnk5, iStuTsRnk5},
    {"StuTsRnk6", "StuID", fStuTsRnk6, iStuTsRnk6},
    {"OmitRnk", "StuID;SmesYear", fOmitRnk, {}},
    {"TchLog", "LogDate;TchID", fTchLog, iTchLog},
    {"TchLogH", "LogDate", fTchLogH, {}},
    {"TchAbs", "AbDate;TchID", fTchAbs, {}},
    {"Annouce", "AnDate;TchID;Session", fAnnouce, {}},
    {"StuHisM", "StuID;SmesYear", fStuHisM, {}},
    {"Marksheet", "StuID;Subject;SmesYear", fMarksheet, {}},
    {"Course", "Code", fCourse, {}},
    {"StuCou", "StuID;Course", fStuCou, {}},
    {"StuRec", "Class;Course;Batch_No", fStuRec, {}},
    {"StuRecD", "Class;Course;Batch_No;ItemNo", fStuRecD, iStuRecD},
    {"MarkLog", "Description", fMarkLog, {}},
    {"SegakGrd", "SG_Typ;Standard;Grade", fSegakGrd, {}},
    {"StuSegk", "Class;SmesYear;SmesNo", fStuSegk, {}},
    {"StuSegkD", "Class;SmesYear;SmesNo;ItemNo", fStuSegkD, iStuSegkD},
    {"StuSegkH", "StuID;SmesYear;SmesNo", fStuSegkH, {}},
    {"ReadNm", "Class;YyMmW;ItemNo", fReadNm, iReadNm},
    {"ReadNmH", "StuID;RdYear", fReadNmH, {}},
    {"ReadBk", "Class;YyMmW;ItemNo", fReadBk, iReadBk},
    {"Activity", "Code", fActivity, {}},
    {"Mentor", "TchID;ItemNo", fMentor, iMentor},
    {"ReadRk", "TchID;Doc_Date;Activity;ItemNo", fReadRk, {}},
    {"ReadBkH", "StuID;RdYear", fReadBkH, {}},
    {"NilamDef", "Standard", fNilamDef, {}},
    {"NilamRew", "Standard;Prize", fNilamRew, {}},
    {"Nilam2020Rew", "Standard;Prize", fNilam2020Rew, {}},
    {"HeadCDef", "Standard", fHeadCDef, {}},
    {"HeadCnt", "Class;Subject;TestYear", fHeadCnt, {}},
    {"HeadCntD", "Class;Subject;TestYear;ItemNo", fHeadCntD, iHeadCntD},
    {"StuHeadC", "StuID;Subject", fStuHeadC, {}},
    {"Honour", "StuID;HnrYear", fHonour, {}},
    {"HonourD", "StuID;HnrYear;ItemNo", fHonourD, {}},
    {"Honor", "TrxNo", fHonor, {}},
    {"HonorD", "TrxNo;StuID", fHonorD, {}},
    {"MarkCc", "Class;CcType;CcYear", fMarkCc, {}},
    {"MarkCcD", "Class;CcType;CcYear;ItemNo", fMarkCcD, iMarkCcD},
    {"MarkCcH", "StuID;CcYear", fMarkCcH, {}},
    {"CaseCat", "Code", fCaseCat, {}},
    {"CaseAct", "Code", fCaseAct, {}},
    {"CaseDet", "Code", fCaseDet, {}},
    {"CaseDetD", "Code;ItemNo", fCaseDetD, {}},
    {"StuCase", "StuID", fStuCase, {}},
    {"StuCaseD", "StuID;ItemNo", fStuCaseD, {}},
    {"VstLog", "LogDate;VIcNo", fVstLog, iVstLog},
    {"VstRem", "Code", fVstRem, {}},
    {"Visitor", "IcNo", fVisitor, iVisitor},
    {"SMSLog", "StuID;LogDate", fSMSLog, {}},
    {"NewDocNo", "", fNewDocNo, {}},
    {"DocNoLck", "DocNoName;DocNo", fDocNoLck, {}},
    {"UsrGrp", "Code", fUsrGrp, {}},
    {"UsrGrpRights", "Code;FormName", fUsrGrpRights, {}},
    {"RB_Folder", "Name;Parent_ID", fRB_Folder, iRB_Folder},
    {"RB_Item", "Folder_ID;Item_Type;Name;Modified", fRB_Item, iRB_Item},
    {"RB_Table", "", fRB_Table, iRB_Table},
    {"RB_Field", "Table_Name;Field_Name", fRB_Field, iRB_Field},
    {"RB_Join", "Table_Name1;Table_Name2", fRB_Join, iRB_Join},
    {"RB_Factory", "Item_ID", fRB_Factory, {}},
};
static_assert(std::size(kTables) == 160);
static_assert(std::size(fHeadCDef) == 153);

}  // namespace

std::span<const TSchemaTable> SchemaTables() { return kTables; }
