#include "CellForm.h"

#include <QCheckBox>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QStringList>
#include <QTimer>
#include <algorithm>

#include "grid_view.h"
#include "number_text.h"
#include "track_bar.h"

namespace segregation {
namespace {

QColor ToQColor(TColor color) {
  return {color.R, color.G, color.B};
}

// The like share's series on the chart.
constexpr TColor clBlue{0, 0, 255};

// Wine's free Tahoma, with Tahoma's own metrics; fontconfig does not know it.
constexpr const char* TahomaFile = "/usr/share/wine/fonts/tahoma.ttf";

// The first of Tahoma and two close sans fonts that is there, or none, leaving the choice to the
// font matcher's sans default.
QString InterfaceFontFamily() {
  static const QString family = [] {
    if (QFile::exists(TahomaFile)) {
      const int id = QFontDatabase::addApplicationFont(TahomaFile);
      if (id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty()) {
        return QFontDatabase::applicationFontFamilies(id).first();
      }
    }
    const QStringList installed = QFontDatabase::families();
    for (const QString candidate : {"Tahoma", "DejaVu Sans", "Liberation Sans"}) {
      if (installed.contains(candidate)) {
        return candidate;
      }
    }
    return QString();
  }();
  return family;
}

QLabel* NewLabel(QWidget* parent, const QString& caption, QRect geometry,
                 Qt::Alignment alignment = Qt::AlignLeft) {
  auto* label = new QLabel(caption, parent);
  label->setGeometry(geometry);
  label->setAlignment(alignment | Qt::AlignTop);
  return label;
}

// A label grows to take the whole of `caption`, keeping its right edge where it is right-aligned
// and its left edge otherwise.
void MakeRoomFor(QLabel* label, const QString& caption) {
  const int needed = label->fontMetrics().horizontalAdvance(caption);
  if (needed <= label->width()) {
    return;
  }
  QRect geometry = label->geometry();
  if (label->alignment() & Qt::AlignRight) {
    geometry.setLeft(geometry.right() + 1 - needed);
  } else {
    geometry.setWidth(needed);
  }
  label->setGeometry(geometry);
}

void SetCaption(QLabel* label, const QString& caption) {
  label->setText(caption);
  MakeRoomFor(label, caption);
}

// The digit that takes the most room in a label's font.
QChar WidestDigit(const QLabel* label) {
  const QFontMetrics metrics = label->fontMetrics();
  QChar widest = '0';
  for (char digit = '1'; digit <= '9'; ++digit) {
    if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest)) {
      widest = QChar(digit);
    }
  }
  return widest;
}

// What the chart's lines show, whatever its caption says.
QString ChartToolTip(bool likeShareShown) {
  QString tip = QStringLiteral("Per step: satisfied agents in red, unsatisfied agents in green");
  if (likeShareShown) {
    tip += QStringLiteral(", the share of like neighbours in blue (in %, on the right)");
  }
  return tip + QStringLiteral("; steps 1 to 499");
}

}  // namespace

QFont InterfaceFont(int pixels) {
  QFont font;
  if (const QString family = InterfaceFontFamily(); !family.isEmpty()) {
    font.setFamily(family);
  }
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixels);
  return font;
}

TForm1::TForm1(QWidget* parent, std::size_t keptSteps) : QWidget(parent), runLog_(keptSteps) {
  CreateControls();
  FormCreate();
}

TForm1::~TForm1() {
  FormDestroy();
}

