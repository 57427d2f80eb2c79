/*
 * Launches the built program as a child process on Qt's offscreen platform, so no display is
 * needed, and passes if it is still running a second after its start.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

namespace segregation {
namespace {

// The program opens its window and keeps running until it is closed.
TEST(Program, StartsAndKeepsRunning) {
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  program.setProcessEnvironment(environment);
  program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  program.start(SEGREGATION_PROGRAM, {});
  ASSERT_TRUE(program.waitForStarted(30000)) << program.errorString().toStdString();
  EXPECT_FALSE(program.waitForFinished(1000))
      << "the program ended with exit code " << program.exitCode();
  EXPECT_EQ(program.state(), QProcess::Running);
  program.terminate();
  // A child that does not end within 30 seconds is killed, then waited for again so that it is
  // gone before its QProcess is destroyed.
  if (!program.waitForFinished(30000)) {
    program.kill();
    program.waitForFinished(30000);
  }
}

}  // namespace
}  // namespace segregation
