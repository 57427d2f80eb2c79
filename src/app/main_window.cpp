#include "main_window.h"

#include "experiment_window.h"

#include <QAction>
#include <QApplication>
#include <QActionGroup>
#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QInputDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeType>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <stdexcept>

#include "experiment_window.h"
#include "number_text.h"
#include "repaint_pacer.h"
#include "run_link.h"
#include "run_data.h"

namespace segregation {
namespace {

QAction* AddAction(QMenu* menu, const QString& text, const QKeySequence& shortcut) {
  QAction* action = menu->addAction(text);
  action->setShortcut(shortcut);
  // The window's own shortcuts, whichever of its controls has the focus.
  action->setShortcutContext(Qt::WindowShortcut);
  return action;
}

QByteArray PngOf(const QImage& image) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) {
    throw std::runtime_error("The picture could not be made into a PNG file");
  }
  return png;
}

// A number in the status bar, with the user's decimal separator.
QString Decimal(double value, int decimals) {
  return QLocale().toString(value, 'f', decimals);
}

}  // namespace

// --- File types in the save dialog ---------------------------------------------------------------

QString TFileTypesByName::type(const QFileInfo& info) const {
  if (!info.isFile()) {
    return QFileIconProvider::type(info);
  }
  const QMimeType mime = names_.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
  return mime.comment().isEmpty() ? mime.name() : mime.comment();
}

QIcon TFileTypesByName::icon(const QFileInfo& info) const {
  if (!info.isFile()) {
    return QFileIconProvider::icon(info);
  }
  const QMimeType mime = names_.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
  return QIcon::fromTheme(mime.iconName(),
                          QIcon::fromTheme(mime.genericIconName(), QFileIconProvider::icon(File)));
}

TMainWindow::TMainWindow(QWidget* parent, std::size_t keptSteps) : QMainWindow(parent) {
  AskSavePath = [this](const QString& caption, const QString& suggested, const QString& filter) {
    // In the folder saved to last (at first the current folder); a name typed without an
    // extension gets the suggested name's.
    const QDir folder = saveFolder_.isEmpty() ? QDir::current() : QDir(saveFolder_);
    QFileDialog dialog(this, caption, folder.filePath(suggested), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QFileInfo(suggested).suffix());
    dialog.setIconProvider(&fileTypes_);
    dialog.setFont(font());
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
  };
  // The form shows as far as its controls reach, with the margin it has at its left: the band
  // below its chart, which holds nothing, gives way to the status bar.
  auto* formArea = new QWidget(this);
  Form = new TForm1(formArea, keptSteps);
  formArea->setFixedSize(Form->width(), Form->childrenRect().bottom() + 1 +
                                            Form->ZeichenPanel->x());
  setCentralWidget(formArea);
  setWindowTitle(Form->windowTitle());
  setFont(Form->font());
  CreateMenus();
  CreateStatusBar();
  // Menus and tooltips show in the form's font too: a popup is a window of its own, which a font
  // set on the window does not reach.
  QApplication::setFont(font(), "QMenu");
  QToolTip::setFont(font());
  // A control that takes the focus could claim a key of the menus for itself (see eventFilter).
  for (QWidget* control : Form->findChildren<QWidget*>()) {
    if (control->focusPolicy() != Qt::NoFocus) {
      control->installEventFilter(this);
    }
  }
  // The form keeps its size; the window grows by the bars' heights.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  TRepaintPacer& pacer = TRepaintPacer::Of(*this);
  pacer.BeforeComposing([this] {
    if (statusStale_) {
      ShowStatus();
    }
  });
  Form->OnRunChanged = [this] { RunChanged(); };
  RunChanged();
  ShowStatus();
}

// The window stands at the screen's top left with its frame: a window manager puts its title bar
// and border there, the window's inside just below and right of them. (Placed by its inside, as a
// plain move before the window exists does, the title bar would lie above the screen.)
// It is placed once it is shown: each setting of the inside's geometry until then (the layout's
// fixed size, the show itself) places it by its inside again.
void TMainWindow::setVisible(bool visible) {
  QMainWindow::setVisible(visible);
  if (visible && !placed_) {
    placed_ = true;
    QWindow* window = windowHandle();
    const QScreen* shown = window->screen();
    window->setFramePosition(shown != nullptr ? shown->availableGeometry().topLeft() : QPoint());
  }
}

