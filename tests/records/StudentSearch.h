#pragma once
// The student window's Search as a clerk uses it: the student's code typed into the search
// window, then OK.
#include <QApplication>
#include <QString>
#include <QTimer>

#include "framework/LookDlg.h"
#include "records/kdStu.h"

namespace recordstest {

inline void SearchStudent(TfrmStu& f, const QString& code) {
  QTimer::singleShot(0, [code] {
    if (auto* d = qobject_cast<TfrmLookupDlg*>(QApplication::activeModalWidget())) {
      d->SetSearchText(code);
      d->Ok();
    }
  });
  f.sBtnStuSearchClick();
}

}  // namespace recordstest
