// The server's ORDER BY (the lists) and the client's own sorting (drop-downs, sorted data sets) put Russian names in
// the same order: the clusters sort with the Russian ICU collation, the client with its Russian collator.
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/rtl/SysUtils.h"
#include "tests/app/security/ServerDb.h"
#include "tests/common/TestEnv.h"

namespace {
TEST(Collation, TheServerAndTheClientSortTheDemoNamesAlike) {
  REQUIRE_TEST_DB();
  // Every caption of the demo data, and names that tell the collations apart: Ё and ё beside Е and е, names that
  // differ only in case, Latin letters and digits.
  const QString names =
      "SELECT s_caption::text FROM cmn_department.department UNION ALL SELECT s_caption FROM hrms_staffpos.staffpos "
      "UNION ALL SELECT s_caption FROM cmn_contractor.person UNION ALL SELECT s_caption FROM cmn_contractor.jur_person "
      "UNION ALL SELECT s_caption FROM cmn_inventory_items.nomenclature UNION ALL SELECT marka FROM "
      "cmn_inventory_items.inventory_items UNION ALL SELECT s_caption FROM mnf_operation.operation_type "
      "UNION ALL SELECT unnest(ARRAY['Ёлкин', 'ёлкин', 'Елкин', 'елкин', 'Ежов', 'Ёжиков', 'Жуков', 'Еремеев', "
      "'Ерёмин', 'Яковлев', 'абв', 'Абв', 'АБВ', 'аБв', 'Щука', 'Эхо', 'Юг', 'Шар', 'Alpha', 'alpha', 'Zeta', "
      "'10 мм', '9 мм', 'лист 1,5', 'Лист 1,5', 'ООО \"Ёж\"', 'ООО \"Еж\"'])";
  const QStringList server =
      ServerDb::Sql("SELECT x FROM (" + names + ") AS t (x) ORDER BY x").split(u'\n', Qt::SkipEmptyParts);
  ASSERT_GT(server.size(), 100);

  // The data sets' client-side sort compares with case (AnsiCompareStr): the same order exactly.
  QStringList client = server;
  std::reverse(client.begin(), client.end());
  std::stable_sort(client.begin(), client.end(),
                   [](const QString& A, const QString& B) { return AnsiCompareStr(A, B) < 0; });
  EXPECT_EQ(client, server);

  // Sorted lists compare without case (AnsiCompareText): the server's order is sorted for them too.
  for (qsizetype i = 1; i < server.size(); ++i)
    EXPECT_LE(AnsiCompareText(server[i - 1], server[i]), 0)
        << server[i - 1].toStdString() << " / " << server[i].toStdString();
}
}  // namespace
