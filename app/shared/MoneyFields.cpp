/*
 * Formats the money columns, found by name, of the data sets a component owns: once at the call,
 * then again from each set's AfterOpen.
 */
#include "app/shared/MoneyFields.h"

#include "framework/db/DB.h"

namespace RefData {

namespace {
// The columns that hold money, whichever statement reads them.
const std::pair<const char16_t*, const char16_t*> MoneyColumns[] = {{u"cena", PriceFormat},
                                                                    {u"price", PriceFormat},
                                                                    {u"summa", MoneyFormat},
                                                                    {u"full_price", MoneyFormat},
                                                                    {u"nds", MoneyFormat}};

void FormatMoneyFields(TDataSet* DataSet) {
  // A column the data set lacks, or whose field is not numeric, is passed over.
  for (const auto& [column, format] : MoneyColumns)
    if (auto* f = dynamic_cast<TNumericField*>(DataSet->FindField(QString::fromUtf16(column))))
      f->SetDisplayFormat(QString::fromUtf16(format));
}
}  // namespace

void ShowMoneyFields(TComponent* Owner) {
  for (Integer i = 0; i < Owner->ComponentCount(); ++i) {
    auto* dataSet = dynamic_cast<TDataSet*>(Owner->Components(i));
    if (!dataSet) continue;
    FormatMoneyFields(dataSet);
    dataSet->AfterOpen = [previous = dataSet->AfterOpen](TDataSet* DataSet) {
      FormatMoneyFields(DataSet);
      // The handler found at the call runs last, so it sees the formats set and may override them.
      if (previous) previous(DataSet);
    };
  }
}

}  // namespace RefData
