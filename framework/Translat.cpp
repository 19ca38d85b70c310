#include "Translat.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScrollArea>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <QTranslator>
#include <QVBoxLayout>
#include <QScopeGuard>
#include <algorithm>

#include "platform/widgets/MsgDlg.h"
#include "General.h"
#include "platform/widgets/FitScreen.h"
#include "SysMems.h"
#include "platform/data/Dataset.h"
#include "platform/settings/SettingsStore.h"
#include "platform/widgets/Tag.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/Translatable.h"
#include "platform/widgets/DialogLayout.h"

// The open windows of the program (FormFuc), retranslated when the language changes.
QList<QWidget*> ScreenForms();

TTranslator* Translator = nullptr;

namespace {
const QString kHeader = QStringLiteral("QUORVEL DICTIONARY 1");

int columnOf(int language) { return (language == 1 || language == 2) ? language : 0; }
QString keyOf(const QString& s) { return s.toCaseFolded(); }

QString escapeCol(const QString& s) {
  QString out;
  out.reserve(s.size());
  for (QChar c : s) {
    if (c == u'\\') out += QStringLiteral("\\\\");
    else if (c == u'\t') out += QStringLiteral("\\t");
    else if (c == u'\n') out += QStringLiteral("\\n");
    else if (c == u'\r') continue;
    else out += c;
  }
  return out;
}

QString unescapeCol(const QString& s) {
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] == u'\\' && i + 1 < s.size()) {
      const QChar n = s[++i];
      if (n == u't') out += u'\t';
      else if (n == u'n') out += u'\n';
      else if (n == u'\\') out += u'\\';
      else { out += u'\\'; out += n; }
    } else {
      out += s[i];
    }
  }
  return out;
}

// True when w sits in a layout of its parent (then the layout sizes it).
bool inLayout(const QLayout* l, const QWidget* w) {
  if (!l) return false;
  for (int i = 0; i < l->count(); ++i) {
    QLayoutItem* it = l->itemAt(i);
    if (it->widget() == w) return true;
    if (it->layout() && inLayout(it->layout(), w)) return true;
  }
  return false;
}

// A control placed by hand grows to show a longer text.
void growToFit(QWidget* w) {
  if (!w || w->isWindow() || !w->parentWidget()) return;
  if (inLayout(w->parentWidget()->layout(), w)) return;
  const QSize hint = w->sizeHint();
  if (hint.isValid() && hint.width() > w->width()) w->resize(hint.width(), w->height());
}

// Every window of the program translates itself from English when it is shown: one filter on
// the application sees each window's show and translates it before the window's own show handler
// runs (so a window measures itself in the language it shows). Left alone: popups and tool tips,
// message boxes (their texts stay as written), Qt's own dialogs (file, print, input and the like),
// the report preview and designer of the platform layer (they carry Qt's own texts), and a window
// marked "NoTranslate".
bool translatesOnShow(QWidget* w) {
  if (!w->isWindow() || w->property("NoTranslate").toBool() || qobject_cast<const QMessageBox*>(w)) return false;
  if (!ScreenForms().contains(w)) return false;  // a popup, a tool tip
  const QLatin1StringView cls(w->metaObject()->className());
  if (cls.startsWith(QLatin1StringView("qv::"))) return false;
  return !cls.startsWith(u'Q') || cls == QLatin1StringView("QDialog") || cls == QLatin1StringView("QWidget") ||
         cls == QLatin1StringView("QMainWindow");
}

class TranslateOnShow : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show && !e->spontaneous() && o->isWidgetType() &&
        translatesOnShow(static_cast<QWidget*>(o))) {
      TranslateForm(o);
      // Measured in the language it shows, a dialog fits the screen (a Tfrm fits itself).
      if (!o->inherits("Tfrm")) FitDialogToScreen(static_cast<QWidget*>(o));
    }
    return false;
  }
};

// The report preview of the platform layer names its tool bar's buttons and zooms in English
// (Qt's tr): they are given in the language of the interface as the preview is made.
class PreviewWords : public QTranslator {
 public:
  using QTranslator::QTranslator;
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char* disambiguation, int n) const override {
    Q_UNUSED(disambiguation);
    Q_UNUSED(n);
    if (!Translator || !context || !source || !QByteArrayView(context).startsWith("qv::report::ReportPreview")) return {};
    const QString english = QString::fromUtf8(source);
    if (!TTranslator::IsInterfaceText(english)) return {};
    const QString shown = Translator->Tr(english);
    return shown == english.trimmed() ? QString() : shown;
  }
};

void installTranslateOnShow() {
  static QPointer<TranslateOnShow> filter;
  if (filter || !qApp) return;
  filter = new TranslateOnShow(qApp);
  qApp->installEventFilter(filter);
  QCoreApplication::installTranslator(new PreviewWords(qApp));
}

// Composite Qt controls whose inner parts are not interface texts of ours.
bool isOpaque(const QObject* o) {
  return qobject_cast<const QAbstractSpinBox*>(o) || qobject_cast<const QComboBox*>(o) ||
         qobject_cast<const QCalendarWidget*>(o) || qobject_cast<const QAbstractItemView*>(o) ||
         qobject_cast<const QLineEdit*>(o) || qobject_cast<const QAbstractScrollArea*>(o);
}