void TMainWindow::CreateMenus() {
  QMenu* file = menuBar()->addMenu("&File");
  A_savePicture = AddAction(file, "Save &Picture...", QKeySequence(Qt::CTRL | Qt::Key_S));
  A_saveChart = AddAction(file, "Save &Chart...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  A_exportData = AddAction(file, "&Export Data...", QKeySequence(Qt::CTRL | Qt::Key_E));
  file->addSeparator();
  A_quit = AddAction(file, "&Quit", QKeySequence(Qt::CTRL | Qt::Key_Q));

  QMenu* run = menuBar()->addMenu("&Run");
  A_startStop = AddAction(run, "&Start / Stop", QKeySequence(Qt::CTRL | Qt::Key_R));
  A_step = AddAction(run, "S&tep", QKeySequence(Qt::CTRL | Qt::Key_T));
  run->addSeparator();
  A_newSetup = AddAction(run, "&New Setup", QKeySequence(Qt::CTRL | Qt::Key_N));
  A_repeatRun = AddAction(run, "&Repeat This Run", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
  A_setupWithSeed = AddAction(run, "Setup with S&eed...", QKeySequence(Qt::CTRL | Qt::Key_D));
  A_copyLink = AddAction(run, "Copy &Link to This Run", QKeySequence(Qt::CTRL | Qt::Key_K));
  run->addSeparator();
  A_experiment = AddAction(run, "E&xperiment...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
  run->addSeparator();
  QMenu* speed = run->addMenu("S&peed");
  auto* speeds = new QActionGroup(this);
  speeds->setExclusive(true);
  for (std::size_t i = 0; i < Speeds.size(); ++i) {
    QAction* action = AddAction(speed, Speeds[i].Name,
                                QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + i)));
    action->setCheckable(true);
    action->setChecked(Speeds[i].Milliseconds == TForm1::FastestStepMilliseconds);
    speeds->addAction(action);
    A_speeds[i] = action;
    connect(action, &QAction::triggered, this, [this, i] { SpeedClick(static_cast<int>(i)); });
  }

  QMenu* view = menuBar()->addMenu("&View");
  A_showLikeShare =
      AddAction(view, "Show &Similar Share in Chart", QKeySequence(Qt::CTRL | Qt::Key_L));
  A_showLikeShare->setCheckable(true);
  A_showLikeShare->setChecked(false);

  QMenu* help = menuBar()->addMenu("&Help");
  A_howItWorks = AddAction(help, "&How the Model Works", QKeySequence(Qt::Key_F1));
  A_about = AddAction(help, "&About", QKeySequence(Qt::SHIFT | Qt::Key_F1));

  connect(A_savePicture, &QAction::triggered, this, &TMainWindow::SavePictureClick);
  connect(A_saveChart, &QAction::triggered, this, &TMainWindow::SaveChartClick);
  connect(A_exportData, &QAction::triggered, this, &TMainWindow::ExportDataClick);
  connect(A_quit, &QAction::triggered, this, &QWidget::close);
  connect(A_startStop, &QAction::triggered, Form, &TForm1::B_stopClick);
  connect(A_step, &QAction::triggered, this, &TMainWindow::StepClick);
  connect(A_newSetup, &QAction::triggered, Form, &TForm1::B_setupClick);
  connect(A_repeatRun, &QAction::triggered, Form, &TForm1::RepeatRun);
  connect(A_setupWithSeed, &QAction::triggered, this, &TMainWindow::SetupWithSeedClick);
  connect(A_copyLink, &QAction::triggered, this, &TMainWindow::CopyLinkClick);
  connect(A_experiment, &QAction::triggered, this, &TMainWindow::ExperimentClick);
  connect(A_showLikeShare, &QAction::toggled, Form, &TForm1::SetLikeShareShown);
  connect(A_about, &QAction::triggered, this,
          [this] { ShowText(QStringLiteral("About Segregation by Move"), AboutText()); });
  connect(A_howItWorks, &QAction::triggered, this,
          [this] { ShowText(QStringLiteral("How the Model Works"), HowItWorksText()); });
}

void TMainWindow::ShowText(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, this);
  box.setTextFormat(Qt::RichText);
  box.setFont(font());
  box.exec();
}

void TMainWindow::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setSizeGripEnabled(false);
  const auto addLabel = [bar](const QString& widest) {
    auto* label = new QLabel(bar);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(widest) + 8);
    bar->addWidget(label);
    return label;
  };
  Lbl_agents = addLabel("1600 agents");
  Lbl_satisfied = addLabel("satisfied: 1600");
  Lbl_unsatisfied = addLabel("unsatisfied: 1600");
  Lbl_similar = addLabel("similar: 100.0 %");
  Lbl_distance = addLabel("centre distance: 000.00");
  // Room for the widest speed and state, so that the seed beside it stays where it is.
  Lbl_speed = addLabel("speed: 200 steps/s (stopped by itself)");
  Lbl_seed = addLabel("seed: 9007199254740991");
}

