// The status bar: the run's counts and measures.
#include "main_window_support.h"

#include <QLocale>

namespace segregation {
namespace {

using test::ExpectErrorBox;
using test::LinesOf;
using test::MainWindowTest;
using test::RecordOf;
using test::SameRecords;
using test::TextOfFile;

// --- The status bar ------------------------------------------------------------------------------

TEST_F(MainWindowTest, StatusBarShowsTheWorldsCountsAndMeasures) {
  EXPECT_TRUE(StatusShows(window->Lbl_similar, QString::fromUtf8("similar: \u2013")));
  for (const int steps : {1, 5, 30}) {
    StepThrough(steps);
    const TWorld& world = form->World();
    EXPECT_TRUE(StatusShows(window->Lbl_satisfied,
                            "satisfied: " + QString::number(world.SatisfiedCount())));
    EXPECT_EQ(window->Lbl_unsatisfied->text(),
              "unsatisfied: " + QString::number(world.UnsatisfiedCount()));
    EXPECT_EQ(window->Lbl_similar->text(),
              "similar: " + QLocale().toString(world.LikeShare(), 'f', 1) + " %");
    EXPECT_EQ(window->Lbl_distance->text(),
              "centre distance: " + QLocale().toString(world.MeanCenterDistance(), 'f', 2));
    EXPECT_GT(world.LikeShare(), 0);
  }
}

}  // namespace
}  // namespace segregation
