#include <QApplication>
#include <QIcon>

#include "main_window.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // The desktop entry the window belongs to, and its icon at the sizes built into the program.
  QApplication::setDesktopFileName(QStringLiteral(SEGREGATION_APP_ID));
  QIcon icon;
  for (const int size : {48, 128, 256}) {
    icon.addFile(QStringLiteral(":/icons/%1x%1/" SEGREGATION_APP_ID ".png").arg(size));
  }
  QApplication::setWindowIcon(icon);
  segregation::TMainWindow window;
  window.show();
  return QApplication::exec();
}
