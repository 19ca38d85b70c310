/*
 * Small helpers, with no state between calls, that build or adjust controls for the exchange
 * windows and run their dialogs and long work. Widgets made here belong to the parent passed in.
 */
#include "PortalFrm.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QToolButton>

#include "exchange/kdPortalDm.h"
#include "framework/LookCbo.h"
#include "framework/WaitDlg.h"
#include "framework/kvMainDm.h"
#include "shell/CompDlg.h"

namespace portalfrm {

TLookupCombo* ClassCombo(TdmMain& main, const QString& name, QWidget* parent) {
  auto* c = new TLookupCombo(parent);
  c->setObjectName(name);
  c->LookupField = QStringLiteral("Code");
  c->UnboundDisplayLabel = QStringLiteral("Class");
  c->NotFoundLabel = QStringLiteral("Code");
  c->Selected = {{QStringLiteral("Code"), 6, QStringLiteral("Class")},
                 {QStringLiteral("CDesc"), 30, QStringLiteral("Description")}};
  c->Caption = QStringLiteral("Lookup Class");
  c->SetLookupTable(main.tblClass);
  QLineEdit* e = c->Edit();
  e->setMaxLength(2);
  // textEdited fires for typing only, so the setText below does not call this again. setText moves
  // the cursor to the end, hence the saved position.
  QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
    if (t == t.toUpper()) return;
    const int pos = e->cursorPosition();
    e->setText(t.toUpper());
    e->setCursorPosition(pos);
  });
  return c;
}

QHBoxLayout* Row(std::initializer_list<QWidget*> widgets) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  // Labels and tool buttons keep their own width; other controls share the rest equally.
  for (QWidget* w : widgets) row->addWidget(w, qobject_cast<QLabel*>(w) || qobject_cast<QToolButton*>(w) ? 0 : 1);
  return row;
}

void EnableWithLabel(QWidget* control, bool on) {
  control->setEnabled(on);
  // The label is found only if it lies somewhere under the control's own parent and has its buddy
  // set.
  if (QWidget* parent = control->parentWidget())
    for (QLabel* l : parent->findChildren<QLabel*>())
      if (l->buddy() == control) l->setEnabled(on);
}

QString PickFolder(const QString& start, QWidget* parent) {
  // An empty start opens at the home folder.
  TfrmSetPath dlg(start.isEmpty() ? QDir::homePath() : start, QString(), parent);
  if (dlg.exec() != QDialog::Accepted) return {};
  return dlg.Folder();
}

void RunWaiting(QWidget* parent, const QString& kind, const std::function<void()>& run) {
  TfrmWaitDlg wait(parent);
  wait.SelectAnimation(TfrmWaitDlg::Animation::FindFile);
  wait.show();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Restores the cursor even when the run throws; the wait window goes as its scope ends.
  const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  RunNamingKind(kind, run);
}

}  // namespace portalfrm
