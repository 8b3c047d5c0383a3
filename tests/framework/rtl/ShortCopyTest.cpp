// The copy of short texts against memcpy and QString's own copy: every length up to past the point where it hands
// over to memcpy, from sources at every alignment, into a destination whose neighbours must stay untouched.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "framework/rtl/ShortCopy.h"

namespace {

TEST(ShortCopy, CopiesEveryLengthAndAlignmentAsMemcpyDoes) {
  std::mt19937 Rnd(11);
  std::vector<char16_t> Src(ShortCopyChars + 64);
  for (char16_t& C : Src) C = char16_t(Rnd() % 0xD7FF + 1);
  constexpr char16_t Guard = u'\uFFFF';
  for (qsizetype N = 0; N <= ShortCopyChars + 40; ++N)
    for (qsizetype From = 0; From < 9; ++From) {
      std::vector<char16_t> Dst(size_t(N) + 16, Guard);
      CopyShortChars(Dst.data() + 8, Src.data() + From, N);
      for (qsizetype I = 0; I < qsizetype(Dst.size()); ++I) {
        const char16_t Want = I >= 8 && I < 8 + N ? Src[size_t(From + I - 8)] : Guard;
        ASSERT_EQ(Dst[size_t(I)], Want) << "length " << N << ", source offset " << From << ", at " << I;
      }
      const String S = StringOfShortChars(Src.data() + From, N);
      const String Plain(reinterpret_cast<const QChar*>(Src.data() + From), N);
      ASSERT_EQ(S, Plain) << "length " << N << ", source offset " << From;
      ASSERT_EQ(S.isNull(), Plain.isNull()) << "length " << N;
      ASSERT_EQ(S.constData()[S.size()], QChar(u'\0')) << "length " << N;
    }
  EXPECT_TRUE(StringOfShortChars(nullptr, 0).isNull());
}

}  // namespace
