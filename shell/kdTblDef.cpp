/*
 * Builds the one list of code-table definitions that the data modules and the window registration
 * read. MakeDefs fills it on the first call of CodeTableDefs, general tables first, and it stays
 * unchanged from then on. FindCodeTableDef hands out pointers into the list, and other code keeps
 * references to its entries, so none may move while the program runs. The entries hold bare text
 * pointers, which have to be literals or texts kept in statics.
 */
#include "kdTblDef.h"

#include "framework/CcTypes.h"
#include "framework/kvMainDm.h"

namespace {
using M = TCodeModule;
using E = TColEditor;
// Built when the program starts, so CodeTableDefs must not run from another file's static
// initialiser: this list could still be empty then, leaving tables without a key.
const QStringList kCode{QStringLiteral("CODE")};

// These short forms leave length and mask at their defaults, so typing is limited by the field's
// size; a column that needs more is written out in its table's entry.
TCodeColumn Code(int width = 8) { return {"CODE", width, "Code"}; }
TCodeColumn Desc(int width = 35) { return {"DESCRIPTION", width, "Description"}; }
TCodeColumn CDesc(const char* title = "Desc.(Chinese)", int width = 30) { return {"CDESC", width, title}; }
TCodeColumn Smm() { return {"SMM", 6, "SMM"}; }

// A plain code table of TdmTbl: CODE and DESCRIPTION checked, used in `uses`.
TCodeTableDef Plain(const char* ds, const char* src, const char* table, QList<TCodeUse> uses, const char* kind,
                    SqlTable* TdmMain::*copy, const char* form, const char* caption, const char* listing,
                    QList<TCodeColumn> columns, M module = M::Tbl) {
  // Filled by position, so the values must follow the order of the struct. Both rule switches stay
  // true: the code must be new and the checks run again before a post. Form, listing and copy may
  // be null.
  TCodeTableDef d{module, ds, src, table, "Code", kCode, "DESCRIPTION", {}};
  d.uses = std::move(uses);
  d.kind = kind;
  d.copy = copy;
  d.form = form;
  d.caption = caption;
  d.listing = listing;
  d.columns = std::move(columns);
  return d;
}

QList<TCodeTableDef> MakeDefs() {
  const auto stu = [](const char* column) { return QList<TCodeUse>{{"Student", {QLatin1String(column)}}}; };
  QList<TCodeTableDef> d;
  // ---- TdmTbl.
  d << Plain("tblFees", "dsFees", "FEES", {{"StuFee", {QStringLiteral("Fees")}}}, "Fees", &TdmMain::tblFees,
             "frmTblFee", "Fees Maintenance", "Fees", {Code(), Desc(), CDesc()});
  d << Plain("tblOccup", "dsOccup", "OCCUP", {{"Parent", {QStringLiteral("Occup")}}}, "Occupation", &TdmMain::tblOccup,
             "frmTblOccp", "Occupation Maintenance", "Occup", {{"CODE", 8, "Code", E::Text, {}, 3}, Desc()});
  d << Plain("tblSportGrp", "dsSportGrp", "SPORTGRP", stu("SGroup"), "Sport Group", &TdmMain::tblSportGrp,
             "frmTblSpot", "Sport Group Maintenance", "SportGrp", {Code(), Desc()});
  d << Plain("tblRace", "dsRace", "RACE", stu("Race"), "Race", &TdmMain::tblRace, "frmTblRace", "Race Maintenance",
             "Race", {Code(), Desc(), Smm()});
  d << Plain("tblSubject", "dsSubject", "SUBJECT", {{"StdSubj", {QStringLiteral("Subject")}}}, "Subject",
             &TdmMain::tblSubject, "frmTblSubj", "Subject Maintenance", "Subject",
             {Code(), Desc(), CDesc("Desc.(Chinese)", 12), {"ORDSEQ", 8, "Ordering", E::Text, {}, 2, "#[#]"},
              {"UPSRSUB", 4, "HC", E::Check}});
  {
    // The nationality text is key, sort order and description in one. makeTable gives the field
    // its uniqueness check first, then passes over the blank check because a validator is already
    // set; as the single key the field is required anyway.
    TCodeTableDef n{M::Tbl, "tblNation", "dsNation", "NATION", "Nation", {QStringLiteral("NATION")}, "NATION", {}};
    n.uses = stu("Nation");
    n.kind = "Nationality";
    n.copy = &TdmMain::tblNation;
    n.form = "frmTblNat";
    n.caption = "Nationality Maintenance";
    n.columns = {{"NATION", 17, "Nationality", E::Text, {}, 0, "*!"}, Smm()};
    d << n;
  }
  {
    TCodeTableDef c{M::Tbl, "tblComen", "dsComen", "COMEN", "Code", kCode, "MDESC", {}};
    c.copy = &TdmMain::tblComen;
    c.form = "frmTblComm";
    c.caption = "Comment Maintenance";
    c.columns = {{"CODE", 9, "Code", E::Text, {}, 6},
                 {"CDESC", 30, "Comment (B.Cina)", E::Text, {}, 60},
                 {"MDESC", 30, "Comment (B.Mal)", E::Text, {}, 60}};
    d << c;
  }
  {
    // The order number must be given but is not looked up for a duplicate: uniqueKey turns off
    // that check alone, and the key stays read-only on stored rows.
    TCodeTableDef c{M::Tbl, "tblClasOrd", "dsClasOrd", "CLASSORD", "OrdNum", {QStringLiteral("ORDNUM")}, nullptr, {}};
    c.uniqueKey = false;
    d << c;
  }
  // Without a form name RegisterCodeTableForms passes this entry over and FindCodeTableDef finds
  // it by dataset name only, though caption, listing and columns are filled.
  d << Plain("tblTchPos", "dsTchPos", "TCHPOS", {{"Teacher", {QStringLiteral("PosTitle")}}}, "Teacher Title",
             &TdmMain::tblTchPos, nullptr, "Teacher Title", "TchPos", {Code(), Desc(), {"ORDNUM", 7, "Order#"}});
  d << Plain("tblReligion", "dsReligion", "RELIGION", stu("Religion"), "Religion", &TdmMain::tblReligion,
             "frmTblReli", "Religion Maintenance", "Religion", {Code(), Desc(), Smm()});
  d << Plain("tblSecSch", "dsSecSch", "SECDRSCH", stu("SecdrSch"), "Secondary School", &TdmMain::tblSecSch,
             "frmTblScdr", "Secondary School Maintenance", "SecdrSch", {Code(), Desc()});
  {
    QList<TCodeColumn> cols{Code(), Desc(), {"PASSWD", 8, "Password", E::Check}};
    for (const char* day : {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}) {
      // The titles and field names live as long as the program: kept in a static list.
      static QList<QByteArray> texts;
      // Each day adds field name and title of two time columns: Mon gives TIMEI_MON, "Mon (I)",
      // TIMEO_MON and "Mon (O)". When the list grows its QByteArray objects may move, but their
      // characters stay put on the heap, so pointers taken for earlier days remain good.
      texts << "TIMEI_" + QByteArray(day).toUpper() << QByteArray(day) + " (I)"
            << "TIMEO_" + QByteArray(day).toUpper() << QByteArray(day) + " (O)";
      // Counted after the four texts are added, so n - 4 to n - 1 belong to this day: 0 to 3 for
      // Mon, where n is 4, and 4 to 7 for Tue.
      const qsizetype n = texts.size();
      cols << TCodeColumn{texts[n - 4].constData(), 9, texts[n - 3].constData(), E::Time}
           << TCodeColumn{texts[n - 2].constData(), 9, texts[n - 1].constData(), E::Time};
    }
    d << Plain("tblTchSess", "dsTchSess", "TCHSESS", {{"Teacher", {QStringLiteral("Session")}}}, "Teacher Session",
               &TdmMain::tblTchSess, nullptr, "Teacher Session", "TchSess", cols);
  }
  {
    // The key is the pair of student and year. makeTable sets the required flag and the uniqueness
    // check for a single key only, so the pair is looked up in the BeforePost that
    // TdmTbl::addOwnRules sets; validateOnPost is off to leave that event to it.
    TCodeTableDef r{M::Tbl, "tblSkipRnk", "dsSkipRnk", "OMITRNK", "StuID;SmesYear",
                    {QStringLiteral("STUID"), QStringLiteral("SMESYEAR")}, nullptr,
                    {QStringLiteral("STUID"), QStringLiteral("SMESYEAR")}};
    r.uniqueKey = false;
    r.validateOnPost = false;
    r.form = "frmTblRank";
    r.caption = "Exclude Ranking Maintenance";
    r.columns = {{"SMESYEAR", 6, "Year", E::Text, {}, 4, "####"},
                 {"STUID", 12, "Student ID", E::LookupStudent, {}, 10},
                 {"SMESNO1", 9, "Semester 1", E::Check},
                 {"SMESNO2", 9, "Semester 2", E::Check},
                 {"SMESNO3", 7, "Yearly", E::Check}};
    for (const char* t : {"1", "2", "3", "4", "5", "6"}) {
      static QList<QByteArray> texts;
      texts << "TESTNO" + QByteArray(t) << "Test " + QByteArray(t);
      r.columns << TCodeColumn{texts[texts.size() - 2].constData(), 6, texts.last().constData(), E::Check};
    }
    d << r;
  }
  d << Plain("tblActivity", "dsActivity", "ACTIVITY", {{"ReadRk", {QStringLiteral("Activity")}}}, "Activity",
             &TdmMain::tblActivity, nullptr, nullptr, nullptr, {});
  // An empty kind word goes with an empty list of uses: the refusal that would show it cannot be
  // raised for this table.
  d << Plain("tblDuty", "dsDuty", "DUTY", {}, "", &TdmMain::tblDuty, "frmTblDuty", "Duty Maintenance", "Duty",
             {Code(), Desc(), CDesc()});
  d << Plain("tblState", "dsState", "STATE", stu("State"), "State", &TdmMain::tblState, "frmTblState",
             "State Maintenance", "State", {Code(), Desc()});
  d << Plain("tblTrans", "dsTrans", "TRANSPORT", stu("Transport"), "Transport", &TdmMain::tblTrans, "frmTblTrans",
             "Transport Maintenance", "Transport", {Code(), Desc()});
  d << Plain("tblSick", "dsSick", "SICKNESS", stu("HealthRem"), "Sickness", &TdmMain::tblSick, "frmTblSick",
             "Sickness Maintenance", "Sickness", {Code(), Desc(50)});
  d << Plain("tblGuard", "dsGuard", "GUARDSTA", stu("GuardType"), "Guard Type", &TdmMain::tblGuard, "frmTblGuard",
             "Guardian Status Maintenance", "GuardSta", {Code(), Desc(), Smm()});
  d << Plain("tblHosTyp", "dsHosTyp", "HOSTYPE", stu("Hos_Type"), "Hostel", &TdmMain::tblHosTyp, "frmTblHost",
             "Hostel Maintenance", "HosType", {Code(), Desc(), Smm()});
  // The main copy is named by a member pointer, so its name need not match the dataset: tblOKU
  // re-reads tblOKUCat, and tblBlood below re-reads tblBloodT.
  d << Plain("tblOKU", "dsOKU", "OKUCAT", stu("OKUCat"), "OKU", &TdmMain::tblOKUCat, "frmTblOKU", "OKU Maintenance",
             "OKUCat", {Code(), Desc()});
  d << Plain("tblJobTyp", "dsJobTyp", "JOBTYPE", stu("JobType"), "Job", &TdmMain::tblJobTyp, "frmTblJobT",
             "Career Maintenance", "JobType", {Code(), Desc()});
  d << Plain("tblBlood", "dsBlood", "BLOODTYPE", stu("BloodType"), "Blood Type", &TdmMain::tblBloodT, "frmTblBlood",
             "Blood Type Maintenance", "BloodType",
             {{"CODE", 8, "Code", E::Text, {}, 0, "*{&,#,/,-,_,\\,.,+}"}, Desc(20)});
  d << Plain("tblCtry", "dsCtry", "COUNTRY", stu("Country"), "Country", &TdmMain::tblCtry, "frmTblCntry",
             "Country Maintenance", "Country", {Code(), Desc()});
  d << Plain("tblRelation", "dsRelation", "RELATION", {{"Parent", {QStringLiteral("Relation")}}}, "Relation",
             &TdmMain::tblRelation, "frmTblRela", "Relation Maintenance", "Relation", {Code(), Desc(), Smm()});
  d << Plain("tblPStatus", "dsPStatus", "PSTATUS", {{"Parent", {QStringLiteral("PStatus")}}}, "Status",
             &TdmMain::tblPStatus, "frmTblPStatus", "Parent Status Maintenance", "PStatus", {Code(), Desc()});
  d << Plain("tblSupport", "dsSupport", "SUPPTBL", {}, "", &TdmMain::tblSupport, "frmTblSppt", "Support Maintenance",
             "SuppTbl", {Code(), Desc()});
  d << Plain("tblTscJob", "dsTscJob", "TSCJOB", {}, "", &TdmMain::tblTscJob, nullptr, "School Job", "TscJob",
             {Code(), Desc(50), CDesc()});
  d << Plain("tblTccJob", "dsTccJob", "TCCJOB", {}, "", &TdmMain::tblTccJob, nullptr, "Co-Curriculum Job", "TccJob",
             {Code(), Desc(50), CDesc()});
  d << Plain("tblVstRem", "dsVstRem", "VSTREM", {}, "", nullptr, "frmTblVstR", "Visitor Remark Maintenance", "VstRem",
             {Code(), Desc()});
  d << Plain("tblHemJob", "dsHemJob", "HEMJOB", {}, "", &TdmMain::tblHemJob, nullptr, "Hem Job", "HemJob",
             {Code(), Desc(50), CDesc()});
  // The text before the equals sign is shown and the part after it stored. The first value, --, is
  // also what TdmTbl::addOwnRules puts into a new row, so a change here must be made there too.
  d << Plain("tblTchAbr", "dsTchAbr", "TCHABR", {}, "", &TdmMain::tblTchAbr, nullptr, "Absent Reason", "TchAbr",
             {Code(), Desc(),
              {"RSTYPE", 26, "Type", E::Items,
               {QStringLiteral("Gaji Penuh=--"), QStringLiteral("Cuti Rehat Khas (Gaji Penuh)=CR"),
                QStringLiteral("Cuti Separuh Gaji=CS"), QStringLiteral("Cuti Tanpa Gaji=CT"),
                QStringLiteral("Kursus (Gaji Penuh)=KU")}}});
  {
    // The description is null, so no text is checked for blank. The typed code starts with a
    // digit, which becomes the standard: 4A gives CLASSSTD 4.
    TCodeTableDef c{M::Tbl, "tblNewClas", "dsNewClas", "NEWCLASS", "Code", kCode, nullptr, {}};
    c.validateOnPost = false;  // its own step sets CLASSSTD first
    c.form = "frmTblNC";
    c.caption = "New Class Maintenance";
    c.columns = {{"CODE", 6, "Code", E::Text, {}, 2, "#!"},
                 {"CLASSPOS", 9, "Class Ord"},
                 {"TOTSTU", 9, "Total Stu"},
                 {"STATUS", 12, "Status", E::Items, {QStringLiteral("Normal=N"), QStringLiteral("Prominent=P")}}};
    d << c;
  }
  // ---- TdmCcTbl.
  d << Plain("tblExClass", "dsExClass", "EXCLASS",
             {{"Student", {QStringLiteral("ExC1"), QStringLiteral("ExC2"), QStringLiteral("ExC3"),
                           QStringLiteral("ExC4"), QStringLiteral("ExC5")}}},
             "Co-Curriculum Class", &TdmMain::tblExClass, "frmTblCoCu", "Co-Curriculum Class Maintenance", "ExClass",
             {Code(), Desc(), CDesc(),
              {"EXTYPE", 16, "Type", E::Items,
               CcTypeItems()},
              {"TCHID", 12, "Teacher ID", E::LookupTeacher, {}, 10}},
             M::CcTbl);
  d << Plain("tblExClassP", "dsExClassP", "EXCLASSP",
             {{"Student", {QStringLiteral("ExC1P"), QStringLiteral("ExC2P"), QStringLiteral("ExC3P")}}},
             "Co-Curriculum Title", &TdmMain::tblExClassP, "frmTblCoT", "Co-Curriculum Title Maintenance", "ExClassP",
             {{"CODE", 8, "Code", E::Text, {}, 2}, Desc(25), CDesc("Desc.(Chinese)", 20), {"MARK", 6, "Mark"}},
             M::CcTbl);
  {
    // Made by Plain, then given one more check: makeTable puts DESCRIPTION in front of it, so both
    // fields refuse a blank.
    TCodeTableDef t = Plain("tblExTitle", "dsExTitle", "EXTITLE", {}, "", &TdmMain::tblTitle, nullptr, nullptr,
                            nullptr, {}, M::CcTbl);
    t.blankChecks = {QStringLiteral("TYPE")};
    d << t;
  }
  d << Plain("tblExC", "dsExC", "EXSTAGE",
             {{"Student", {QStringLiteral("ExC1C"), QStringLiteral("ExC2C"), QStringLiteral("ExC3C")}}}, "Stage",
             &TdmMain::tblExC, "frmTblStage", "Stage Maintenance", "ExStage", {Code(), Desc()}, M::CcTbl);
  d << Plain("tblExA", "dsExA", "EXACHIV",
             {{"Student", {QStringLiteral("ExC1A"), QStringLiteral("ExC2A"), QStringLiteral("ExC3A")}}},
             "Achievement", &TdmMain::tblExA, "frmTblAchiv", "Achievement Maintenance", "ExAchiv",
             {Code(), Desc(), {"MARK", 6, "Mark"}, {"STGCODE", 8, "Stage", E::LookupStage, {}, 2}}, M::CcTbl);
  d << Plain("tblExKmm", "dsExKmm", "EXKMM", {}, "", &TdmMain::tblExKmm, nullptr, nullptr, nullptr, {}, M::CcTbl);
  d << Plain("tblExKdm", "dsExKdm", "EXKDM", {}, "", &TdmMain::tblExKdm, nullptr, nullptr, nullptr, {}, M::CcTbl);
  {
    // Events and competitions: the code is only required (the database refuses a duplicate).
    TCodeTableDef a{M::CcTbl, "tblAcara", "dsAcara", "EXACARA", "Code", {}, nullptr, {}};
    a.uniqueKey = false;
    a.uses = {{"Honor", {QStringLiteral("ExAcara")}}};
    a.kind = "Event";
    a.form = "frmTblAcara";
    a.caption = "Event Maintenance";
    a.listing = "ExAcara";
    a.columns = {Code(), Desc(), CDesc(), {"CTCODE", 11, "Competition", E::LookupContest, {}, 5},
                 {"ORD", 6, "Order"}};
    d << a;
    TCodeTableDef c{M::CcTbl, "tblContest", "dsContest", "EXCONTEST", "Code", {}, nullptr, {}};
    c.uniqueKey = false;
    // Honor is searched first, then the events: a competition that an event still names in CTCode
    // cannot be deleted even when no Honor row has it.
    c.uses = {{"Honor", {QStringLiteral("ExContest")}}, {"ExAcara", {QStringLiteral("CTCode")}}};
    c.kind = "Competition";
    c.form = "frmTblContest";
    c.caption = "Competition Maintenance";
    c.listing = "ExContest";
    c.columns = {Code(), Desc(), CDesc(),
                 {"CCTYPE", 12, "Type", E::Items,
                  CcTypeItems()},
                 {"ORD", 6, "Order"}};
    d << c;
  }
  return d;
}
}  // namespace

// The static is built once, on the first call, and each call returns that same list. TdmCodeTbl
// and the window registration hold on to its elements, so it must not become a copy.
const QList<TCodeTableDef>& CodeTableDefs() {
  static const QList<TCodeTableDef> defs = MakeDefs();
  return defs;
}

// Compares dataset name, then form name, ignoring case; the first match wins. The null test
// matters for an empty name: a null pointer makes an empty Latin-1 string, which would match and
// return a table that has no window.
const TCodeTableDef* FindCodeTableDef(const QString& name) {
  for (const TCodeTableDef& d : CodeTableDefs())
    if (name.compare(QLatin1String(d.dataset), Qt::CaseInsensitive) == 0 ||
        (d.form && name.compare(QLatin1String(d.form), Qt::CaseInsensitive) == 0))
      return &d;
  return nullptr;
}

// Kind Race and code M give "Cannot Delete ! Race code M already in used."; each entry with uses
// has a kind word.
QString CodeInUseMessage(const QString& kind, const QString& code) {
  return QStringLiteral("Cannot Delete ! ") + kind + QStringLiteral(" code ") + code + QStringLiteral(" already in used.");
}