void TForm1::CreateControls() {
  setWindowTitle(QString::fromUtf8(Caption));
  setFixedSize(800, 482);
  move(0, 0);
  setFont(InterfaceFont(FontPixels));

  ZeichenPanel = new QFrame(this);
  ZeichenPanel->setGeometry(8, 9, 404, 404);
  ZeichenPanel->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);  // two pixels, sunken

  B_setup = new QPushButton("new Setup", this);
  B_setup->setGeometry(428, 8, 75, 25);
  B_stop = new QPushButton("start / stop", this);
  B_stop->setGeometry(508, 8, 75, 25);

  CB_mCent = new QCheckBox("setup with ten spred centers", this);
  CB_mCent->setGeometry(592, 16, 161, 17);
  CB_mCent->setChecked(true);

  lbl_Steps = NewLabel(this, "lbl_Steps", {606, 48, 39, 12}, Qt::AlignRight);
  lbl_timesteps = NewLabel(this, ": timesteps", {648, 48, 47, 12});
  Label1 = NewLabel(this, "threshold :", {434, 61, 49, 12});
  Lbl_B = NewLabel(this, "__8", {490, 61, 15, 12});
  Label2 = NewLabel(this, "=", {514, 61, 7, 12});
  Lbl_P = NewLabel(this, "___", {526, 61, 15, 12});
  Label5 = NewLabel(this, "%", {546, 61, 10, 12});

  TrB_thresh = new TTrackBar(this);
  TrB_thresh->setGeometry(424, 80, 153, 41);
  TrB_thresh->setRange(0, 8);
  TrB_thresh->setSingleStep(1);
  TrB_thresh->setPageStep(2);
  TrB_thresh->setTickPosition(QSlider::TicksBelow);
  TrB_thresh->setTickInterval(1);
  TrB_thresh->setValue(3);

  Edit_anzAg = new QLineEdit("800", this);
  Edit_anzAg->setGeometry(588, 80, 41, 20);
  Lbl_TextAnzahl =
      NewLabel(this, QString::fromUtf8(": Anzahl Agenten f\u00fcr Setup"), {632, 88, 123, 12});

  RChart1 = new TRChart(this);
  RChart1->setGeometry(416, 128, 369, 320);
  RChart1->setFont(InterfaceFont(ChartFontPixels));
  RChart1->SetCaption(QString::fromUtf8(ChartCaption));
  RChart1->SetSecondaryVerticalUnit(QStringLiteral("%"));  // the like share's

  Timer1 = new QTimer(this);
  Timer1->setInterval(FastestStepMilliseconds);
  Timer1->setTimerType(Qt::PreciseTimer);
  timer1Waker_ = new TTimerWaker(*Timer1, this);

  // The window is composed at most once per screen frame: the step label changes every
  // millisecond, the screen shows a new frame about every sixteen.
  TRepaintPacer::Of(*this);

  for (QLabel* label :
       {lbl_Steps, lbl_timesteps, Label1, Lbl_B, Label2, Lbl_P, Label5, Lbl_TextAnzahl}) {
    SetCaption(label, label->text());
  }

  // What each control does, shown when the pointer rests on it.
  B_setup->setToolTip("Sets up a new run: new centres and a new population, with the agent count "
                      "and the centre mode set here");
  B_stop->setToolTip("Pauses the run, or resumes it");
  CB_mCent->setToolTip("Checked, the next setup spreads ten centres at random; unchecked, the "
                       "middle cell is the only centre");
  TrB_thresh->setToolTip("The threshold, in eighths: an agent is satisfied when more than this "
                         "share of its occupied neighbours is of its own kind; a move counts from "
                         "the next step on");
  Edit_anzAg->setToolTip(QString::fromUtf8("The number of agents for the next setup, 0 to %1; "
                                           "Return sets up")
                             .arg(grid_view::GridExtent(ZeichenPanel->width()) *
                                  grid_view::GridExtent(ZeichenPanel->height())));
  ZeichenPanel->setToolTip("The grid: grey cells, red centres, the agents of the two kinds as "
                           "black and white discs");
  RChart1->setToolTip(ChartToolTip(false));
  lbl_Steps->setToolTip("The steps of the run so far");

  ZeichenPanel->setFocusPolicy(Qt::NoFocus);
  setTabOrder(B_setup, B_stop);
  setTabOrder(B_stop, Edit_anzAg);
  setTabOrder(Edit_anzAg, CB_mCent);
  setTabOrder(CB_mCent, TrB_thresh);
  B_setup->setFocus();

  // Connected once the controls hold their starting values, so that setting them fires no
  // handler.
  connect(B_setup, &QPushButton::clicked, this, &TForm1::B_setupClick);
  connect(B_stop, &QPushButton::clicked, this, &TForm1::B_stopClick);
  // Return in the count field sets up a run with the count, as "new Setup" does.
  connect(Edit_anzAg, &QLineEdit::returnPressed, this, &TForm1::B_setupClick);
  connect(TrB_thresh, &QSlider::valueChanged, this, &TForm1::TrB_threshChange);
  connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
}

// --- Handlers ------------------------------------------------------------------------------------

template <typename Work>
void TForm1::Handle(Work&& work) {
  try {
    work();
  } catch (const std::exception& error) {
    ShowError(error);
  }
}