// The dictionary's row for a grid column whose English title means something else elsewhere,
// by the field the column shows: a Chinese name titled "Name" beside the student's name is the
// Chinese name ("Name (Chinese name)"), not a second "Name"; a pupil's "Position" among his
// brothers and sisters (CHILDNO) is no rank. Empty: the title's own row.
QString ColumnDictionaryRow(const QString& title, const QString& field) {
  const auto is = [&title](const char* english) {
    return title.trimmed().compare(QLatin1String(english), Qt::CaseInsensitive) == 0;
  };
  if (is("Name") && field.trimmed().endsWith(QStringLiteral("CNAME"), Qt::CaseInsensitive))
    return QStringLiteral("Name (Chinese name)");
  if (is("Position") && field.trimmed().compare(QStringLiteral("CHILDNO"), Qt::CaseInsensitive) == 0)
    return QStringLiteral("Position in house");
  return {};
}
}  // namespace

// ----- TTranslator ------------------------------------------------------------------------------

QString TTranslator::DictionaryFileName() {
  return qv::settings::ConfigDir() + QStringLiteral("/quorvel.dic");
}

QString TTranslator::ColumnName(int language) {
  switch (columnOf(language)) {
    case 1: return QStringLiteral("Chinese");
    case 2: return QStringLiteral("Malay");
    default: return QStringLiteral("English");
  }
}

TTranslator::TTranslator(QObject* owner, const QString& fileName, const QString& installedFile)
    : QObject(owner), fileName_(fileName.isEmpty() ? DictionaryFileName() : fileName) {
  // The dictionary that comes with the installation: read until the user has his own, and its
  // translations brought into his own copy where that still holds only the English.
  const QString installed = !installedFile.isEmpty() ? installedFile
                            : fileName.isEmpty()     ? InstalledDictionaryFileName()
                                                     : QString();
  QString source = fileName_;
  if (!QFileInfo::exists(source) && !installed.isEmpty() && QFileInfo::exists(installed)) source = installed;
  if (QFileInfo::exists(source)) {
    const QString err = LoadFile(source, rows_);
    if (err.isEmpty()) {
      // Rows of data an older run collected (never translated) are no interface texts.
      const auto junk = std::remove_if(rows_.begin(), rows_.end(), [](const TDictionaryRow& r) {
        return r.Col[0] == r.Col[1] && r.Col[0] == r.Col[2] && !IsInterfaceText(r.Col[0]);
      });
      if (junk != rows_.end()) {
        rows_.erase(junk, rows_.end());
        modified_ = true;
      }
      if (source != installed && !installed.isEmpty() && QFileInfo::exists(installed)) mergeInstalled(installed);
    }
    if (!err.isEmpty()) {
      rows_.clear();
      loadFailed_ = true;
      MessageDlg(TMsgKind::Warning, QStringLiteral("The dictionary file %1 cannot be read (%2).\nThe program is shown in English.")
                     .arg(source, err));
    }
  }
  if (!Translator) Translator = this;
  installTranslateOnShow();
  // The run ends while the settings object still knows the user (the application's children may
  // go in any order afterwards).
  if (QCoreApplication::instance())
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &TTranslator::SaveOnExit);
  qv::settings::RegistryKey reg;
  const int stored = reg.ReadInteger(QStringLiteral("Default"), QStringLiteral("LanguageID"), 0);
  if (!loadFailed_) SetLanguageID(stored);
  languageChanged_ = false;
}

QString TTranslator::InstalledDictionaryFileName() {
  // Beside the program in the build tree, in ../share/quorvel from it where it is installed.
  const QString found = qv::settings::ProgramDataFile(QStringLiteral("quorvel.dic"));
  return found.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/quorvel.dic") : found;
}

const std::vector<TDictionaryRow>& TTranslator::EarlierTranslations() {
  static const std::vector<TDictionaryRow> rows = [] {
    Q_INIT_RESOURCE(dictionary);
    std::vector<TDictionaryRow> out;
    LoadFile(QStringLiteral(":/dictionary/DictionaryHistory.txt"), out, false);
    return out;
  }();
  return rows;
}

// A user's dictionary grown by running in English holds the English text in all three columns;
// the installed dictionary's translation fills such a column, and its rows the user's copy lacks
// are added. His copy was written with the rows of the dictionary installed at the time: a
// column still holding what an earlier installed dictionary gave takes the corrected word. A
// translation the user made himself stays.
void TTranslator::mergeInstalled(const QString& installed) {
  std::vector<TDictionaryRow> shipped;
  if (!LoadFile(installed, shipped).isEmpty()) return;
  QHash<QString, std::array<QSet<QString>, 3>> earlier;
  for (const TDictionaryRow& r : EarlierTranslations())
    for (int c : {int(Chinese), int(Malay)}) earlier[keyOf(r.Col[0])][c].insert(r.Col[c]);
  for (TDictionaryRow& s : shipped) {
    const int row = FindRow(English, s.Col[0]);
    if (row < 0) {
      rows_.push_back(std::move(s));
      indexValid_ = false;
      modified_ = true;
      continue;
    }
    TDictionaryRow& mine = rows_[size_t(row)];
    const auto given = earlier.constFind(keyOf(s.Col[0]));
    for (int c : {int(Chinese), int(Malay)})
      if ((mine.Col[c].isEmpty() || mine.Col[c] == mine.Col[0] ||
           (given != earlier.constEnd() && given->at(size_t(c)).contains(mine.Col[c]))) &&
          s.Col[c] != mine.Col[c] && !s.Col[c].isEmpty()) {
        mine.Col[c] = s.Col[c];
        indexValid_ = false;
        modified_ = true;
      }
  }
}

