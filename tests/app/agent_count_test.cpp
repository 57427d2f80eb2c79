// Whatever is typed as the agent count, "new Setup" either starts a run of that many agents or
// says clearly why not and changes nothing.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QString>
#include <string>

#include "form_support.h"
#include "world_checks.h"

namespace segregation {
namespace {

using test::ExpectErrorBox;
using test::ExpectSameRun;
using test::FormTest;
using test::TRunState;

// Ten thousand sevens are far beyond the int range, so this text is refused as not an integer
// rather than as too many agents for the cells.
const QString LongDigits(10000, QChar('7'));

// One refused text with the exact message expected for it. Name becomes the suffix of the
// generated test's name, so it must be unique in the suite and hold only letters, digits and
// underscores.
struct TRefusedCase {
  const char* Name;
  QString Typed;
  QString Message;

  // GoogleTest finds this friend by argument-dependent lookup and prints the case's name in a
  // failure instead of the raw bytes of the struct.
  friend void PrintTo(const TRefusedCase& tested, std::ostream* out) { *out << tested.Name; }
};

QString NotAnInteger(const QString& typed) {
  return "'" + typed + "' is not a valid integer value.";
}

// The message repeats the text as typed, not the number read from it: "$641" is reported as
// '$641', not as '1601'.
QString DoesNotFit(const QString& typed) {
  return "'" + typed + "' agents do not fit on the 1600 cells.";
}

class RefusedCountText : public FormTest, public ::testing::WithParamInterface<TRefusedCase> {};

TEST_P(RefusedCountText, GivesItsMessageAndChangesNothing) {
  // Two steps give the run a state that an unwanted setup would visibly reset. The snapshot has to
  // follow them and precede the click.
  Steps(2);
  const TRunState before = TRunState::Of(*form);
  TypeAgentCount(GetParam().Typed);
  Click(form->B_setup);
  ExpectErrorBox(boxes.Take(), GetParam().Message);
  ExpectSameRun(before, TRunState::Of(*form));

  // The window goes on as before: the run resumes, and a good count sets up a new one.
  Steps(1);
  // The count goes from 2 to 3, so the refused setup neither restarted the run nor left it unable
  // to step.
  EXPECT_EQ(World().StepCount(), 3);
  EXPECT_TRUE(test::OccupancyIsSound(World()));
  TypeAgentCount("100");
  Click(form->B_setup);
  EXPECT_TRUE(boxes.Take().empty());
  EXPECT_EQ(World().Agents().size(), 100u);
  EXPECT_TRUE(form->Timer1->isActive());
  // The vertical bound follows the new count, which shows that the accepted setup reached the
  // chart as well as the world.
  EXPECT_EQ(form->RChart1->ScaleHigh(TScalePair::Primary, TAxis::Vertical), 100);
}

// The cases lie on both sides of two limits. 2147483647 is still read as a number and then does
// not fit, while 2147483648 is no longer an integer at all. In hexadecimal, $641 is 6 * 256 + 4 *
// 16 + 1 = 1601, one more than the cells.
INSTANTIATE_TEST_SUITE_P(
    Texts, RefusedCountText,
    ::testing::Values(TRefusedCase{"Empty", "", NotAnInteger("")},
                      TRefusedCase{"BlanksOnly", "   ", NotAnInteger("   ")},
                      TRefusedCase{"Letters", "abc", NotAnInteger("abc")},
                      TRefusedCase{"DigitsThenLetters", "12abc", NotAnInteger("12abc")},
                      TRefusedCase{"Fraction", "1.5", NotAnInteger("1.5")},
                      TRefusedCase{"Exponent", "8e2", NotAnInteger("8e2")},
                      TRefusedCase{"TwoSigns", "--5", NotAnInteger("--5")},
                      TRefusedCase{"SignOnly", "+", NotAnInteger("+")},
                      TRefusedCase{"DollarOnly", "$", NotAnInteger("$")},
                      TRefusedCase{"HexPrefixOnly", "0x", NotAnInteger("0x")},
                      TRefusedCase{"NotAHexDigit", "$G", NotAnInteger("$G")},
                      TRefusedCase{"TrailingBlank", "800 ", NotAnInteger("800 ")},
                      TRefusedCase{"InnerBlank", "80 0", NotAnInteger("80 0")},
                      TRefusedCase{"Umlaut", QString::fromUtf8("\u00fc"),
                                   NotAnInteger(QString::fromUtf8("\u00fc"))},
                      TRefusedCase{"AboveInt32", "2147483648", NotAnInteger("2147483648")},
                      TRefusedCase{"BelowInt32", "-2147483649", NotAnInteger("-2147483649")},
                      TRefusedCase{"ArabicIndicDigits", QString::fromUtf8("\u0668\u0660\u0660"),
                                   NotAnInteger(QString::fromUtf8("\u0668\u0660\u0660"))},
                      TRefusedCase{"FullwidthDigits", QString::fromUtf8("\uff18\uff10\uff10"),
                                   NotAnInteger(QString::fromUtf8("\uff18\uff10\uff10"))},
                      TRefusedCase{"OneMoreThanTheCells", "1601", DoesNotFit("1601")},
                      TRefusedCase{"FarMoreThanTheCells", "2000", DoesNotFit("2000")},
                      TRefusedCase{"HexAboveTheCells", "$641", DoesNotFit("$641")},
                      TRefusedCase{"LargestInteger", "2147483647", DoesNotFit("2147483647")}),
    [](const auto& tested) { return std::string(tested.param.Name); });

struct TAcceptedCase {
  const char* Name;
  QString Typed;
  int Count;  // the value read, which is also the chart's vertical bound
  // Agents actually placed. This differs from Count for a negative number: -5 is read as -5 but
  // places 0 agents.
  std::size_t Agents;

