// A hash key for names that compare without regard to case (components, properties, published fields), looked up
// without making a folded copy of the name each time. Two keys are equal when their names are of one length and
// equal unit by unit once each unit is folded to one case; the hash folds the same way, so equal keys hash alike.
#pragma once

#include <QHash>
#include <QString>

struct TIdentKey {
  QString Name;

  static char16_t Fold(char16_t U) {
    if (U < 0x80) return (U >= u'A' && U <= u'Z') ? char16_t(U + 32) : U;
    return QChar(U).toCaseFolded().unicode();
  }
  bool operator==(const TIdentKey& O) const {
    const qsizetype N = Name.size();
    if (N != O.Name.size()) return false;
    const QChar* A = Name.constData();
    const QChar* B = O.Name.constData();
    for (qsizetype I = 0; I < N; ++I) {
      const char16_t X = A[I].unicode(), Y = B[I].unicode();
      if (X != Y && Fold(X) != Fold(Y)) return false;
    }
    return true;
  }
};

inline size_t qHash(const TIdentKey& K, size_t Seed = 0) {
  size_t H = Seed ^ 0x9e3779b9u;
  for (QChar C : K.Name) H = H * 31 + TIdentKey::Fold(C.unicode());
  return H;
}
