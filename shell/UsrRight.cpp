/*
 * Shows entries in an available and a granted list and edits an eight-bit rights mask for the
 * granted ones. Load fills both lists and the table masks_, keyed by the value a list item
 * carries. The check boxes are only a view of the current granted item's mask, and a click writes
 * its bit into the masks of the selected items. Granted joins the target list with masks_, so
 * moving an item between the lists needs no bookkeeping here. The dialog feeds the panel with the
 * users and one window's rights, and Save hands the result to the data module.
 */
#include "UsrRight.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/widgets/MsgDlg.h"
#include "framework/DualLst.h"
#include "framework/General.h"
#include "framework/SysMems.h"
#include "framework/Translat.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/DialogLayout.h"

namespace {
constexpr int kObjectRole = Qt::UserRole + 1;  // where TDualLst keeps an item's value
// The index is the bit number in the mask, so reordering these captions would change what stored
// masks mean.
const char* const kBoxCaptions[4] = {"Allow Add", "Allow Edit", "Allow Delete", "Allow Print"};
}  // namespace

TRightsPanel::TRightsPanel(const QString& sourceCaption, const QString& targetCaption, QWidget* parent)
    : QWidget(parent) {
  DualLst = new TDualLst(this);
  DualLst->setObjectName(QStringLiteral("DualLst1"));
  DualLst->SetSourceCaption(sourceCaption);
  DualLst->SetTargetCaption(targetCaption);
  DualLst->TargetList()->setSelectionMode(QAbstractItemView::ExtendedSelection);
  DualLst->SourceList()->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grpRights = new QGroupBox(QStringLiteral("Form Level Rights"), this);
  grpRights->setObjectName(QStringLiteral("grpRights"));
  auto* grid = new QGridLayout(grpRights);
  for (int bit = 0; bit < 8; ++bit) {
    // Bits 4 to 7 take their captions from SysMem and stay hidden when the caption is empty or
    // SysMem is null. Bit 5, for example, reads ExtraFormRights[1] and sits in row 1, column 1.
    QString caption = bit < 4 ? QString::fromLatin1(kBoxCaptions[bit])
                              : (SysMem ? SysMem->ExtraFormRights[std::size_t(bit - 4)] : QString());
    auto* box = new QCheckBox(caption, grpRights);
    box->setObjectName(QStringLiteral("chkRight%1").arg(bit));
    box->setProperty("Tag", bit);
    box->setVisible(!caption.isEmpty());
    grid->addWidget(box, bit % 4, bit / 4);
    connect(box, &QCheckBox::clicked, this, [this, bit](bool on) { boxClicked(bit, on); });
    chkRights[std::size_t(bit)] = box;
  }
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(DualLst, 1);
  lay->addWidget(grpRights);
  connect(DualLst->TargetList(), &QListWidget::itemSelectionChanged, this, &TRightsPanel::showMask);
  if (Translator) connect(Translator, &TTranslator::LanguageChanged, this, &TRightsPanel::retranslate);
}

QString TRightsPanel::shown(const QString& key) const {
  const Entry e = entries_.value(key);
  // English is the lookup text for the translator, with Text standing in when it is empty; an
  // untranslated panel or an English interface shows Text as it is.
  if (!translated_ || !Translator || Translator->LanguageID() == TTranslator::English) return e.Text;
  return TranslatedText(e.English.isEmpty() ? e.Text : e.English);
}

void TRightsPanel::retranslate() {
  if (!translated_) return;
  for (QListWidget* list : {DualLst->SourceList(), DualLst->TargetList()}) {
    for (int i = 0; i < list->count(); ++i) {
      QListWidgetItem* item = list->item(i);
      const QString key = item->data(kObjectRole).toString();
      // Keys that Load added through keepUnknown are not in entries_, where shown would give an
      // empty text, so they keep the key as their text.
      if (entries_.contains(key)) item->setText(shown(key));
    }
    list->sortItems();
  }
}

