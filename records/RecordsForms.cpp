/*
 * Puts the records windows, entry forms and printed reports alike, into the shell's form registry,
 * pairing a class with a string name. It is a plain run of registration calls with no branches and
 * no state of its own. The includes have to declare each class used below, since the class is
 * passed as a template argument.
 */
#include "RecordsForms.h"

#include "records/kdAddr.h"
#include "records/kdClas.h"
#include "records/kdClasLs.h"
#include "records/kdFee.h"
#include "records/kdGenG.h"
#include "records/kdFeeLs.h"
#include "records/kdCom.h"
#include "records/kdComLs.h"
#include "records/kdPrt.h"
#include "records/kdPrtLs.h"
#include "records/kdProm.h"
#include "records/kdSComLs.h"
#include "records/kdNew.h"
#include "records/kdNewLs.h"
#include "records/kdStu.h"
#include "records/kdStuCoCFE.h"
#include "records/kdStuH.h"
#include "records/kdStuLs.h"
#include "records/kdStuNyCFE.h"
#include "records/kdStuUpsrFE.h"
#include "records/kdTch.h"
#include "records/kdTchLs.h"
#include "records/kdTran.h"
#include "records/kdYearEnd.h"
#include "shell/FormRegistry.h"
#include "shell/kdTblComm.h"

// Each name is the class name without its leading T, so TfrmStu goes in as "frmStu". The compiler
// does not check the text: a misspelt name still builds, but the window is then filed under the
// wrong key.
void RegisterRecordsForms() {
  RegisterFormClass<TfrmStu>(QStringLiteral("frmStu"));
  RegisterFormClass<TrepStuByClass>(QStringLiteral("repStuByClass"));
  RegisterFormClass<TfrmPrt>(QStringLiteral("frmPrt"));
  RegisterFormClass<TrepPrtLs>(QStringLiteral("repPrtLs"));
  RegisterFormClass<TfrmTch>(QStringLiteral("frmTch"));
  RegisterFormClass<TfrmClass>(QStringLiteral("frmClass"));
  RegisterFormClass<TrepClassLs>(QStringLiteral("repClassLs"));
  RegisterFormClass<TrepTchLs>(QStringLiteral("repTchLs"));
  RegisterFormClass<TfrmFees>(QStringLiteral("frmFees"));
  RegisterFormClass<TrepFeeLs>(QStringLiteral("repFeeLs"));
  RegisterFormClass<TfrmComen>(QStringLiteral("frmComen"));
  RegisterFormClass<TrepComenLs>(QStringLiteral("repComenLs"));
  RegisterFormClass<TrepSComLs>(QStringLiteral("repSComLs"));
  // This class comes from a shell header, not from the records folder, yet it is registered here
  // with the others.
  RegisterFormClass<TfrmTblComm>(QStringLiteral("frmTblComm"));
  RegisterFormClass<TfrmUpdAddr>(QStringLiteral("frmUpdAddr"));
  RegisterFormClass<TfrmNewClass>(QStringLiteral("frmNewClass"));
  RegisterFormClass<TfrmGenGrp>(QStringLiteral("frmGenGrp"));
  RegisterFormClass<TfrmTransf>(QStringLiteral("frmTransf"));
  RegisterFormClass<TfrmYearEnd>(QStringLiteral("frmYearEnd"));
  RegisterFormClass<TfrmEdtNyC>(QStringLiteral("frmEdtNyC"));
  RegisterFormClass<TfrmEdtCoC>(QStringLiteral("frmEdtCoC"));
  RegisterFormClass<TfrmEdtUpsr>(QStringLiteral("frmEdtUpsr"));
  RegisterFormClass<TfrmStuH>(QStringLiteral("frmStuH"));
  RegisterFormClass<TfrmNew>(QStringLiteral("frmNew"));
  RegisterFormClass<TrepNewStu>(QStringLiteral("repNewStu"));
}
