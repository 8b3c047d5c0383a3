// Generated key sequences for date and number boxes (the grid library's tests and the application's): a sequence is
// typed key by key into the real box (keys, a click at a random place of its text, select-all, a paste of a random
// text), from a random starting value. KEZ_TYPED_SEED sets the seed (printed), KEZ_TYPED_SEQUENCES the number of
// sequences per kind of box (default 10000; more for a longer run).
#pragma once

#include <gtest/gtest.h>

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <random>
#include <vector>

#include "framework/graphics/Clipbrd.h"
#include "tests/support/TestDriver.h"

namespace TypedKeys {

inline unsigned long long Seed() {
  static const unsigned long long seed = [] {
    const char* s = std::getenv("KEZ_TYPED_SEED");
    return s && *s ? std::strtoull(s, nullptr, 10) : 7601ULL;
  }();
  return seed;
}

inline int Sequences(int Default = 10000) {
  const char* s = std::getenv("KEZ_TYPED_SEQUENCES");
  const int n = s && *s ? std::atoi(s) : Default;
  return n > 0 ? n : Default;
}

enum class TKey { Char, Back, Delete, Home, End, Left, Right, ShiftLeft, ShiftRight, Click, SelectAll, Paste };

struct TStep {
  TKey Key = TKey::Char;
  QString Text;  // the character typed, or the text pasted
  int At = 0;    // a click's x in the box
};

struct TSequence {
  QString Start;  // the value the box starts from, as the program sets it ("" for Null)
  std::vector<TStep> Steps;
};

inline QString Describe(const TSequence& S) {
  QStringList out;
  for (const TStep& k : S.Steps) switch (k.Key) {
      case TKey::Char: out << QStringLiteral("'%1'").arg(k.Text); break;
      case TKey::Back: out << QStringLiteral("Backspace"); break;
      case TKey::Delete: out << QStringLiteral("Delete"); break;
      case TKey::Home: out << QStringLiteral("Home"); break;
      case TKey::End: out << QStringLiteral("End"); break;
      case TKey::Left: out << QStringLiteral("Left"); break;
      case TKey::Right: out << QStringLiteral("Right"); break;
      case TKey::ShiftLeft: out << QStringLiteral("Shift+Left"); break;
      case TKey::ShiftRight: out << QStringLiteral("Shift+Right"); break;
      case TKey::Click: out << QStringLiteral("click@%1").arg(k.At); break;
      case TKey::SelectAll: out << QStringLiteral("Ctrl+A"); break;
      case TKey::Paste: out << QStringLiteral("Ctrl+V«%1»").arg(k.Text); break;
    }
  return QStringLiteral("from «%1»: %2").arg(S.Start, out.join(u' '));
}

class TGenerator {
 public:
  explicit TGenerator(unsigned long long Seed) : FRandom(Seed) {}

  int Below(int N) { return std::uniform_int_distribution<int>(0, N - 1)(FRandom); }
  bool Chance(int Percent) { return Below(100) < Percent; }

  // Keys for a date box; Start is one of: empty, a date, 31.12., 29.02. of a leap year.
  TSequence Date(int ClickWidth) {
    TSequence s;
    switch (Below(5)) {
      case 0: break;
      case 1: s.Start = QStringLiteral("31.12.%1").arg(1990 + Below(60)); break;
      case 2: s.Start = QStringLiteral("29.02.%1").arg(2000 + 4 * Below(12)); break;
      default: s.Start = QDate(1990, 1, 1).addDays(Below(20000)).toString(QStringLiteral("dd.MM.yyyy")); break;
    }
    const int n = 1 + Below(14);
    for (int i = 0; i < n; ++i) s.Steps.push_back(Step(true, ClickWidth));
    return s;
  }

  // Keys for a number box; Start: empty, a number of the box, 0 or Largest.
  TSequence Number(int ClickWidth, int Decimals, const QString& Largest) {
    TSequence s;
    switch (Below(5)) {
      case 0: break;
      case 1: s.Start = QStringLiteral("0"); break;
      case 2: s.Start = Largest; break;
      default: s.Start = RandomNumber(Decimals).replace(u',', u'.'); break;
    }
    const int n = 1 + Below(12);
    for (int i = 0; i < n; ++i) s.Steps.push_back(Step(false, ClickWidth));
    return s;
  }

