#include <QApplication>

#include "main_window.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  segregation::TMainWindow window;
  window.show();
  return QApplication::exec();
}