void TTranslator::SaveOnExit() {
  const bool privileged = SysMem && (SysMem->Supervisor || SysMem->ServiceUser);
  if (modified_ && privileged && !loadFailed_) Save();
}

TTranslator::~TTranslator() {
  SaveOnExit();
  if (!loadFailed_ || languageChanged_) SaveLanguage();
  if (Translator == this) Translator = nullptr;
}

void TTranslator::SaveLanguage() const {
  qv::settings::RegistryKey reg;
  reg.WriteInteger(QStringLiteral("Default"), QStringLiteral("LanguageID"), language_);
}

void TTranslator::SetLanguageID(int value) {
  if (value == language_) return;
  const int previous = language_;
  language_ = value;
  languageChanged_ = true;
  for (QWidget* form : ScreenForms()) {
    TranslateComponent(form, previous);
    // The hint of the moment (a menu item's) in the new language too.
    if (auto* main = qobject_cast<QMainWindow*>(form))
      if (auto* bar = main->findChild<QStatusBar*>(); bar && !bar->currentMessage().isEmpty())
        bar->showMessage(TranslateText(bar->currentMessage(), previous, language_));
  }
  Q_EMIT LanguageChanged();
}

std::vector<TDictionaryRow>& TTranslator::MutableRows() {
  indexValid_ = false;
  return rows_;
}

void TTranslator::SortRows() {
  std::stable_sort(rows_.begin(), rows_.end(), [](const TDictionaryRow& a, const TDictionaryRow& b) {
    return a.Col[0].compare(b.Col[0], Qt::CaseInsensitive) < 0;
  });
  indexValid_ = false;
}

void TTranslator::rebuildIndex() const {
  for (auto& h : index_) h.clear();
  for (int r = 0; r < int(rows_.size()); ++r)
    for (int c = 0; c < 3; ++c) {
      const QString k = keyOf(rows_[r].Col[c]);
      if (!k.isEmpty() && !index_[c].contains(k)) index_[c].insert(k, r);
    }
  indexValid_ = true;
}

int TTranslator::FindRow(int column, const QString& text) const {
  if (!indexValid_) rebuildIndex();
  return index_[columnOf(column)].value(keyOf(text), -1);
}

// The rules of one text:
// 1. Blanks around the text are dropped; "-" (a menu separator) stays as it is.
// 2. A trailing "..." is set aside.
// 3. Accelerator: the first "&" not at the end and followed by neither a blank nor "&" marks
//    it. In English text the "&" alone is removed; in Chinese or Malay text the accelerator
//    stands as the prefix "(&X) ", which is removed whole.
// 4. The row whose fromColumn equals the text (without regard to case) gives the toColumn text,
//    followed by the "..." set aside, with the accelerator put back: in Chinese or Malay as the
//    prefix "(&X) " (X in capitals); in English as "&" before the first occurrence of the letter
//    (or before the text when it does not occur). An empty target column counts as not found.
// 5. Not found: in English (from and to English) a row with the text in all three columns is
//    added; the text is given back as it came, trimmed.
QString TTranslator::TranslateText(const QString& textIn, int fromColumn, int toColumn) {
  fromColumn = columnOf(fromColumn);
  toColumn = columnOf(toColumn);
  QString text = textIn.trimmed();
  const QString result = text;
  if (text.isEmpty() || text == QStringLiteral("-")) return result;
  QString dots;
  if (text.endsWith(QStringLiteral("..."))) {
    dots = QStringLiteral("...");
    text.chop(3);
  }
  QChar accel;
  const qsizetype amp = text.indexOf(u'&');
  if (amp >= 0 && amp < text.size() - 1 && text[amp + 1] != u' ' && text[amp + 1] != u'&') {
    accel = text[amp + 1];
    if (fromColumn != English && amp >= 1 && amp + 3 < text.size() && text[amp - 1] == u'(' &&
        text[amp + 2] == u')' && text[amp + 3] == u' ')
      text.remove(amp - 1, 5);
    else
      text.remove(amp, 1);
  }
  const int row = FindRow(fromColumn, text);
  if (row >= 0 && !rows_[row].Col[toColumn].isEmpty()) {
    // A word the other language uses alike ("SMM", a name) keeps the case it came in.
    const QString& found = rows_[row].Col[toColumn];
    QString out = (found.compare(rows_[row].Col[fromColumn], Qt::CaseInsensitive) == 0 ? text : found) + dots;
    if (!accel.isNull()) {
      if (toColumn != English) {
        out = QStringLiteral("(&") + accel.toUpper() + QStringLiteral(") ") + out;
      } else {
        const qsizetype at = out.indexOf(accel, 0, Qt::CaseInsensitive);
        out.insert(at < 0 ? 0 : at, u'&');
      }
    }
    return out;
  }
  if (row < 0 && columnOf(language_) == English && fromColumn == English && toColumn == English &&
      !text.isEmpty() && text.size() <= MaxTextLength && IsInterfaceText(text)) {
    rows_.push_back(TDictionaryRow{{text, text, text}});
    if (indexValid_)
      for (int c = 0; c < 3; ++c) index_[c].insert(keyOf(text), int(rows_.size()) - 1);
    modified_ = true;
  }
  return result;
}