 private:
  QString RandomNumber(int Decimals) {
    QString n = QString::number(Below(Chance(50) ? 100 : 100000));
    if (Decimals > 0 && Chance(50)) {
      n += u',';
      for (int i = 0, k = 1 + Below(Decimals); i < k; ++i) n += QChar(u'0' + Below(10));
    }
    return n;
  }

  QString PasteText(bool DateBox) {
    switch (Below(6)) {
      case 0:
        return QStringLiteral("%1.%2.%3").arg(1 + Below(32)).arg(Below(14)).arg(Chance(50) ? 2000 + Below(40) : Below(100));
      case 1: return QDate(1995, 1, 1).addDays(Below(15000)).toString(QStringLiteral("dd.MM.yyyy"));
      case 2: {
        QString t;
        for (int i = 0, k = 1 + Below(10); i < k; ++i) t += QStringLiteral("0123456789., /-e").at(Below(16));
        return t;
      }
      case 3: return RandomNumber(DateBox ? 0 : 4);
      case 4: return QStringLiteral("%1 %2,%3").arg(1 + Below(999)).arg(Below(1000), 3, 10, QChar(u'0')).arg(Below(10));
      default: return QStringList{"abc", "1e3", "2026-12-10", " 5 ", "-7", "1.234,5", "12,34567"}.at(Below(7));
    }
  }

  TStep Step(bool DateBox, int ClickWidth) {
    TStep k;
    const int r = Below(100);
    if (r < 45) {
      k.Text = QString(QChar(u'0' + Below(10)));
    } else if (r < 60) {
      static const QString marks = QStringLiteral(".,/ -");
      k.Text = QString(marks.at(Below(marks.size())));
      if (!DateBox && Chance(15)) k.Text = QStringLiteral("e");
    } else if (r < 66) {
      k.Key = TKey::Back;
    } else if (r < 72) {
      k.Key = TKey::Delete;
    } else if (r < 75) {
      k.Key = TKey::Home;
    } else if (r < 78) {
      k.Key = TKey::End;
    } else if (r < 82) {
      k.Key = TKey::Left;
    } else if (r < 86) {
      k.Key = TKey::Right;
    } else if (r < 88) {
      k.Key = TKey::ShiftLeft;
    } else if (r < 90) {
      k.Key = TKey::ShiftRight;
    } else if (r < 94) {
      k.Key = TKey::Click;
      k.At = 2 + Below(std::max(1, ClickWidth - 4));
    } else if (r < 97) {
      k.Key = TKey::SelectAll;
    } else {
      k.Key = TKey::Paste;
      k.Text = PasteText(DateBox);
    }
    return k;
  }

  std::mt19937_64 FRandom;
};

// Types one step of a sequence into Box, which has the focus.
inline void PressStep(TTestDriver& D, TWinControl* Box, const TStep& k) {
  switch (k.Key) {
      case TKey::Char: D.Type(Box, k.Text); break;
      case TKey::Back: D.KeyClick(Box, VK_BACK); break;
      case TKey::Delete: D.KeyClick(Box, VK_DELETE); break;
      case TKey::Home: D.KeyClick(Box, VK_HOME); break;
      case TKey::End: D.KeyClick(Box, VK_END); break;
      case TKey::Left: D.KeyClick(Box, VK_LEFT); break;
      case TKey::Right: D.KeyClick(Box, VK_RIGHT); break;
      case TKey::ShiftLeft: D.KeyClick(Box, VK_LEFT, TShiftState() << ssShift); break;
      case TKey::ShiftRight: D.KeyClick(Box, VK_RIGHT, TShiftState() << ssShift); break;
      case TKey::Click: D.ClickAt(Box, TPoint(k.At, Box->Height() / 2)); break;
      case TKey::SelectAll: D.KeyClick(Box, 'A', TShiftState() << ssCtrl); break;
      case TKey::Paste:
        Clipboard()->SetAsText(k.Text);
        D.KeyClick(Box, 'V', TShiftState() << ssCtrl);
        break;
    }
}

// Types the sequence's keys into Box, which has the focus.
inline void Press(TTestDriver& D, TWinControl* Box, const TSequence& S) {
  for (const TStep& k : S.Steps) PressStep(D, Box, k);
}

}  // namespace TypedKeys
