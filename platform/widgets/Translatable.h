#pragma once
// A control whose interface texts are not plain Qt properties (grid column titles, the captions
// of a dual list) lists them here, so the translator can walk them like any caption.
#include <QComboBox>
#include <QListWidget>
#include <QString>

namespace qv::widgets {

class Translatable {
 public:
  virtual ~Translatable() = default;
  virtual int TranslatableCount() const = 0;
  virtual QString TranslatableText(int index) const = 0;
  virtual void SetTranslatedText(int index, const QString& text) = 0;
  // The English text the control keeps for a text it shows, when it keeps one: the translator
  // then translates from it whatever the control shows now. Empty: the shown text is all there is.
  virtual QString TranslatableKey(int) const { return {}; }
  // What the text names, when the control knows it (a grid column's field): a text whose English
  // word means something else elsewhere is translated by a row of its own for it.
  virtual QString TranslatableField(int) const { return {}; }
};

// The hint a list control shows while its list offers nothing (where its values are made), kept
// in English and shown in the language of the interface: the control's one translatable text.
class EmptyListHint : public Translatable {
 public:
  void SetEmptyHint(const QString& english) {
    emptyHint_ = shownHint_ = english;
    EmptyHintChanged();
  }
  const QString& EmptyHint() const { return shownHint_; }

  int TranslatableCount() const override { return emptyHint_.isEmpty() ? 0 : 1; }
  QString TranslatableText(int) const override { return shownHint_; }
  void SetTranslatedText(int, const QString& text) override {
    shownHint_ = text;
    EmptyHintChanged();
  }
  QString TranslatableKey(int) const override { return emptyHint_; }

 protected:
  // The hint shown changed (set, or translated).
  virtual void EmptyHintChanged() {}

 private:
  QString emptyHint_, shownHint_;
};

}  // namespace qv::widgets

// ----- fixed items of a combo box ---------------------------------------------------------------
// An item of a combo box that is a text of the program (a report's order, a bar type, "ALL"), not
// data, keeps its English in DesignTextRole: the translator shows such items in the language of
// the interface, and the code reads the English (a setting, a report key, a stored value) through
// ItemDesignText, never the text shown.

namespace qv::widgets {

inline constexpr int DesignTextRole = Qt::UserRole + 0x5100;
// The dictionary's row for an item whose English word means something else elsewhere
// ("Position": a teacher's post, a pupil's rank), as a caption's "DictionaryKey" names it.
inline constexpr int DictionaryKeyRole = Qt::UserRole + 0x5101;

// Marks every item the box holds now (or from `first`) as a text of the program.
inline void SetFixedItems(QComboBox* box, int first = 0) {
  for (int i = first; box && i < box->count(); ++i)
    if (!box->itemData(i, DesignTextRole).isValid()) box->setItemData(i, box->itemText(i), DesignTextRole);
}
// Names the dictionary's row of the fixed items whose English is `english`.
inline void SetItemDictionaryKey(QComboBox* box, const QString& english, const QString& key) {
  for (int i = 0; box && i < box->count(); ++i)
    if (box->itemData(i, DesignTextRole).toString() == english) box->setItemData(i, key, DictionaryKeyRole);
}
// Adds one item that is a text of the program.
inline void AddFixedItem(QComboBox* box, const QString& english, const QVariant& data = {}) {
  box->addItem(english, data);
  box->setItemData(box->count() - 1, english, DesignTextRole);
}
// Adds an item to a list that is a text of the program (shown in the language of the interface),
// with its own value (a column's name) in Qt::UserRole.
inline QListWidgetItem* AddFixedItem(QListWidget* list, const QString& english, const QVariant& data = {}) {
  auto* item = new QListWidgetItem(english, list);
  item->setData(DesignTextRole, english);
  item->setData(Qt::UserRole, data);
  return item;
}
inline bool IsFixedItem(const QComboBox* box, int index) { return box->itemData(index, DesignTextRole).isValid(); }
// The English of an item (the text shown for an item of data).
inline QString ItemDesignText(const QComboBox* box, int index) {
  if (!box || index < 0 || index >= box->count()) return {};
  const QVariant english = box->itemData(index, DesignTextRole);
  return english.isValid() ? english.toString() : box->itemText(index);
}
// The English of the chosen item; what is typed in an editable box.
inline QString CurrentDesignText(const QComboBox* box) {
  if (!box) return {};
  if (box->isEditable()) return box->currentText();
  return ItemDesignText(box, box->currentIndex());
}
// The item whose English (or text, for data) is `english`, -1 when none.
inline int FindDesignText(const QComboBox* box, const QString& english) {
  for (int i = 0; box && i < box->count(); ++i)
    if (ItemDesignText(box, i).compare(english, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

}  // namespace qv::widgets