void TForm1::ShowError(const std::exception& error) {
  // Modal: its own event loop keeps the step timer ticking while it is open.
  // A message holding a very long typed text is shortened in its middle, so that the box keeps
  // its quotes and its reason and fits on the screen.
  const QString message = QFontMetrics(font()).elidedText(QString::fromUtf8(error.what()) + ".",
                                                          Qt::ElideMiddle, MaxErrorTextPixels);
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(ApplicationTitle), message,
                  QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);  // as typed: a count such as <i>5 is not markup
  box.setFont(font());
  box.exec();
}

void TForm1::FormCreate() {
  Handle([this] {
    world_ = std::make_unique<TWorld>(grid_view::GridExtent(ZeichenPanel->width()),
                                      grid_view::GridExtent(ZeichenPanel->height()));
    world_->TrackChanges(true);
    CreateImage();
    TrB_threshChange();
    RChart1->SetScaleBounds(TScalePair::Primary, TAxis::Horizontal, 0, PlottedSteps);
    RChart1->SetScaleBounds(TScalePair::Secondary, TAxis::Horizontal, 0, PlottedSteps);
    RChart1->SetScaleBounds(TScalePair::Secondary, TAxis::Vertical, 0, 100);
    const int count = AgentCountFromControl();
    TRunSettings settings = SettingsFromControls();
    StartRun(settings, count);
    RChart1->ShowChart();
  });
}

void TForm1::CreateImage() {
  DrawImage = new TImageView(ZeichenPanel->size(), ZeichenPanel);
  // The panel's border leaves its client area to the view: the surface shows from its top-left
  // corner as far as the client area reaches.
  DrawImage->setGeometry(ZeichenPanel->contentsRect());
  DrawImage->show();
}

int TForm1::AgentCountFromControl() const {
  return AgentCountFromText(Edit_anzAg->text().toStdString(), world_->CellCount());
}

TRunSettings TForm1::SettingsFromControls() const {
  return SettingsFromForm(Edit_anzAg->text().toStdString(), CB_mCent->isChecked(),
                          TrB_thresh->value(), world_->CellCount());
}

void TForm1::StartRun(const TRunSettings& settings, int chartBound) {
  world_->NewRun(settings);
  runLog_.Start(world_->Settings(), world_->RunSeed());
  DrawChanges();
  RChart1->SetScaleBounds(TScalePair::Primary, TAxis::Vertical, 0, chartBound);
  RestartChart();
  FollowWorld();
  RunChanged();
}

void TForm1::B_setupClick() {
  NewRun(std::nullopt);
}

void TForm1::NewRun(std::optional<std::uint64_t> seed) {
  if (Released()) {
    return;
  }
  Handle([this, seed] {
    const int count = AgentCountFromControl();
    TRunSettings settings = SettingsFromControls();
    settings.Seed = seed;
    StartRun(settings, count);
  });
}

void TForm1::RepeatRun() {
  SetUpRun([this] { return world_->Settings(); });
}

void TForm1::SetUpRun(const std::function<TRunSettings()>& read) {
  if (Released()) {
    return;
  }
  Handle([this, &read] {
    const TRunSettings settings = read();
    Edit_anzAg->setText(QString::number(settings.Agents));
    CB_mCent->setChecked(settings.TenCenters);
    TrB_thresh->setValue(settings.ThresholdEighths);
    StartRun(settings, settings.Agents);
  });
}

void TForm1::B_stopClick() {
  if (Released()) {
    return;
  }
  Handle([this] {
    world_->PauseOrResume();
    FollowWorld();
  });
}

void TForm1::Timer1Timer() {
  if (Released()) {
    return;
  }
  Handle([this] {
    const TStepRecord step = world_->Step();
    DrawChanges();
    ShowStepCount(step.Step);
    runLog_.Add(step);
    PlotStep(step);
    FollowWorld();
    RunChanged();
  });
}

void TForm1::TrB_threshChange() {
  Handle([this] {
    const int eighths = TrB_thresh->value();
    SetCaption(Lbl_B, QString::number(eighths) + "/8");
    const std::string percent =
        ThresholdPercentText(eighths, QLocale().decimalPoint().toStdString());
    SetCaption(Lbl_P, QString::fromStdString(percent));
    world_->SetThresholdEighths(eighths);
  });
}