bool TTranslator::IsInterfaceText(const QString& textIn) {
  const QString text = textIn.trimmed();
  int letters = 0, digits = 0;
  for (QChar c : text) {
    if (c.isLetter()) ++letters;
    else if (c.isDigit()) ++digits;
  }
  if (letters == 0 || digits >= letters) return false;
  // A path ("/home/...", "~/...", "C:\\...", "\\\\server\\..."), an address ("https://..."), or a
  // relative path of several folders written without blanks.
  static const QRegularExpression pathLike(QStringLiteral(R"(^(?:[/\\~]|[A-Za-z]:[/\\]|[A-Za-z][A-Za-z0-9+.-]*://))"));
  if (pathLike.match(text).hasMatch()) return false;
  if (!text.contains(u' ') && (text.count(u'/') + text.count(u'\\') >= 2 || text.contains(u'@'))) return false;
  return true;
}

void TTranslator::TranslateComponent(QObject* component, int fromLanguage) {
  if (!component) return;
  const int from = columnOf(fromLanguage);
  const int to = columnOf(language_);
  walkTexts(component, [this, from, to](QObject* o, const QString& slot, const QString& text) {
    return translateSlot(o, slot, text, from, to);
  });
  // A window of a fixed size (made to fit its English texts) takes the size its texts need now.
  if (auto* w = qobject_cast<QWidget*>(component); w && w->isWindow() && w->layout() &&
                                                   w->minimumSize() == w->maximumSize()) {
    w->layout()->activate();
    const QSize need = w->layout()->totalSizeHint();
    if (need.isValid() && need != w->size()) w->setFixedSize(need);
  }
}

// A text a window shows is translated from the English it was designed in, which the control
// keeps (property "qvEnglish", by slot): two English texts may share a translation ("Process"
// and "Processing" are both "Proses"), and the text shown alone could not tell which one to go
// back to. A text the program has set since (it is no rendering of the kept English) is taken as
// it is, in the language it is claimed to be in.
QString TTranslator::translateSlot(QObject* o, const QString& slot, const QString& text, int from, int to) {
  // A control that keeps the English of a text itself (a grid's column titles) is translated from
  // it, whatever it shows now.
  // An item of a combo box that is a text of the program is translated from the English it keeps.
  static const QString entry = QStringLiteral("entry");
  if (slot.startsWith(entry))
    if (auto* box = qobject_cast<QComboBox*>(o)) {
      const int i = slot.mid(entry.size()).toInt();
      const QString english = qv::widgets::ItemDesignText(box, i);
      const QString key = box->itemData(i, qv::widgets::DictionaryKeyRole).toString();
      if (to == English || key.isEmpty() || FindRow(English, key) < 0) return TranslateText(english, English, to);
      return TranslateText(key, English, to);
    }
  // An item of a list that is a text of the program (a field's label) is translated from the
  // English it keeps.
  if (slot.startsWith(entry))
    if (auto* list = qobject_cast<QListWidget*>(o)) {
      const QListWidgetItem* it = list->item(slot.mid(entry.size()).toInt());
      const QString english = it ? it->data(qv::widgets::DesignTextRole).toString() : QString();
      if (!english.isEmpty()) return TranslateText(english, English, to);
    }
  static const QString item = QStringLiteral("item");
  if (slot.startsWith(item))
    if (auto* t = dynamic_cast<qv::widgets::Translatable*>(o)) {
      const int i = slot.mid(item.size()).toInt();
      const QString key = t->TranslatableKey(i);
      if (!key.trimmed().isEmpty()) {
        const QString row = ColumnDictionaryRow(key, t->TranslatableField(i));
        if (to != English && !row.isEmpty() && FindRow(English, row) >= 0) return TranslateText(row, English, to);
        return TranslateText(key, English, to);
      }
    }
  // A caption whose English word means something else elsewhere ("Title": a co-curriculum post,
  // a sheet's heading) names the dictionary's row for it ("Title (heading)"): a label's or
  // button's text, a group box's or window's title.
  if (const QString key = o->property("DictionaryKey").toString();
      !key.isEmpty() && (slot == QStringLiteral("text") || slot == QStringLiteral("title"))) {
    QVariantMap kept = o->property("qvEnglish").toMap();
    if (!kept.contains(slot)) {
      kept.insert(slot, from == English ? text.trimmed() : TranslateText(text, from, English));
      o->setProperty("qvEnglish", kept);
    }
    const QString english = kept.value(slot).toString();
    if (to == English || FindRow(English, key) < 0) return TranslateText(english, English, to);
    return TranslateText(key, English, to);
  }
  static const char* const kEnglish = "qvEnglish";
  QVariantMap kept = o->property(kEnglish).toMap();
  const QString english = kept.value(slot).toString();
  const QString shown = text.trimmed();
  // (Without regard to case, as the dictionary: a field label is shown in proper case.)
  const auto renders = [&](int column) {
    return TranslateText(english, English, column).compare(shown, Qt::CaseInsensitive) == 0;
  };
  if (!english.isEmpty()) {
    if (renders(from)) return TranslateText(english, English, to);
    if (from != to && renders(to)) return shown;  // already so
  }
  const QString design = from == English ? shown : TranslateText(shown, from, English);
  kept.insert(slot, design);
  o->setProperty(kEnglish, kept);
  return TranslateText(shown, from, to);
}

