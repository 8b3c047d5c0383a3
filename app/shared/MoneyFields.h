// How money shows in the program's lists and labels.
#pragma once

#include "framework/rtl/Classes.h"

namespace RefData {
// Amounts of money (prices, sums, VAT) show two decimals wherever a list or a label shows them: the number fields
// of the money columns in the data sets that Owner owns, now and after every opening (fields made while a data set
// opens are new each time).
void ShowMoneyFields(TComponent* Owner);
// Display formats of money: a sum in kopecks; a price too, or to the four decimals it is stored with.
inline constexpr char16_t MoneyFormat[] = u"#,##0.00";
inline constexpr char16_t PriceFormat[] = u"#,##0.00##";
}  // namespace RefData