void TRightsPanel::Load(const QList<Entry>& entries, const TRightsMap& granted, bool keepUnknown) {
  masks_.clear();
  entries_.clear();
  QList<TDualLstItem> avail, target;
  QSet<QString> known;
  for (const Entry& e : entries) {
    known.insert(e.Key);
    // This must come before the calls of shown below, which look the text up by key.
    entries_.insert(e.Key, e);
    // Keys are compared exactly, so the entries and the granted map must use the same letter case.
    if (granted.contains(e.Key)) {
      masks_[e.Key] = granted.value(e.Key);
      target.append({shown(e.Key), e.Key});
    } else {
      masks_[e.Key] = 0;
      avail.append({shown(e.Key), e.Key});
    }
  }
  // Only translated texts are sorted here; otherwise the caller's order stays.
  if (translated_)
    for (QList<TDualLstItem>* list : {&avail, &target})
      std::stable_sort(list->begin(), list->end(), [](const TDualLstItem& a, const TDualLstItem& b) {
        return a.Text.localeAwareCompare(b.Text) < 0;
      });
  // A granted key without an entry stays in the target list, after the sorted ones, so that
  // Granted returns it with its mask instead of losing it.
  if (keepUnknown)
    for (auto it = granted.begin(); it != granted.end(); ++it)
      if (!known.contains(it.key())) {
        masks_[it.key()] = it.value();
        target.append({it.key(), it.key()});
      }
  DualLst->SetSourceItems(avail);
  DualLst->SetTargetItems(target);
  silent_ = true;
  for (QCheckBox* b : chkRights) b->setChecked(false);
  silent_ = false;
}

// Being in the target list is what counts: an entry moved over with no box ticked is returned with
// mask 0. Masks of items moved out stay in masks_, so one loaded with 5 and moved out and back
// returns 5 again.
TRightsMap TRightsPanel::Granted() const {
  TRightsMap m;
  for (const TDualLstItem& it : DualLst->TargetItems()) {
    const QString key = it.Object.toString();
    m.insert(key, masks_.value(key));
  }
  return m;
}

void TRightsPanel::ClearGranted() {
  // Without zeroing the masks, an entry granted again later would bring its former rights back.
  for (auto it = masks_.begin(); it != masks_.end(); ++it) it.value() = 0;
  DualLst->ExcludeAll();
}

void TRightsPanel::SetEditable(bool on) {
  DualLst->SetReadOnly(!on);
  grpRights->setEnabled(on);
}

void TRightsPanel::showMask() {
  QListWidgetItem* cur = DualLst->TargetList()->currentItem();
  // With several items selected the boxes show the mask of the current one only; with no current
  // item they are all cleared.
  const int mask = cur ? masks_.value(cur->data(kObjectRole).toString()) : 0;
  silent_ = true;
  for (int bit = 0; bit < 8; ++bit) chkRights[std::size_t(bit)]->setChecked(TestBit(mask, bit));
  silent_ = false;
}

void TRightsPanel::boxClicked(int bit, bool on) {
  if (silent_) return;
  // The bit is changed in each item's own mask rather than the shown mask being copied to all, so
  // selected users or windows may differ in their other rights.
  for (QListWidgetItem* item : DualLst->TargetList()->selectedItems()) {
    const QString key = item->data(kObjectRole).toString();
    masks_[key] = ChangeBit(masks_.value(key), bit, on);
  }
}

// ---------------------------------------------------------------------------------------------

TfrmUsrRights::TfrmUsrRights(DbConnection& db, const QString& formName, QWidget* parent)
    : QDialog(parent), dm_(db), formName_(formName.trimmed().toUpper()) {
  setObjectName(QStringLiteral("frmUsrRights"));
  setWindowTitle(QStringLiteral("Set User Rights"));
  Panel = new TRightsPanel(QStringLiteral("Available Users"), QStringLiteral("Granted Users"), this);
  QList<TRightsPanel::Entry> entries;
  // The upper-case code is the key for the rights, while the list shows the code as stored.
  for (const TUserRow& u : dm_.Users()) entries.append({u.Code.toUpper(), u.Code});
  Panel->Load(entries, dm_.FormRights(formName_), true);
  btnSave = new QPushButton(QStringLiteral("&Save"), this);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  connect(btnSave, &QPushButton::clicked, this, [this] {
    if (Save()) accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = qv::widgets::ButtonRow({btnSave, btnCancel});
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(Panel, 1);
  lay->addLayout(buttons);
  resize(560, 420);
}

bool TfrmUsrRights::Save() {
  // A failure is rolled back by the data module and shown; the dialog stays open.
  return qv::widgets::Guarded([&] { dm_.SaveFormRights(formName_, Panel->Granted()); });
}

void ShowSetUserRightsDlg(DbConnection* connection, const QString& formName) {
  // A missing SysMem counts as no permission. Both checks come before the dialog is built, because
  // its constructor already reads users and rights from the database.
  if (!SysMem || !(SysMem->Supervisor || SysMem->ServiceUser)) {
    ShowInfo(QStringLiteral("Access Denied ! You Must Be A Supervisor To Set User Rights."));
    return;
  }
  if (!connection || !connection->Connected()) return;
  TfrmUsrRights dlg(*connection, formName);
  TranslateForm(&dlg);
  dlg.exec();
}
