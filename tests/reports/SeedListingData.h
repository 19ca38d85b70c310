#pragma once
// The records the listing reports print (classes and their subjects, comments, holidays, new
// pupils, parents, the transaction log, pupils' comments, duties, co-curriculum, secondary
// schools, code tables, teachers with their sessions, logs and absences, users and visitors),
// every text as long as its column holds and every figure full, and the boxes a clerk sets on each
// listing's window before Print.
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

class QWidget;
class TdmMain;
class TrepRbRep;

namespace qvtest {

class FirstTermSchool;

// Adds the listings' records to a first-term school (after its pupils and teacher T1 carry their
// long names): "" or the fault that stopped it.
QString SeedListingData(FirstTermSchool& s);

// What a clerk sets on a listing's window before Print: each box by its object name (a date box
// takes a date, a list a value of its items or its index, a check box true or false, a number
// box a number, a text box a text), and a text the printed pages must hold. A window the menu
// does not open itself (it is opened from another window) is made by Make.
struct ListingWindowSetup {
  QVector<QPair<QString, QVariant>> Boxes;
  QString Printed;
  std::function<TrepRbRep*(TdmMain&)> Make;
};
// The setup of a layout's window, by the layout's folder and name ("" when none).
ListingWindowSetup ListingSetupOf(const QString& folder, const QString& name);
// Sets the window's boxes; "" or the names of the boxes it did not find.
QString SetListingBoxes(QWidget& window, const ListingWindowSetup& setup);

}  // namespace qvtest
