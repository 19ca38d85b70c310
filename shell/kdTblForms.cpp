/*
 * Registers window classes under their form names. Definitions with a form name get the common
 * grid window, bound to their definition, unless the own list names them; the special classes are
 * registered by type after the loop.
 */
#include "kdTblForms.h"

#include "shell/FormRegistry.h"
#include "shell/kdTbl.h"
#include "shell/kdTblAcara.h"
#include "shell/kdTblAchiv.h"
#include "shell/kdTblCoCu.h"
#include "shell/kdTblNC.h"
#include "shell/kdTblRank.h"
#include "shell/kdTblTch.h"

void RegisterCodeTableForms() {
  const QStringList own{QStringLiteral("frmTblNC"),    QStringLiteral("frmTblRank"),  QStringLiteral("frmTblCoCu"),
                        QStringLiteral("frmTblAchiv"), QStringLiteral("frmTblAcara"), QStringLiteral("frmTblComm")};
  for (const TCodeTableDef& def : CodeTableDefs()) {
    if (!def.form || own.contains(QLatin1String(def.form))) continue;
    // The factory runs after the loop has ended; it keeps a pointer into the static definition
    // list, which stays valid.
    const TCodeTableDef* d = &def;
    RegisterFormClass(QLatin1String(def.form),
                      [d](TdmMain& main, QWidget* owner) -> QWidget* { return new TfrmTbl(main, *d, owner); });
  }
  RegisterFormClass<TfrmTblNC>(QStringLiteral("frmTblNC"));
  RegisterFormClass<TfrmTblRank>(QStringLiteral("frmTblRank"));
  RegisterFormClass<TfrmTblCoCu>(QStringLiteral("frmTblCoCu"));
  RegisterFormClass<TfrmTblAchiv>(QStringLiteral("frmTblAchiv"));
  RegisterFormClass<TfrmTblAcara>(QStringLiteral("frmTblAcara"));
  RegisterFormClass<TfrmTblTch>(QStringLiteral("frmTblTch"));
}