void TTranslator::TranslateControl(QObject* control) {
  if (!control) return;
  const int to = columnOf(language_);
  walkObject(control, [this, to](QObject* o, const QString& slot, const QString& text) {
    return translateSlot(o, slot, text, English, to);
  });
}

QStringList TTranslator::InterfaceTexts(QObject* component) {
  QStringList texts;
  collecting_ = true;
  const auto done = qScopeGuard([this] { collecting_ = false; });
  walkTexts(component, [&texts](QObject*, const QString& slot, const QString& text) {
    // A field nobody gave a label shows its name, a code ("Stuid"), in every language.
    static const QString field = QStringLiteral("field:");
    if (slot.startsWith(field) && !text.contains(u' ') &&
        text.compare(ProperCase(slot.mid(field.size())), Qt::CaseInsensitive) == 0)
      return text;
    texts << text.trimmed();
    return text;
  });
  return texts;
}

void TTranslator::walkTexts(QObject* component, const TextMap& map) {
  if (!component) return;
  if (auto* w = qobject_cast<QWidget*>(component); w && w->isWindow()) {
    if (w->objectName().compare(QStringLiteral("frmMain"), Qt::CaseInsensitive) != 0 &&
        !w->windowTitle().isEmpty())
      w->setWindowTitle(map(w, QStringLiteral("title"), w->windowTitle()));
  }
  for (QObject* child : component->children()) walkObject(child, map);
}

// Every interface text of o and of the objects it holds goes through map.
void TTranslator::walkObject(QObject* o, const TextMap& map) {
  auto* w = qobject_cast<QWidget*>(o);
  // Another window translates itself when it is shown; menus belong to this one.
  if (w && w->isWindow() && !qobject_cast<QMenu*>(w)) return;
  const auto mapped = [&map, o](const QString& slot, const QString& text) {
    return text.trimmed().isEmpty() ? text : map(o, slot, text);
  };

  // The hints, also of a control whose text is no caption (a navigator's glyphs).
  if (w && !w->toolTip().isEmpty()) w->setToolTip(mapped(QStringLiteral("tip"), w->toolTip()));
  // The hint the status bar shows for a control.
  if (w && !w->statusTip().isEmpty()) w->setStatusTip(mapped(QStringLiteral("status"), w->statusTip()));
  if (o->property("NoTranslate").toBool()) return;

  if (auto* label = qobject_cast<QLabel*>(o)) {
    // A label with a negative Tag shows data.
    if (qv::widgets::GetTag(label) >= 0 && !label->text().isEmpty()) {
      label->setText(mapped(QStringLiteral("text"), label->text()));
      growToFit(label);
    }
  } else if (auto* btn = qobject_cast<QAbstractButton*>(o)) {
    if (!btn->text().isEmpty()) {
      btn->setText(mapped(QStringLiteral("text"), btn->text()));
      growToFit(btn);
    }
  } else if (auto* box = qobject_cast<QGroupBox*>(o)) {
    if (!box->title().isEmpty()) {
      box->setTitle(mapped(QStringLiteral("title"), box->title()));
      growToFit(box);
    }
  } else if (auto* tabs = qobject_cast<QTabWidget*>(o)) {
    // Every tab's title shows whole, side by side: the tab widget is as wide as its tabs need,
    // never scrolling them.
    if (!collecting_) tabs->setUsesScrollButtons(false);
    for (int i = 0; i < tabs->count(); ++i) {
      if (!tabs->tabText(i).isEmpty()) tabs->setTabText(i, mapped(QStringLiteral("tab%1").arg(i), tabs->tabText(i)));
      if (!tabs->tabToolTip(i).isEmpty()) tabs->setTabToolTip(i, mapped(QStringLiteral("tabtip%1").arg(i), tabs->tabToolTip(i)));
    }
  } else if (auto* menu = qobject_cast<QMenu*>(o)) {
    if (!menu->title().isEmpty()) menu->setTitle(mapped(QStringLiteral("title"), menu->title()));
  } else if (auto* act = qobject_cast<QAction*>(o)) {
    if (!act->isSeparator() && !act->text().isEmpty()) act->setText(mapped(QStringLiteral("text"), act->text()));
    if (!act->statusTip().isEmpty()) act->setStatusTip(mapped(QStringLiteral("status"), act->statusTip()));
  }
  if (auto* grid = qobject_cast<qv::widgets::DBGrid*>(o)) {
    watchGrid(grid);
    if (!collecting_) grid->ClearTranslations();
  }
  if (auto* t = dynamic_cast<qv::widgets::Translatable*>(o)) {
    for (int i = 0; i < t->TranslatableCount(); ++i) {
      const QString s = t->TranslatableText(i);
      if (!s.trimmed().isEmpty()) t->SetTranslatedText(i, map(o, QStringLiteral("item%1").arg(i), s));
    }
  }
  if (auto* ds = qobject_cast<Dataset*>(o); ds && ds->Tag >= 0) {
    walkFields(ds, map);
    watchFields(ds);
  }

  // A scrolled page is ours: its texts are walked, not the area's own parts.
  if (auto* area = qobject_cast<QScrollArea*>(o)) {
    if (area->widget()) walkObject(area->widget(), map);
    return;
  }
  // An edit's grey hint while it is empty, and the buttons inside it (a date edit's calendar)
  // with hints of their own.
  if (auto* edit = qobject_cast<QLineEdit*>(o)) {
    if (!edit->placeholderText().isEmpty())
      edit->setPlaceholderText(mapped(QStringLiteral("placeholder"), edit->placeholderText()));
    for (QAction* a : edit->actions())
      if (a->text().isEmpty() && !a->toolTip().isEmpty()) a->setToolTip(map(a, QStringLiteral("tip"), a->toolTip()));
  }
  if (auto* box = qobject_cast<QComboBox*>(o); box && !box->isEditable()) {
    bool changed = false;
    for (int i = 0; i < box->count(); ++i)
      if (qv::widgets::IsFixedItem(box, i)) {
        const QString shown = mapped(QStringLiteral("entry%1").arg(i), box->itemText(i));
        if (shown != box->itemText(i)) {
          box->setItemText(i, shown);
          changed = true;
        }
      }
    // The box measures its items anew (it keeps the size of the first ones it showed).
    if (changed) {
      const auto policy = box->sizeAdjustPolicy();
      box->setSizeAdjustPolicy(policy == QComboBox::AdjustToContents ? QComboBox::AdjustToContentsOnFirstShow
                                                                     : QComboBox::AdjustToContents);
      box->setSizeAdjustPolicy(policy);
      growToFit(box);
    }
  }
  if (auto* list = qobject_cast<QListWidget*>(o))
    for (int i = 0; i < list->count(); ++i)
      if (QListWidgetItem* it = list->item(i); it->data(qv::widgets::DesignTextRole).isValid())
        it->setText(mapped(QStringLiteral("entry%1").arg(i), it->text()));
  if (isOpaque(o)) return;
  for (QObject* child : o->children()) walkObject(child, map);
}