// A control may bind a key of the menus to an editing command of its own: on X11, a line edit
// takes Ctrl+E for "end of line" (and would take others on other desktops). Qt asks the control
// with focus first, by a shortcut-override event; the window answers for its controls that the
// key is not theirs, so that its action gets it, as the menus promise.
bool TMainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
    for (const QAction* action : menuBar()->findChildren<QAction*>()) {
      if (!action->shortcut().isEmpty() &&
          action->shortcut().matches(pressed) == QKeySequence::ExactMatch) {
        event->ignore();
        return true;
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// --- The status bar ------------------------------------------------------------------------------

// Called after every step: only flags the status as stale and asks for the window to be composed;
// the texts are made just before it is.
void TMainWindow::RunChanged() {
  const bool paused = !Form->Running();
  if (A_step->isEnabled() != paused) {
    A_step->setEnabled(paused);
  }
  if (!statusStale_) {
    statusStale_ = true;
    statusBar()->update();
  }
}

void TMainWindow::ShowStatus() {
  statusStale_ = false;
  TWorld& world = Form->World();
  const bool measured = world.StepCount() > 0;
  // The count the run has, which the count field may spell otherwise (" 12", "0x10", "-5").
  const int agents = world.Settings().Agents;
  Lbl_agents->setText(agents == 1 ? QStringLiteral("1 agent")
                                  : QString::number(agents) + QStringLiteral(" agents"));
  const QString none = QStringLiteral("\u2013");
  Lbl_satisfied->setText("satisfied: " +
                         (measured ? QString::number(world.SatisfiedCount()) : none));
  Lbl_unsatisfied->setText("unsatisfied: " +
                           (measured ? QString::number(world.UnsatisfiedCount()) : none));
  Lbl_similar->setText("similar: " + (measured ? Decimal(world.LikeShare(), 1) + " %" : none));
  Lbl_distance->setText("centre distance: " +
                        (measured ? Decimal(world.MeanCenterDistance(), 2) : none));
  QString speed = QString::number(Form->StepInterval()) + " ms";
  for (const TSpeed& choice : Speeds) {
    if (choice.Milliseconds == Form->StepInterval()) {
      speed = choice.Status;
    }
  }
  const QString state = Form->Running()           ? QString()
                        : Form->StoppedByItself() ? QStringLiteral(" (stopped by itself)")
                                                  : QStringLiteral(" (paused)");
  Lbl_speed->setText("speed: " + speed + state);
  Lbl_seed->setText("seed: " + QString::number(world.RunSeed()));
}

// --- Run -----------------------------------------------------------------------------------------

// A step is taken only while the run is paused; running, the timer takes them.
void TMainWindow::StepClick() {
  if (!Form->Running()) {
    Form->Timer1Timer();
  }
}

void TMainWindow::SpeedClick(int index) {
  Form->SetStepInterval(Speeds[static_cast<std::size_t>(index)].Milliseconds);
}

std::optional<std::uint64_t> TMainWindow::ReadSeed(const QString& text) {
  return segregation::ReadSeed(text.toStdString());
}

void TMainWindow::SetupWithSeedClick() {
  QInputDialog dialog(this);
  dialog.setFont(font());
  dialog.setWindowTitle(QStringLiteral("Setup with Seed"));
  dialog.setLabelText(
      QStringLiteral("Seed (a whole number from 0 to 9007199254740991), or a run's link:"));
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setTextValue(QString::number(Form->World().RunSeed()));
  if (dialog.exec() != QDialog::Accepted) {
    return;
  }
  const std::string typed = dialog.textValue().toStdString();
  // A run's link, pasted in place of a seed, sets up the run it names: its settings, which the
  // controls then show, and its seed (a fresh one if it gives none).
  if (IsRunLink(typed)) {
    Form->SetUpRun([&typed, this] { return ReadRunLink(typed, Form->World().CellCount()); });
    return;
  }
  std::uint64_t seed = 0;
  try {
    seed = SeedFromText(typed);
  } catch (const TSettingsError& error) {
    Form->ShowError(error);
    return;
  }
  Form->NewRun(seed);
}

// The link of the run in hand, as it was set up, with its seed: pasted into Setup with Seed, or
// after the web page's address, it sets up the same run.
void TMainWindow::CopyLinkClick() {
  const std::string link = "#" + RunLinkText(Form->RunSettings(), Form->World().RunSeed());
  QGuiApplication::clipboard()->setText(QString::fromStdString(link));
}

void TMainWindow::ExperimentClick() {
  if (Experiment == nullptr) {
    Experiment = new TExperimentWindow(this);
    Experiment->AskSavePath = [this](const QString& caption, const QString& name,
                                     const QString& filter) {
      return AskSavePath(caption, name, filter);
    };
    Experiment->SetUpRun = [this](const TRunSettings& settings) {
      SetUpRun(settings);
      raise();
      activateWindow();
    };
  }
  Experiment->show();
  Experiment->raise();
  Experiment->activateWindow();
}

void TMainWindow::SetUpRun(const TRunSettings& settings) {
  Form->SetUpRun([&settings] { return settings; });
}

// --- File ----------------------------------------------------------------------------------------

void TMainWindow::Save(const QString& path, const QByteArray& contents) {
  try {
    WriteWholeFile(path, contents);
    saveFolder_ = QFileInfo(path).absolutePath();
  } catch (const std::exception& error) {
    Form->ShowError(error);
  }
}

void TMainWindow::SavePictureClick() {
  const QString path =
      AskSavePath(QStringLiteral("Save Picture"),
                  QStringLiteral("segregation-%1.png").arg(Form->World().RunSeed()),
                  QStringLiteral("PNG pictures (*.png)"));
  if (!path.isEmpty()) {
    Save(path, PngOf(Form->Surface().Image()));
  }
}

void TMainWindow::SaveChartClick() {
  const QString path =
      AskSavePath(QStringLiteral("Save Chart"),
                  QStringLiteral("segregation-chart-%1.png").arg(Form->World().RunSeed()),
                  QStringLiteral("PNG pictures (*.png)"));
  if (!path.isEmpty()) {
    Save(path, PngOf(Form->ChartPicture()));
  }
}

void TMainWindow::ExportDataClick() {
  const QString path =
      AskSavePath(QStringLiteral("Export Data"),
                  QStringLiteral("segregation-%1.csv").arg(Form->World().RunSeed()),
                  QStringLiteral("Comma-separated values (*.csv)"));
  if (!path.isEmpty()) {
    Save(path, QByteArray::fromStdString(Form->RunLog().ExportText()));
  }
}

// --- Help ----------------------------------------------------------------------------------------

QString TMainWindow::AboutText() {
  return QStringLiteral(
             "<p><b>Segregation by Move</b><br>version %1</p>"
             "<p>A simulation of segregation by movement: two kinds of agents on a grid that "
             "wraps around, moving until each is content with its neighbourhood.</p>"
             "<p>Copyright 2026 Segregation by Move developers.<br>Released under the MIT "
             "licence: free to use, copy, change and pass on, with no warranty.</p>")
      .arg(QString::fromUtf8(Version));
}

QString TMainWindow::HowItWorksText() {
  return QStringLiteral(
      "<p><b>Kinds.</b> Agents of two kinds, drawn black and white, live on a grid of 40 by 40 "
      "cells whose edges wrap around: an agent at the right edge has neighbours at the left "
      "edge. Each cell holds at most one agent; some cells are centres, drawn red.</p>"
      "<p><b>Threshold.</b> An agent looks at the eight cells around it. It is satisfied when "
      "the share of its own kind among the occupied ones is above the threshold set with the "
      "track bar, in eighths (3/8 = 37.5 % at start).</p>"
      "<p><b>Relocation.</b> Each step, every agent that is not satisfied jumps to a free cell "
      "found by random tries nearby.</p>"
      "<p><b>Drift toward centres.</b> Every satisfied agent then tries a few random jumps and "
      "takes the first free cell that lies strictly nearer one of the centres: ten random "
      "centres, or the middle cell alone.</p>"
      "<p><b>Stop rule.</b> The run stops by itself at the first step in which no agent is "
      "unsatisfied; the status bar then says \"stopped by itself\", where a run paused by "
      "start / stop says \"paused\".</p>"
      "<p><b>The grid.</b> Grey cells, red centre cells (an agent may stand on one), and the "
      "agents of the two kinds as black and white discs.</p>"
      "<p><b>The chart.</b> Its caption is the form's own German text, <i>rot : "
      "Durchschnittswert || gr\u00fcn : \u00c4nderungsrate</i> (red: mean value, green: rate of "
      "change). What its lines show, step by step from step 1 to step 499:</p>"
      "<ul><li><b>red</b>: the number of satisfied agents,</li>"
      "<li><b>green</b>: the number of unsatisfied agents, both against the scale on the left, "
      "from 0 to the agent count,</li>"
      "<li><b>blue</b> (View &gt; Show Similar Share in Chart): the share of like neighbours, "
      "in %, against the scale on the right.</li></ul>"
      "<p>A run that goes on past step 499 is not plotted further; a line below the chart says "
      "so. The status bar shows the agent count of the run, the counts and the share of like "
      "neighbours (similar) of the last step, the mean distance of the agents from their nearest "
      "centre, the speed and the seed.</p>");
}

}  // namespace segregation
