#pragma once
// TTranslator: shows the interface, designed in English, in English, Chinese or Malay.
//
// One translator exists for the whole run (the global Translator, created before any window).
// Every window translates itself from English into the current language when it is shown
// (Tfrm), and changing the language retranslates every open window. While the program runs in
// English every interface text not yet in the dictionary is added to it, so the dictionary grows
// to cover the whole interface and translators fill in the other two columns in the editor.
//
// Dictionary file: "quorvel.dic" in the configuration folder. The copy installed beside the
// program is read when the user has none yet, and fills in the translations his own lacks. It is UTF-8 text of our own:
//
//   QUORVEL DICTIONARY 1
//   # a comment line
//   English<TAB>Chinese<TAB>Malay
//   ...
//
// The first line names the format. Every other non-empty line that does not begin with "#"
// holds one row of exactly three columns separated by TAB; inside a column "\t", "\n" and "\\"
// stand for a tab, a line break and a backslash. Each column holds at most 255 characters; the
// English column holds the text without its accelerator mark ("&") and without a trailing "...",
// and is unique without regard to case (a later duplicate is ignored). Rows are written sorted by
// English. A file that cannot be read, is malformed or is larger than 16 MB gives a warning and an empty dictionary:
// the interface stays in English and the unreadable file is never overwritten by the run (only
// the dictionary editor writes it then, on purpose).
//
// Language: 0 English, 1 Chinese, 2 Malay (anything else counts as English), stored in the
// registry store, subkey "Default", value "LanguageID".
#include <QAbstractTableModel>
#include <QDialog>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

class Dataset;
namespace qv::widgets {
class DBGrid;
}
class QTableView;
class QToolButton;
class QPushButton;

struct TDictionaryRow {
  std::array<QString, 3> Col;  // English, Chinese, Malay
};

class TTranslator : public QObject {
  Q_OBJECT
 public:
  enum Language { English = 0, Chinese = 1, Malay = 2 };
  static constexpr int MaxTextLength = 255;
  static constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;  // a larger dictionary file is refused

  // Loads the dictionary (fileName empty: DictionaryFileName()) and applies the stored language.
  // The installed dictionary (installedFile empty: InstalledDictionaryFileName(), when fileName is
  // empty too) is read when there is no such file, and otherwise fills the user's rows that hold
  // no translation yet or a translation an earlier installed dictionary gave (corrected since),
  // and adds the rows they lack; a translation the user made himself stays.
  explicit TTranslator(QObject* owner = nullptr, const QString& fileName = {}, const QString& installedFile = {});
  // Saves a changed dictionary when the user is a supervisor or the service user, and writes the
  // language back.
  ~TTranslator() override;

  static QString DictionaryFileName();  // <config folder>/quorvel.dic
  static QString InstalledDictionaryFileName();  // <program folder>/quorvel.dic
  QString FileName() const { return fileName_; }
  bool LoadFailed() const { return loadFailed_; }

  int LanguageID() const { return language_; }
  // Changes the language and retranslates every open window from the previous one, and the
  // message the status bar of a main window shows; then LanguageChanged is sent (a window that
  // draws texts of its own, a chart, draws them again).
  void SetLanguageID(int value);
  // Writes the language to the registry at once (the clerk's switch is kept if the program is
  // killed or the power goes before a clean exit).
  void SaveLanguage() const;

  // Translates a window (its caption unless it is the main window "frmMain") and every control,
  // action, grid and dual list it holds from fromLanguage into the current language.
  void TranslateComponent(QObject* component, int fromLanguage = English);
  // Translates one control of a window that is up (a grid given new columns since its window was
  // shown) and what it holds into the current language.
  void TranslateControl(QObject* control);
  // Translates one text from column fromColumn into column toColumn (see the rules in the .cpp).
  QString TranslateText(const QString& text, int fromColumn, int toColumn);
  // Translates a text from English into the current language.
  QString Tr(const QString& text) { return TranslateText(text, English, language_); }
  // The interface texts the translator would translate in a window, as they show now, in the
  // order of its walk (the window stays as it is). The label of a field that shows the field's
  // own name (a code, one word) is left out.
  QStringList InterfaceTexts(QObject* component);

  // Opens the dictionary editor; true when it was closed with OK.
  bool EditDictionary();

  // The dictionary. Rows stay in the order they were added; Sorted() gives them by English.
  const std::vector<TDictionaryRow>& Rows() const { return rows_; }
  std::vector<TDictionaryRow>& MutableRows();  // the editor's; indexes are rebuilt after
  void SortRows();
  int FindRow(int column, const QString& text) const;  // -1 when absent (case-insensitive)
  bool Modified() const { return modified_; }
  void SetModified() { modified_ = true; }