// A dataset's field labels: "_" become blanks and the label is put into proper case, then
// translated (STU_NAME shows as "Stu Name").
void TTranslator::walkFields(Dataset* ds, const TextMap& map) {
  if (!collecting_) ds->setProperty("qvFieldsWalked", ds->FieldsVersion());
  for (int i = 0; i < ds->FieldCount(); ++i) {
    Field& f = ds->Fields(i);
    if (!f.IsDataField()) continue;
    // A label of its own (a screen caption) is translated as written.
    const bool own = f.DisplayLabel().compare(f.FieldName(), Qt::CaseInsensitive) != 0;
    // A label is plain text: an "&" in it ("Class Monitor (1&2)") is no accelerator mark, so it
    // goes through the dictionary doubled, as a caption writes it.
    QString label = own ? f.DisplayLabel() : ProperCase(QString(f.DisplayLabel()).replace(u'_', u' '));
    label.replace(QStringLiteral("&"), QStringLiteral("&&"));
    if (!label.trimmed().isEmpty())
      f.SetDisplayLabel(
          map(ds, QStringLiteral("field:") + f.FieldName(), label).replace(QStringLiteral("&&"), QStringLiteral("&")));
  }
}

// A query makes its fields anew at every open, labelled in English, also when it opens after its
// window was translated (a page filled once the window is up, a detail re-read at every scroll):
// they are translated into the current language as it opens.
// A grid given columns or a fixed list while its window is up shows them in the language of the
// interface at once.
void TTranslator::watchGrid(qv::widgets::DBGrid* grid) {
  if (collecting_ || grid->property("qvTextsWatched").toBool()) return;
  grid->setProperty("qvTextsWatched", true);
  connect(grid, &qv::widgets::DBGrid::TranslatableTextsAdded, grid, [self = QPointer<TTranslator>(this), grid] {
    // In English the texts show as they are given (nothing to collect from a window's data).
    if (self && self == Translator && self->language_ != English) self->TranslateControl(grid);
  });
}

void TTranslator::watchFields(Dataset* ds) {
  if (ds->property("qvFieldsWatched").toBool()) return;
  ds->setProperty("qvFieldsWatched", true);
  connect(ds, &Dataset::StateChanged, ds, [self = QPointer<TTranslator>(this), ds] {
    if (!self || self != Translator || !ds->Active() ||
        ds->property("qvFieldsWalked").toULongLong() == ds->FieldsVersion())
      return;
    const int to = columnOf(self->language_);
    self->walkFields(ds, [&self, to](QObject* o, const QString& slot, const QString& text) {
      return self->translateSlot(o, slot, text, English, to);
    });
  });
}


QString TTranslator::LoadFile(const QString& fileName, std::vector<TDictionaryRow>& rows, bool unique) {
  rows.clear();
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) return f.errorString();
  // A dictionary of every interface text is well below a megabyte: a larger file is refused
  // before it is read (also one whose size is not known in advance).
  const QString tooLarge = QStringLiteral("larger than %1 MB").arg(MaxFileBytes / (1024 * 1024));
  if (f.size() > MaxFileBytes) return tooLarge;
  const QByteArray data = f.read(MaxFileBytes + 1);
  if (data.size() > MaxFileBytes) return tooLarge;
  QStringDecoder dec(QStringDecoder::Utf8);
  const QString text = dec(data);
  if (dec.hasError()) return QStringLiteral("not UTF-8 text");
  const QStringList lines = text.split(u'\n');
  if (lines.isEmpty() || lines[0].trimmed() != kHeader) return QStringLiteral("not a dictionary file");
  QSet<QString> seen;
  for (int i = 1; i < lines.size(); ++i) {
    QString line = lines[i];
    if (line.endsWith(u'\r')) line.chop(1);
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const QStringList parts = line.split(u'\t');
    if (parts.size() != 3) return QStringLiteral("line %1 does not hold three columns").arg(i + 1);
    TDictionaryRow row;
    for (int c = 0; c < 3; ++c) {
      row.Col[c] = unescapeCol(parts[c]);
      if (row.Col[c].size() > MaxTextLength)
        return QStringLiteral("line %1 has a text longer than %2 characters").arg(i + 1).arg(MaxTextLength);
    }
    if (row.Col[0].isEmpty()) return QStringLiteral("line %1 has no English text").arg(i + 1);
    const QString k = keyOf(row.Col[0]);
    if (unique && seen.contains(k)) continue;
    seen.insert(k);
    rows.push_back(std::move(row));
  }
  return {};
}

