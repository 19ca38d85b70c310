/*
 * Lists the open windows in a modal dialog and brings the chosen one to the front. The constructor
 * takes one snapshot of ScreenForms and fills windows_ and the list widget in step, so a row
 * number is also the index into windows_. ShowWindowList runs the dialog, asks SelectedWindow for
 * the choice and raises it once the dialog is gone.
 */
#include "WinList.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "FormFuc.h"
#include "Translat.h"
#include "platform/widgets/DialogLayout.h"
#include "platform/widgets/Tag.h"

TfrmWinList::TfrmWinList(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmWinList"));
  setWindowTitle(QStringLiteral("Windows List"));
  lstWindows = new QListWidget(this);
  lstWindows->setObjectName(QStringLiteral("lstWindows"));
  btnSwitchTo = new QPushButton(QStringLiteral("&Switch to"), this);
  btnSwitchTo->setObjectName(QStringLiteral("btnSwitchTo"));
  btnSwitchTo->setDefault(true);
  btnClose = new QPushButton(QStringLiteral("Close"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  connect(btnSwitchTo, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(lstWindows, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  auto* buttons = qv::widgets::ButtonRow({btnSwitchTo, btnClose});
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(lstWindows, 1);
  lay->addLayout(buttons);
  resize(360, 260);

  for (QWidget* w : ScreenForms()) {
    // (The main window's background, a window of its own with no caption, is no window to go to.)
    if (w == this || w == MainForm() || (w->parentWidget() == MainForm() && qv::widgets::GetTag(w) == 99) ||
        w->objectName().contains(QStringLiteral("frmWaitDlg"), Qt::CaseInsensitive))
      continue;
    windows_.append(w);
    lstWindows->addItem(w->windowTitle());
  }
  if (lstWindows->count() > 0) lstWindows->setCurrentRow(0);
}

QWidget* TfrmWinList::SelectedWindow() const {
  const int row = lstWindows->currentRow();
  // Row -1 (no selection, as in an empty list) gives nullptr. So does a window destroyed since the
  // list was built, because its QPointer has cleared itself.
  return row >= 0 && row < windows_.size() ? windows_[row].data() : nullptr;
}

void ShowWindowList() {
  // Held in a QPointer, so a window that dies while the dialog is torn down leaves null and is not
  // raised.
  QPointer<QWidget> chosen;
  {
    auto dlg = std::make_unique<TfrmWinList>();
    if (dlg->exec() == QDialog::Accepted) chosen = dlg->SelectedWindow();
  }  // the dialog goes before the window comes up
  if (chosen) BringFormToFront(chosen);
}
