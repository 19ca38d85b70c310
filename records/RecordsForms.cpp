#include "RecordsForms.h"

#include "records/kdPrt.h"
#include "records/kdPrtLs.h"
#include "records/kdStu.h"
#include "records/kdStuLs.h"
#include "records/kdTch.h"
#include "records/kdTchLs.h"
#include "shell/FormRegistry.h"

namespace {
template <class T>
void Register(const char* formName) {
  RegisterFormClass(QString::fromLatin1(formName), [](QWidget* owner) -> QWidget* { return new T(owner); });
}
}  // namespace

void RegisterRecordsForms() {
  Register<TfrmStu>("frmStu");
  Register<TrepStuByClass>("repStuByClass");
  Register<TfrmPrt>("frmPrt");
  Register<TrepPrtLs>("repPrtLs");
  Register<TfrmTch>("frmTch");
  Register<TrepTchLs>("repTchLs");
}