bool TTranslator::SaveFile(const QString& fileName, std::vector<TDictionaryRow> rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const TDictionaryRow& a, const TDictionaryRow& b) {
    return a.Col[0].compare(b.Col[0], Qt::CaseInsensitive) < 0;
  });
  QSaveFile f(fileName);
  if (!f.open(QIODevice::WriteOnly)) return false;
  QString out = kHeader + QStringLiteral("\n# English\tChinese\tMalay\n");
  for (const auto& r : rows) {
    if (r.Col[0].isEmpty()) continue;
    out += escapeCol(r.Col[0]) + u'\t' + escapeCol(r.Col[1]) + u'\t' + escapeCol(r.Col[2]) + u'\n';
  }
  f.write(out.toUtf8());
  return f.commit();
}

bool TTranslator::Save() {
  const bool ok = SaveFile(fileName_, rows_);
  if (ok) {
    modified_ = false;
    loadFailed_ = false;  // the file now holds what the user sees
  }
  return ok;
}

bool TTranslator::EditDictionary() { return ShowDictionaryEditor(fileName_); }

void TranslateForm(QObject* form) {
  if (Translator) Translator->TranslateComponent(form, TTranslator::English);
}

void TranslateControl(QObject* control) {
  if (Translator) Translator->TranslateControl(control);
}

QString TranslatedText(const QString& english) { return Translator ? Translator->Tr(english) : english; }

// ----- the dictionary editor ------------------------------------------------------------------

TDictionaryModel::TDictionaryModel(TTranslator* tr, QObject* parent)
    : QAbstractTableModel(parent), tr_(tr) {}

int TDictionaryModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(tr_->Rows().size());
}
int TDictionaryModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant TDictionaryModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  return tr_->Rows()[index.row()].Col[index.column()];
}

QVariant TDictionaryModel::headerData(int section, Qt::Orientation o, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (o == Qt::Horizontal) return TTranslator::ColumnName(section);
  return section + 1;
}

Qt::ItemFlags TDictionaryModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (editing_) f |= Qt::ItemIsEditable;
  return f;
}

bool TDictionaryModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!editing_ || !index.isValid() || role != Qt::EditRole) return false;
  QString text = value.toString().trimmed().left(TTranslator::MaxTextLength);
  if (index.column() == 0) {
    const int other = tr_->FindRow(0, text);
    if (!text.isEmpty() && other >= 0 && other != index.row()) {
      MessageDlg(TMsgKind::Error, QStringLiteral("Record Already Exist !"));
      return false;
    }
  }
  auto& rows = tr_->MutableRows();
  rows[index.row()].Col[index.column()] = text;
  tr_->SetModified();
  Q_EMIT dataChanged(index, index);
  return true;
}

bool TDictionaryModel::insertRows(int row, int count, const QModelIndex& parent) {
  if (parent.isValid() || !editing_) return false;
  beginInsertRows(parent, row, row + count - 1);
  auto& rows = tr_->MutableRows();
  rows.insert(rows.begin() + row, count, TDictionaryRow{});
  endInsertRows();
  tr_->SetModified();
  return true;
}

bool TDictionaryModel::removeRows(int row, int count, const QModelIndex& parent) {
  if (parent.isValid() || !editing_ || row < 0 || row + count > rowCount()) return false;
  beginRemoveRows(parent, row, row + count - 1);
  auto& rows = tr_->MutableRows();
  rows.erase(rows.begin() + row, rows.begin() + row + count);
  endRemoveRows();
  tr_->SetModified();
  return true;
}

void TDictionaryModel::DropEmptyRows() {
  beginResetModel();
  auto& rows = tr_->MutableRows();
  rows.erase(std::remove_if(rows.begin(), rows.end(), [](const TDictionaryRow& r) { return r.Col[0].isEmpty(); }),
             rows.end());
  endResetModel();
}

namespace {
class TDicGrid : public QTableView {
 public:
  using QTableView::QTableView;
  void CommitEditor() {
    if (state() != EditingState) return;
    if (QWidget* ed = QApplication::focusWidget(); ed && isAncestorOf(ed)) {
      commitData(ed);
      closeEditor(ed, QAbstractItemDelegate::NoHint);
    }
  }
};
}  // namespace

