/*
 * Builds a row of tool buttons and runs each press against the dataset of the bound data source. A
 * click goes to BtnClick, which makes its checks, calls the dataset and reports failures through
 * Guarded, so no exception reaches Qt's event loop from there. updateButtons then derives every
 * button's enabled state afresh from the dataset; the source's signals call it too, so moves made
 * elsewhere also show here. The button number is the shared key: it indexes both kDefs and
 * buttons_.
 */
#include "DBNavigator.h"

#include <QHBoxLayout>

#include "platform/data/Dataset.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"

namespace qv::widgets {

namespace {
struct BtnDef {
  const char* name;
  const char* glyph;
  const char* hint;
};
// Indexed by int(NavBtn), so the rows must stay in the order of the enum. The glyphs hold UTF-8
// text, while names and hints are read as Latin-1.
constexpr BtnDef kDefs[NavBtnCount] = {
    {"First", "|<", "First record"},   {"Prior", "<", "Prior record"},   {"Next", ">", "Next record"},
    {"Last", ">|", "Last record"},     {"Insert", "+", "Insert record"}, {"Delete", "-", "Delete record"},
    {"Edit", "^", "Edit record"},      {"Post", "\u2713", "Post edit"},  {"Cancel", "x", "Cancel edit"},
    {"Refresh", "\u21bb", "Refresh data"},
};
}  // namespace

QString DBNavigator::ButtonName(NavBtn b) { return QString::fromLatin1(kDefs[int(b)].name); }

DBNavigator::DBNavigator(QWidget* parent) : QWidget(parent) {
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  for (int i = 0; i < NavBtnCount; ++i) {
    auto* b = new QToolButton(this);
    b->setObjectName(QStringLiteral("nb") + QString::fromLatin1(kDefs[i].name));
    b->setText(QString::fromUtf8(kDefs[i].glyph));
    b->setProperty("NoTranslate", true);  // a glyph, not a caption; the hint is translated
    b->setToolTip(QString::fromLatin1(kDefs[i].hint));
    // Clicking a button leaves the keyboard focus in the control being typed in.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(true);
    connect(b, &QToolButton::clicked, this, [this, i] { BtnClick(NavBtn(i)); });
    lay->addWidget(b);
    buttons_[i] = b;
  }
  updateButtons();
}

void DBNavigator::SetDataSource(DataSource* source) {
  // Without this the former source would go on driving the buttons after a switch.
  for (const auto& c : conns_) disconnect(c);
  conns_.clear();
  source_ = source;
  if (source_) {
    conns_ << connect(source_, &DataSource::StateChanged, this, &DBNavigator::updateButtons);
    conns_ << connect(source_, &DataSource::DataChanged, this, [this](Field* f) {
      // A change that names a single field is skipped; only a null field updates the buttons.
      if (!f) updateButtons();
    });
  }
  updateButtons();
  Q_EMIT DataSourceChanged();
}

void DBNavigator::SetVisibleButtons(const QList<NavBtn>& list) {
  for (int i = 0; i < NavBtnCount; ++i) buttons_[i]->setVisible(list.contains(NavBtn(i)));
}

// Asks isHidden() because isVisible() is also false while the parent window is not shown.
bool DBNavigator::IsButtonVisible(NavBtn b) const { return !buttons_[int(b)]->isHidden(); }

void DBNavigator::SetHint(NavBtn b, const QString& hint) { buttons_[int(b)]->setToolTip(hint); }

// The checks, the action and OnClick share one guarded block, so a throw at any step skips the
// rest and gives false. Clicked is emitted last, when the buttons already show the new state.
bool DBNavigator::BtnClick(NavBtn b) {
  Dataset* ds = DataSet();
  if (!ds) return false;
  const bool ok = Guarded([&] {
    if (BeforeAction) BeforeAction(b);
    // The rights check of the dataset's provider, before anything is asked.
    if (ds->HasRightsProvider()) {
      const int mask = ds->RightsMask();
      auto need = [&](int bit, const char* msg) {
        // One bit per right: with a mask of 5 (binary 101) insert and delete pass, while edit
        // tests 5 & 2 = 0 and throws.
        if ((mask & (1 << bit)) == 0) throw ERightsError(QString::fromLatin1(msg));
      };
      if (b == NavBtn::nbInsert) need(0, "You have no rights to add record !");
      if (b == NavBtn::nbEdit) need(1, "You have no rights to edit record !");
      if (b == NavBtn::nbDelete) need(2, "You have no rights to delete record !");
    }
    // Any answer but OK, closing the box included, ends in the silent abort.
    if (b == NavBtn::nbDelete && ConfirmDelete &&
        MessageDlg(TMsgKind::Confirmation, QStringLiteral("Delete Record ?"), QMessageBox::No | QMessageBox::Ok,
                QMessageBox::No) != QMessageBox::Ok)
      Abort();
    switch (b) {
      case NavBtn::nbFirst: ds->First(); break;
      case NavBtn::nbPrior: ds->Prior(); break;
      case NavBtn::nbNext: ds->Next(); break;
      case NavBtn::nbLast: ds->Last(); break;
      case NavBtn::nbInsert: ds->Insert(); break;
      case NavBtn::nbDelete: ds->Delete(); break;
      case NavBtn::nbEdit: ds->Edit(); break;
      case NavBtn::nbPost: ds->Post(); break;
      case NavBtn::nbCancel: ds->Cancel(); break;
      case NavBtn::nbRefresh: ds->Refresh(); break;
    }
    if (OnClick) OnClick(b);
  });
  // Runs after a failure as well, since the dataset's state may have changed before the throw.
  updateButtons();
  if (ok) Q_EMIT Clicked(b);
  return ok;
}

void DBNavigator::updateButtons() {
  Dataset* ds = DataSet();
  // False for a null dataset, which keeps the later calls through ds from being reached.
  const bool active = ds && ds->Active();
  const bool editing = active && ds->IsEditing();
  const bool browsing = active && !editing;
  const bool canModify = active && !ds->ReadOnly();
  const bool empty = !active || ds->IsEmpty();
  // On the first or last row the buttons that would go past it are off at once, not only after a
  // click that found nothing there.
  const bool atFirst = !active || ds->Bof() || ds->RecNo() <= 1;
  // Record numbers count from 1: on row 5 of 5, Next and Last go off although Eof() may not be set
  // yet.
  const bool atLast = !active || ds->Eof() || ds->RecNo() >= ds->RecordCount();
  buttons_[int(NavBtn::nbFirst)]->setEnabled(browsing && !atFirst);
  buttons_[int(NavBtn::nbPrior)]->setEnabled(browsing && !atFirst);
  buttons_[int(NavBtn::nbNext)]->setEnabled(browsing && !atLast);
  buttons_[int(NavBtn::nbLast)]->setEnabled(browsing && !atLast);
  buttons_[int(NavBtn::nbInsert)]->setEnabled(canModify && !editing);
  // Unlike Insert and Edit, Delete stays on while a row is being edited, but needs a row to exist.
  buttons_[int(NavBtn::nbDelete)]->setEnabled(canModify && !empty);
  buttons_[int(NavBtn::nbEdit)]->setEnabled(canModify && !editing);
  buttons_[int(NavBtn::nbPost)]->setEnabled(editing);
  buttons_[int(NavBtn::nbCancel)]->setEnabled(editing);
  buttons_[int(NavBtn::nbRefresh)]->setEnabled(active);
}

}  // namespace qv::widgets
