/*
 * Ties the names of the result reports and charts to the widget classes that show them, so that
 * the form registry can create a form from its name. Most entries pair one class with one fixed
 * name; the mark analysis reports instead share one class and are told apart by their definition.
 */
#include "ResultsForms.h"

#include "results/MarkAnalysisData.h"
#include "results/kdMarkChart.h"
#include "results/kdMarkChk.h"
#include "results/kdMarkClass.h"
#include "results/kdMarkGrade.h"
#include "results/kdMarkGredD.h"
#include "results/kdMarkPie.h"
#include "results/kdMarkTest.h"
#include "results/kdMonR6Y.h"
#include "results/kdMonResult.h"
#include "results/kdMonTop.h"
#include "results/kdRepCrd.h"
#include "results/kdResultGrade.h"
#include "results/kdSemR6Y.h"
#include "results/kdSemRByNYC.h"
#include "results/kdSemResult.h"
#include "results/kdSemTop.h"
#include "results/kdStuChart.h"
#include "results/kdUPSRDistn.h"
#include "results/kdUPSRGradeChart.h"
#include "results/kdUPSRGradePie.h"
#include "results/kdUPSRLs.h"
#include "results/kdUPSRSDtn.h"
#include "results/kdUPSRYearChart.h"
#include "results/kdUPSRYearPie.h"
#include "shell/FormRegistry.h"

// No form here is registered until this has run, so call it before one of these names is asked
// for.
void RegisterResultsForms() {
  // Each fixed name is the class name without its leading T; keep the two in step when adding a
  // form.
  RegisterFormClass<TrepMonResult>(QStringLiteral("repMonResult"));
  RegisterFormClass<TrepRepCrd>(QStringLiteral("repRepCrd"));
  RegisterFormClass<TrepSemResult>(QStringLiteral("repSemResult"));
  RegisterFormClass<TbarClassStu>(QStringLiteral("barClassStu"));
  RegisterFormClass<TrepMarkGrade>(QStringLiteral("repMarkGrade"));
  RegisterFormClass<TrepMarkGradeD>(QStringLiteral("repMarkGradeD"));
  RegisterFormClass<TrepMarkTest>(QStringLiteral("repMarkTest"));
  RegisterFormClass<TbarMarkGrade>(QStringLiteral("barMarkGrade"));
  RegisterFormClass<TpieMarkGrade>(QStringLiteral("pieMarkGrade"));
  RegisterFormClass<TrepUPSRAchie>(QStringLiteral("repUPSRAchie"));
  RegisterFormClass<TrepUPSRDistn>(QStringLiteral("repUPSRDistn"));
  RegisterFormClass<TbarUPSRGrade>(QStringLiteral("barUPSRGrade"));
  RegisterFormClass<TpieUPSRGrade>(QStringLiteral("pieUPSRGrade"));
  RegisterFormClass<TbarUPSRYearly>(QStringLiteral("barUPSRYearly"));
  RegisterFormClass<TpieUPSRYearly>(QStringLiteral("pieUPSRYearly"));
  RegisterFormClass<TrepResultGrade>(QStringLiteral("repResultGrade"));
  RegisterFormClass<TrepResultGradeD>(QStringLiteral("repResultGradeD"));
  RegisterFormClass<TrepMarkChk>(QStringLiteral("repMarkChk"));
  RegisterFormClass<TrepMonTop>(QStringLiteral("repMonTop"));
  RegisterFormClass<TrepSemTop>(QStringLiteral("repSemTop"));
  RegisterFormClass<TrepUPSRSDtnT>(QStringLiteral("repUPSRSDtnT"));
  RegisterFormClass<TrepUPSRSDtnS>(QStringLiteral("repUPSRSDtnS"));
  RegisterFormClass<TrepMonR6Y>(QStringLiteral("repMonR6Y"));
  RegisterFormClass<TrepSemR6Y>(QStringLiteral("repSemR6Y"));
  RegisterFormClass<TrepSemRByNYC>(QStringLiteral("repSemRByNYC"));
  // One registration per definition, under its FormName, so a further analysis needs only an entry
  // in that list. The lambda keeps a reference to def, not a copy: MarkAnalysisDefs() has to
  // return a list that outlives the registrations and is not changed later, or creating the form
  // would read a dead object.
  for (const TMarkAnalysisDef& def : MarkAnalysisDefs())
    RegisterFormClass(def.FormName, [&def](TdmMain& main, QWidget* owner) -> QWidget* { return new TrepMarkClass(main, def, owner); });
}