TfrmEdtDic::TfrmEdtDic(TTranslator* tr, const QString& fileName, QWidget* parent)
    : QDialog(parent), tr_(tr), fileName_(fileName) {
  setObjectName(QStringLiteral("frmEdtDic"));
  setWindowTitle(QStringLiteral("Edit Dictionary"));
  tr_->SortRows();
  model_ = new TDictionaryModel(tr_, this);
  grd = new TDicGrid(this);
  grd->setObjectName(QStringLiteral("grd"));
  grd->setModel(model_);
  const int w = grd->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 30;
  for (int c = 0; c < 3; ++c) grd->setColumnWidth(c, w);
  grd->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grd->installEventFilter(this);
  sBtnEdit = new QToolButton(this);
  sBtnEdit->setObjectName(QStringLiteral("sBtnEdit"));
  sBtnEdit->setText(QStringLiteral("&Edit"));
  sBtnEdit->setCheckable(true);
  btnPrint = new QPushButton(QStringLiteral("&Print"), this);
  btnPrint->setObjectName(QStringLiteral("btnPrint"));
  btnPreview = new QPushButton(QStringLiteral("Pre&view"), this);
  btnPreview->setObjectName(QStringLiteral("btnPreview"));
  btnClose = new QPushButton(QStringLiteral("Close"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  connect(sBtnEdit, &QToolButton::clicked, this, &TfrmEdtDic::sBtnEditClick);
  connect(btnPrint, &QPushButton::clicked, this, &TfrmEdtDic::btnPrintClick);
  connect(btnPreview, &QPushButton::clicked, this, &TfrmEdtDic::btnPreviewClick);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = qv::widgets::ButtonRow({btnPrint, btnPreview, btnClose}, {sBtnEdit});
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(grd, 1);
  lay->addLayout(buttons);
  resize(w * 3 + 80, 480);
}

TfrmEdtDic::~TfrmEdtDic() = default;

void TfrmEdtDic::sBtnEditClick() {
  if (sBtnEdit->isChecked() && tr_->LanguageID() != TTranslator::English) {
    MessageDlg(TMsgKind::Information, QStringLiteral("Only allow edit when current selected language is english !"));
    sBtnEdit->setChecked(false);
    return;
  }
  const bool on = sBtnEdit->isChecked();
  setUpdatesEnabled(false);
  static_cast<TDicGrid*>(grd)->CommitEditor();
  model_->SetEditing(on);
  grd->setEditTriggers(on ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
  if (on) {
    grd->setFocus();
    if (!grd->currentIndex().isValid() && model_->rowCount() > 0) grd->setCurrentIndex(model_->index(0, 0));
    if (grd->currentIndex().isValid()) grd->edit(grd->currentIndex());
  }
  setUpdatesEnabled(true);
}

bool TfrmEdtDic::eventFilter(QObject* o, QEvent* e) {
  if (o == grd && e->type() == QEvent::KeyPress && model_->Editing()) {
    auto* k = static_cast<QKeyEvent*>(e);
    const QModelIndex cur = grd->currentIndex();
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && cur.isValid()) {
      // Enter moves to the next cell, then to the next row.
      const int col = (cur.column() + 1) % 3;
      const int row = cur.column() == 2 ? cur.row() + 1 : cur.row();
      if (row < model_->rowCount()) grd->setCurrentIndex(model_->index(row, col));
      return true;
    }
    if (k->key() == Qt::Key_Insert) {
      const int row = cur.isValid() ? cur.row() : 0;
      model_->insertRows(row, 1);
      grd->setCurrentIndex(model_->index(row, 0));
      grd->edit(grd->currentIndex());
      return true;
    }
    if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier) && cur.isValid()) {
      if (MessageDlg(TMsgKind::Confirmation, QStringLiteral("Delete Record ?"), QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok)
        model_->removeRows(cur.row(), 1);
      return true;
    }
  }
  return QDialog::eventFilter(o, e);
}

QString TfrmEdtDic::ListingHtml() const {
  QString html = QStringLiteral("<h3>Dictionary Listing</h3><p>%1</p><table border=1 cellspacing=0 cellpadding=2>"
                                "<tr><th>English</th><th>Chinese</th><th>Malay</th></tr>")
                     .arg(QDateTime::currentDateTime().toString(ShortDateTimeFormat));
  for (const auto& r : tr_->Rows())
    html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>")
                .arg(r.Col[0].toHtmlEscaped(), r.Col[1].toHtmlEscaped(), r.Col[2].toHtmlEscaped());
  return html + QStringLiteral("</table>");
}

void TfrmEdtDic::btnPrintClick() {
  QPrinter printer;
  QPrintDialog dlg(&printer, this);
  if (dlg.exec() != QDialog::Accepted) return;
  QTextDocument doc;
  doc.setHtml(ListingHtml());
  doc.print(&printer);
}

void TfrmEdtDic::btnPreviewClick() {
  QPrinter printer;
  QPrintPreviewDialog dlg(&printer, this);
  dlg.setWindowState(Qt::WindowMaximized);
  connect(&dlg, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) {
    QTextDocument doc;
    doc.setHtml(ListingHtml());
    doc.print(p);
  });
  dlg.exec();
}

void TfrmEdtDic::done(int r) {
  if (!saved_) {
    static_cast<TDicGrid*>(grd)->CommitEditor();
    model_->DropEmptyRows();
    tr_->SortRows();
    const bool ok = fileName_ == tr_->FileName() ? tr_->Save() : TTranslator::SaveFile(fileName_, tr_->Rows());
    if (!ok)
      MessageDlg(TMsgKind::Error, QStringLiteral("The dictionary cannot be saved to %1 !").arg(fileName_));
    saved_ = true;
  }
  QDialog::done(r);
}

bool ShowDictionaryEditor(const QString& fileName) {
  if (!Translator) return false;
  TfrmEdtDic dlg(Translator, fileName);
  return dlg.exec() == QDialog::Accepted;
}