  friend void PrintTo(const TAcceptedCase& tested, std::ostream* out) { *out << tested.Name; }
};

class AcceptedCountText : public FormTest, public ::testing::WithParamInterface<TAcceptedCase> {};

TEST_P(AcceptedCountText, StartsARunOfThatMany) {
  // Stepping first makes the later check for step count 0 meaningful: it can only hold if setup
  // began a new run.
  Steps(2);
  TypeAgentCount(GetParam().Typed);
  Click(form->B_setup);
  EXPECT_TRUE(boxes.Take().empty());
  EXPECT_EQ(World().Agents().size(), GetParam().Agents);
  EXPECT_EQ(World().StepCount(), 0);
  EXPECT_TRUE(form->Timer1->isActive());
  EXPECT_EQ(form->RChart1->ScaleHigh(TScalePair::Primary, TAxis::Vertical), GetParam().Count);
  EXPECT_TRUE(test::OccupancyIsSound(World()));
  Steps(1);
  // After the first step the unsatisfied count is expected to equal the whole population, which is
  // 0 for the texts "0" and "-5".
  EXPECT_EQ(World().UnsatisfiedCount(), static_cast<int>(GetParam().Agents));
}

// Both hexadecimal prefixes give the same number: 3 * 256 + 2 * 16 = 800. A blank is accepted in
// front, though the refused cases include one behind. 1600 fills each cell and is the largest
// count that fits.
INSTANTIATE_TEST_SUITE_P(Texts, AcceptedCountText,
                         ::testing::Values(TAcceptedCase{"LeadingBlank", " 800", 800, 800},
                                           TAcceptedCase{"PlusSign", "+800", 800, 800},
                                           TAcceptedCase{"Dollar", "$320", 800, 800},
                                           TAcceptedCase{"ZeroX", "0x320", 800, 800},
                                           TAcceptedCase{"AllCells", "1600", 1600, 1600},
                                           TAcceptedCase{"Negative", "-5", -5, 0},
                                           TAcceptedCase{"Zero", "0", 0, 0}),
                         [](const auto& tested) { return std::string(tested.param.Name); });

// However long the refused text, the box fits on the screen with the message's ends in it, and
// the run is left as it was.
TEST_F(FormTest, ErrorBoxForTenThousandDigitsFitsOnTheScreen) {
  Steps(2);
  const TRunState before = TRunState::Of(*form);
  QSize boxSize;
  // The size has to be read while the box is open, since afterwards there is no active modal
  // widget to ask. The hook is therefore set before the click, and frameGeometry includes the
  // window's frame.
  boxes.WhileOpen = [&] { boxSize = QApplication::activeModalWidget()->frameGeometry().size(); };
  form->Edit_anzAg->setText(LongDigits);  // pasted rather than typed key by key
  Click(form->B_setup);
  const auto seen = boxes.Take();
  // An assertion that stops the test here, because the lines below index the first box.
  ASSERT_EQ(seen.size(), 1u);
  // Start, end and ellipsis together show that the digits are shortened in the middle, so the
  // reason for the refusal stays readable.
  EXPECT_TRUE(seen[0].Text.startsWith("'7777"));
  EXPECT_TRUE(seen[0].Text.endsWith("7777' is not a valid integer value."));
  EXPECT_TRUE(seen[0].Text.contains(QChar(0x2026)));  // the ellipsis
  const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
  EXPECT_LT(boxSize.width(), screen.width());
  EXPECT_LT(boxSize.height(), screen.height());
  ExpectSameRun(before, TRunState::Of(*form));
}

}  // namespace
}  // namespace segregation
