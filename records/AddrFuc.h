#pragma once
// The text work of the parent and student address corrections, free of the database: the split
// of a free-text home address into three address lines, postcode and district, and the clean-up
// of identity-card and telephone numbers.
#include <QString>
#include <optional>

// The width of an address line (Student.HAddr1..3, Parent.Addr1..3).
inline constexpr int kAddrLineWidth = 35;

struct TSplitAddress {
  QString Line1, Line2, Line3;
  QString PosCod;
  QString District;
  bool operator==(const TSplitAddress&) const = default;
};

// Splits a student's home address. The three lines are trimmed and joined (two neighbouring
// lines with no blank between them when the first ends and the next begins with a digit or "."
// - a number broken over two lines -, else with one blank; empty lines are left out). While the
// postcode is empty, the first word of at least five characters that holds only digits and "."
// is the postcode (a longer word gives the five characters before its last), the text after it
// the district (the stored district stays when nothing follows) and the text before it the
// address. The address is then cut into lines of at most 35 characters, each ending at its last
// blank or comma (kept at the end of the line; a line that ends the address ends with a blank);
// a run of more than 35 characters without either is cut at 35. The third line takes the rest
// whatever its length. Without a postcode word the district and postcode stay as they were.
TSplitAddress SplitAddress(const QString& addr1, const QString& addr2, const QString& addr3, const QString& district,
                           const QString& posCod);

// An identity-card or telephone number as it is stored clean: without its blanks and hyphens,
// and without the full-width hyphen (U+FF0D) too when it had a blank. A value with neither a
// blank nor a hyphen needs no cleaning (nullopt).
std::optional<QString> CleanIcTel(const QString& value);
