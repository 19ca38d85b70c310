/*
 * Ties form names to window and report classes in the shell's form registry, so that a form can be
 * asked for by a string instead of by its class. It is one flat list of registrations that hold no
 * state here and do not depend on each other.
 */
#include "ReadingForms.h"

#include "reading/kdNilam.h"
#include "reading/kdMentor.h"
#include "reading/kdNilamH.h"
#include "reading/kdRdMem.h"
#include "reading/kdRdNmStuLs.h"
#include "reading/kdPNRdLs.h"
#include "reading/kdRdBlwLs.h"
#include "reading/kdRdRwLs.h"
#include "reading/kdRdYrLs.h"
#include "reading/kdRead20.h"
#include "reading/kdRead20Ls.h"
#include "reading/kdReadStdLs.h"
#include "reading/kdReadStuLs.h"
#include "reading/kdRderLs.h"
#include "reading/kdRead.h"
#include "reading/kdStdNlm.h"
#include "reading/kdTblNlm.h"
#include "shell/FormRegistry.h"

// Each name is the class name without its leading T, so TfrmRead is found as frmRead. The compiler
// does not check the strings: a misspelt one still builds, and the form is then registered under
// the wrong name. A new form needs its header included above and a line here.
void RegisterReadingForms() {
  RegisterFormClass<TfrmRead>(QStringLiteral("frmRead"));
  RegisterFormClass<TfrmNilam>(QStringLiteral("frmNilam"));
  RegisterFormClass<TfrmNilamH>(QStringLiteral("frmNilamH"));
  RegisterFormClass<TfrmMentor>(QStringLiteral("frmMentor"));
  RegisterFormClass<TfrmRdMem>(QStringLiteral("frmRdMem"));
  RegisterFormClass<TfrmStdNlm>(QStringLiteral("frmStdNlm"));
  RegisterFormClass<TfrmTblNlm>(QStringLiteral("frmTblNlm"));
  RegisterFormClass<TfrmRead20>(QStringLiteral("frmRead20"));
  // Reports go through the same call as the entry windows and differ only in the rep prefix of
  // their names.
  RegisterFormClass<TrepRead20Ls>(QStringLiteral("repRead20Ls"));
  RegisterFormClass<TrepReadStdLs>(QStringLiteral("repReadStdLs"));
  RegisterFormClass<TrepReadStuLs>(QStringLiteral("repReadStuLs"));
  RegisterFormClass<TrepPNClRdLs>(QStringLiteral("repPNClRdLs"));
  RegisterFormClass<TrepPNStRdLs>(QStringLiteral("repPNStRdLs"));
  RegisterFormClass<TrepPNScRdLs>(QStringLiteral("repPNScRdLs"));
  RegisterFormClass<TrepRdRwStdLs>(QStringLiteral("repRdRwStdLs"));
  RegisterFormClass<TrepRdRwStuLs>(QStringLiteral("repRdRwStuLs"));
  RegisterFormClass<TrepPNRdRwStdLs>(QStringLiteral("repPNRdRwStdLs"));
  RegisterFormClass<TrepPNRdRwStuLs>(QStringLiteral("repPNRdRwStuLs"));
  RegisterFormClass<TrepRdBlwStuLs>(QStringLiteral("repRdBlwStuLs"));
  RegisterFormClass<TrepPNRdBlwStuLs>(QStringLiteral("repPNRdBlwStuLs"));
  RegisterFormClass<TrepRdYrStuLs>(QStringLiteral("repRdYrStuLs"));
  RegisterFormClass<TrepPNRd6YrLs>(QStringLiteral("repPNRd6YrLs"));
  RegisterFormClass<TrepRdNmStuLs>(QStringLiteral("repRdNmStuLs"));
  RegisterFormClass<TrepRderStuLs>(QStringLiteral("repRderStuLs"));
  RegisterFormClass<TrepRkYrStuLs>(QStringLiteral("repRkYrStuLs"));
  RegisterFormClass<TrepRderStdLs>(QStringLiteral("repRderStdLs"));
  RegisterFormClass<TrepRkRwStuLs>(QStringLiteral("repRkRwStuLs"));
  RegisterFormClass<TrepRkRwStdLs>(QStringLiteral("repRkRwStdLs"));
}
