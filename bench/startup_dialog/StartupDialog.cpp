// bench_startup_dialog: a bare Qt Widgets program that shows a dialog like the client's login dialog (labels,
// a login and a password box, a box of style names, two buttons) and waits; bench_startup measures how long
// it takes to appear, against the client's own login dialog.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  QDialog Dialog;
  Dialog.setWindowTitle(QStringLiteral("Авторизация"));
  Dialog.setFixedSize(336, 186);
  auto Place = [&](QWidget* W, int X, int Y, int Width, int Height) { W->setGeometry(X, Y, Width, Height); };
  Place(new QLabel(QStringLiteral("Сервер: , БД: "), &Dialog), 16, 12, 304, 13);
  Place(new QLabel(QStringLiteral("Логин"), &Dialog), 16, 44, 60, 13);
  Place(new QLabel(QStringLiteral("Пароль"), &Dialog), 16, 76, 60, 13);
  Place(new QLabel(QStringLiteral("Стиль"), &Dialog), 16, 108, 60, 13);
  Place(new QLineEdit(&Dialog), 80, 40, 240, 21);
  auto* Password = new QLineEdit(&Dialog);
  Password->setEchoMode(QLineEdit::Password);
  Place(Password, 80, 72, 240, 21);
  auto* Styles = new QComboBox(&Dialog);
  for (int I = 0; I < 39; ++I) Styles->addItem(QStringLiteral("Style %1").arg(I));
  Place(Styles, 80, 104, 240, 22);
  Place(new QPushButton(QStringLiteral("Вход"), &Dialog), 164, 146, 75, 25);
  Place(new QPushButton(QStringLiteral("Отмена"), &Dialog), 245, 146, 75, 25);
  Dialog.show();
  return App.exec();
}
