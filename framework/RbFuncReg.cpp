/*
 * Connects the program's report functions to the expression engine. Each entry of RbFunctionList
 * is registered with a closure holding its list index, and CallFunction switches on that index, so
 * the order of the list and the case numbers must change together. InitReportEngine also hands
 * over the callbacks that seed and update a school's stored layouts.
 */
#include "RbFuncReg.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <limits>

#include "RbFuncs.h"
#include "RbRepIO.h"
#include "kvOpenDb.h"
#include "platform/report/Expression.h"

using qv::report::FunctionRegistry;

namespace {
// A layout may pass fewer arguments than the signature names; a missing one reads as an empty
// text.
QString Arg(const QVariantList& a, int i) { return i < a.size() ? a[i].toString() : QString(); }

QVariant CallFunction(int index, const QVariantList& a) {
  switch (index) {
    case 0:
      return RbGetValue(Arg(a, 0), Arg(a, 1));
    case 1:
      return RbGetName(Arg(a, 0), Arg(a, 1));
    case 2: {
      if (a.isEmpty() || a[0].isNull()) return QString();
      const QVariant& v = a[0];
      Currency amt = Currency::FromDouble(v.toDouble());
      // Text is parsed as Currency directly, in place of the amount made through a double; text
      // that is no amount gives an empty result.
      if (v.typeId() == QMetaType::QString) {
        try {
          amt = Currency::FromString(v.toString().trimmed());
        } catch (const std::exception&) {
          return QString();
        }
      }
      return RbCurrToWord(amt);
    }
    case 3: {
      if (a.isEmpty() || a[0].isNull()) return {};
      // The result keeps the argument's type: a date is moved as the start of its day and comes
      // back as a date.
      const bool isDate = a[0].typeId() == QMetaType::QDate;
      const QDateTime when = isDate ? a[0].toDate().startOfDay() : a[0].toDateTime();
      if (!when.isValid()) return {};
      const QDateTime moved = RbAddMonth(when, a.size() > 1 ? a[1].toInt() : 0, a.size() > 2 && a[2].toBool());
      return isDate ? QVariant(moved.date()) : QVariant(moved);
    }
    case 4: {
      // A count beyond an int is refused as too long rather than wrapped round.
      const QString s = Arg(a, 0);
      const double n = a.size() > 1 ? a[1].toDouble() : 0;
      // The cap of 1e15 keeps the cast to qint64 in range. A count of 3e9 with a text of 2
      // characters is checked as a length of 6,000,000,000.
      if (n > std::numeric_limits<int>::max() && !s.isEmpty())
        qv::report::CheckTextLength(qint64(std::min(n, 1e15)) * s.size(), QStringLiteral("Replicate"));
      return RbReplicate(s, n > 0 && n <= std::numeric_limits<int>::max() ? int(n) : 0);
    }
  }
  return {};
}
}  // namespace

void RegisterReportFunctions(FunctionRegistry* registry) {
  FunctionRegistry& reg = registry ? *registry : FunctionRegistry::global();
  int count = 0;
  const TRbFunctionInfo* list = RbFunctionList(&count);
  for (int i = 0; i < count; ++i) {
    FunctionRegistry::Function f;
    f.name = QString::fromLatin1(list[i].Name);
    f.category = QString::fromLatin1(list[i].Category);
    f.signature = QString::fromLatin1(list[i].Signature);
    f.call = [i](const QVariantList& args) { return CallFunction(i, args); };
    reg.add(std::move(f));
  }
}

void InitReportEngine() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterReportFunctions();
  SetReportTemplateImporter([](DbConnection& connection, const QString& fileName) { SeedReportLayouts(connection, fileName); });
  SetReportTemplateUpdater([](DbConnection& connection, const std::function<bool()>& authorize) {
    UpdateReportLayoutsAtOpen(connection, authorize);
  });
}
