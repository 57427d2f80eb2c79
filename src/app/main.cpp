#include <QApplication>

#include "CellForm.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  segregation::TForm1 form;
  form.show();
  return QApplication::exec();
}
