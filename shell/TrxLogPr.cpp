/*
 * Collects one cut-off date and closes with OK only when the text converts to a valid date. The
 * caller reads the choice with Date() after the dialog is accepted.
 */
#include "TrxLogPr.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/widgets/MsgDlg.h"
#include "framework/General.h"
#include "platform/widgets/DialogLayout.h"

TfrmPurgeLog::TfrmPurgeLog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmPurgeLog"));
  setWindowTitle(QStringLiteral("Purge Transaction Log"));
  edtDate = new QLineEdit(DateToStr(ProposedDate(QDate::currentDate())), this);
  edtDate->setObjectName(QStringLiteral("edtDate"));
  edtDate->setInputMask(QStringLiteral("99/99/9999;_"));
  btnOk = new QPushButton(QStringLiteral("&Ok"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  connect(btnOk, &QPushButton::clicked, this, &TfrmPurgeLog::btnOkClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Purge Until Date"), edtDate);
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(form);
  lay->addLayout(qv::widgets::ButtonRow({btnOk, btnCancel}));
}

// Going by way of the 1st avoids month-length trouble: for 31 March 2024, 1 March goes back to 1
// February, and one day less gives 31 January 2024.
QDate TfrmPurgeLog::ProposedDate(const QDate& today) {
  const QDate firstOfPrevious = QDate(today.year(), today.month(), 1).addMonths(-1);
  return firstOfPrevious.addDays(-1);
}

// Converts the edit's text on each call, so the value is known to be valid only after btnOkClick
// has accepted the dialog.
QDate TfrmPurgeLog::Date() const {
  QDate d;
  TryStrToDate(edtDate->text(), d);
  return d;
}

void TfrmPurgeLog::btnOkClick() {
  QDate d;
  if (!TryStrToDate(edtDate->text(), d) || !d.isValid()) {
    ShowError(QStringLiteral("'") + edtDate->text() + QStringLiteral("' is not a valid date"));
    return;
  }
  accept();
}
