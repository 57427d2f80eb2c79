// Opening and closing the window many times leaves nothing behind; the sanitizer build's leak
// checker sees every allocation that was not released.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <memory>

#include "CellForm.h"

namespace segregation {
namespace {

TEST(WindowLifetime, AHundredWindowsOpenedRunAndClosedLeaveNothingBehind) {
  const auto widgetsBefore = QApplication::allWidgets().size();
  for (int i = 0; i < 100; ++i) {
    auto form = std::make_unique<TForm1>();
    const QPointer<QWidget> chart(form->RChart1);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->Timer1Timer();  // at least one step drawn and plotted
    QCoreApplication::processEvents();
    EXPECT_GE(form->World().StepCount(), 1);
    form->close();
    form.reset();
    ASSERT_TRUE(chart.isNull()) << "window " << i;
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::allWidgets().size(), widgetsBefore);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace segregation