void TForm1::FormDestroy() {
  Timer1->stop();
  timer1Waker_->Stop();
  released_ = true;
}

void TForm1::DrawChanges() {
  grid_view::DrawChanges(Surface(), *world_);
}

void TForm1::FollowWorld() {
  SetTimerEnabled(world_->Running());
}

// --- The chart -----------------------------------------------------------------------------------

// A setup starts both series from (0, 0).
void TForm1::RestartChart() {
  PrevSatisfied = 0;
  PrevUnsatisfied = 0;
  prevLikeShare_ = 0;
  RChart1->ClearElements();
  RChart1->MovePen(0, 0);
  RChart1->SetNote(QString());
}

void TForm1::PlotStep(const TStepRecord& record) {
  const int step = record.Step;
  if (step >= RChart1->ScaleHigh(TScalePair::Primary, TAxis::Horizontal)) {
    RChart1->SetNote(QString::fromUtf8(PastTheChartNote));
    return;
  }
  const double satisfied = record.Satisfied;
  const double unsatisfied = record.Unsatisfied;
  RChart1->SelectScales(TScalePair::Primary);
  RChart1->SetDataColor(ToQColor(clRed));
  RChart1->AddSegment(step - 1, PrevSatisfied, step, satisfied);
  PrevSatisfied = satisfied;
  RChart1->SetDataColor(ToQColor(clGreen));
  RChart1->AddSegment(step - 1, PrevUnsatisfied, step, unsatisfied);
  PrevUnsatisfied = unsatisfied;
  if (likeShareShown_) {
    // The like share is measured from the first step on: its curve starts there.
    RChart1->SelectScales(TScalePair::Secondary);
    RChart1->SetDataColor(ToQColor(clBlue));
    RChart1->AddSegment(step <= 1 ? step : step - 1, step <= 1 ? record.LikeShare : prevLikeShare_,
                        step, record.LikeShare);
    RChart1->SelectScales(TScalePair::Primary);
  }
  prevLikeShare_ = record.LikeShare;
}

void TForm1::ReplotRun() {
  PrevSatisfied = 0;
  PrevUnsatisfied = 0;
  prevLikeShare_ = 0;
  RChart1->ClearElements();
  RChart1->MovePen(0, 0);
  for (const TStepRecord& step : runLog_.Steps()) {
    if (step.Step >= RChart1->ScaleHigh(TScalePair::Primary, TAxis::Horizontal)) {
      break;
    }
    PlotStep(step);
  }
}

void TForm1::SetLikeShareShown(bool shown) {
  if (shown == likeShareShown_) {
    return;
  }
  likeShareShown_ = shown;
  RChart1->ShowSecondaryVerticalScale(shown);
  RChart1->setToolTip(ChartToolTip(shown));
  ReplotRun();
}

// --- Around the form -----------------------------------------------------------------------------

bool TForm1::Running() const {
  return Timer1->isActive();
}

bool TForm1::StoppedByItself() const {
  return !Running() && world_->StoppedByItself();
}

QImage TForm1::ChartPicture() const {
  return RChart1->grab().toImage();
}

int TForm1::StepInterval() const {
  return Timer1->interval();
}

// A running timer starts its new period at once; the waker follows it.
void TForm1::SetStepInterval(int milliseconds) {
  Timer1->setInterval(milliseconds);
  if (Timer1->isActive()) {
    timer1Waker_->Stop();
    timer1Waker_->Start();
  }
  RunChanged();
}

TRunSettings TForm1::RunSettings() const {
  return world_->Settings();
}

void TForm1::SetTimerEnabled(bool enabled) {
  if (enabled == Timer1->isActive()) {
    return;
  }
  if (enabled) {
    Timer1->start();
    timer1Waker_->Start();
  } else {
    Timer1->stop();
    timer1Waker_->Stop();
  }
  RunChanged();
}

// The count changes every step. Measuring a text costs more than the rest of showing it, so the
// label is made room for any count of as many digits whenever the number of digits changes, and
// a step in between only sets the text.
void TForm1::ShowStepCount(int steps) {
  const QString caption = QString::number(steps);
  if (caption.size() != stepDigitsRoom_) {
    MakeRoomFor(lbl_Steps, QString(caption.size(), WidestDigit(lbl_Steps)));
    stepDigitsRoom_ = caption.size();
  }
  lbl_Steps->setText(caption);
}

}  // namespace segregation