  // Dictionary file reading and writing (see the format above). Load answers an error text, or
  // an empty one on success; unique false keeps the rows of a repeated English text too.
  static QString LoadFile(const QString& fileName, std::vector<TDictionaryRow>& rows, bool unique = true);
  // The translations earlier dictionaries of the program gave and a newer one corrected
  // (app/DictionaryHistory.txt, compiled in): a row of a user's copy still holding one came from
  // the program and takes the installed dictionary's translation.
  static const std::vector<TDictionaryRow>& EarlierTranslations();
  static bool SaveFile(const QString& fileName, std::vector<TDictionaryRow> rows);
  bool Save();  // the dictionary to its file
  // At the end of the run (and at destruction): a changed dictionary is saved when the user is a
  // supervisor or the service user and the file was readable.
  void SaveOnExit();

  static QString ColumnName(int language);

  // True for a text that can be an interface text (a caption, label, menu item or message);
  // false for data a control happens to show: a text without letters (numbers, dates, times), a
  // file or folder path or an address, an e-mail address, or a text with as many digits as
  // letters ("1A", "2,097,152 KB"). Only interface texts are collected into the dictionary.
  static bool IsInterfaceText(const QString& text);

 Q_SIGNALS:
  void LanguageChanged();


 private:
  void rebuildIndex() const;
  void mergeInstalled(const QString& installed);
  // A text of an object, by its slot there ("text", "tip", "tab2", "field:NAME"), to the text to show.
  using TextMap = std::function<QString(QObject* o, const QString& slot, const QString& text)>;
  QString translateSlot(QObject* o, const QString& slot, const QString& text, int from, int to);
  // Every interface text of a window (its caption unless it is the main window, then each
  // control, action, grid and dual list it holds) goes through map, which answers the text to show.
  void walkTexts(QObject* component, const TextMap& map);
  void walkObject(QObject* o, const TextMap& map);
  void walkFields(Dataset* ds, const TextMap& map);
  void watchFields(Dataset* ds);
  void watchGrid(qv::widgets::DBGrid* grid);

  QString fileName_;
  std::vector<TDictionaryRow> rows_;
  mutable std::array<QHash<QString, int>, 3> index_;
  mutable bool indexValid_ = false;
  bool modified_ = false;
  bool loadFailed_ = false;
  int language_ = English;
  bool languageChanged_ = false;
  bool collecting_ = false;  // InterfaceTexts: the walk reads the texts and changes nothing
};

// The translator of the run, or none (tests, tools).
extern TTranslator* Translator;

// Translates a window from English when a translator exists (every window's show calls it).
void TranslateForm(QObject* form);
// Translates a control into the current language when a translator exists.
void TranslateControl(QObject* control);
// A text of the program's own, in English, in the current language (as it is without a
// translator). A text with places ("Total Students : %1") is translated before they are filled.
QString TranslatedText(const QString& english);

// ----- the dictionary editor ------------------------------------------------------------------

class TDictionaryModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TDictionaryModel(TTranslator* tr, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool insertRows(int row, int count, const QModelIndex& parent = {}) override;
  bool removeRows(int row, int count, const QModelIndex& parent = {}) override;
  void SetEditing(bool on) { editing_ = on; }
  bool Editing() const { return editing_; }
  // Drops rows whose English column is empty (left by an abandoned insert).
  void DropEmptyRows();

 private:
  TTranslator* tr_;
  bool editing_ = false;
};

class TfrmEdtDic : public QDialog {
  Q_OBJECT
 public:
  TfrmEdtDic(TTranslator* tr, const QString& fileName, QWidget* parent = nullptr);
  ~TfrmEdtDic() override;

  QTableView* grd = nullptr;
  QToolButton* sBtnEdit = nullptr;
  QPushButton* btnPrint = nullptr;
  QPushButton* btnPreview = nullptr;
  QPushButton* btnClose = nullptr;
  TDictionaryModel* Model() const { return model_; }

  void sBtnEditClick();
  QString ListingHtml() const;  // "Dictionary Listing"
  void btnPrintClick();
  void btnPreviewClick();

 protected:
  void done(int r) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  TTranslator* tr_;
  QString fileName_;
  TDictionaryModel* model_;
  bool saved_ = false;
};

// Shows the dictionary editor over the translator's dictionary modally; true when closed with OK.
bool ShowDictionaryEditor(const QString& fileName);
