#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <vector>

class QEvent;
class QWidget;

namespace segregation {

// Milliseconds from one frame to the next on the primary screen.
int ScreenFrameMilliseconds();

// Decides when a window is composed, into its backing store and onto the screen: at most once per
// screen frame, however often what it shows changes in between. The simulation changes its
// display every millisecond, the screen shows a new frame about every sixteen. Qt asks a window to
// compose the parts of it that changed as soon as the event loop is free again after a change; a
// request that comes within a frame of the last composition waits for the frame's end, and the
// changes made meanwhile are all composed then, in one go. Composition happens between events,
// never inside a step, so what it puts on the screen is the whole window as one step left it.
class TRepaintPacer final : public QObject {
 public:
  // The pacer of the window `widget` lies in. The first call for a window makes it as the
  // window's child: the window owns it, and deletes it with its other children.
  static TRepaintPacer& Of(QWidget& widget);

  // Milliseconds from one frame to the next.
  int FrameInterval() const { return frame_; }

  // Runs `hook` each time just before the window is composed: a place for texts that need to be
  // brought up to date no more often than the screen shows them.
  void BeforeComposing(std::function<void()> hook) { beforeComposing_.push_back(std::move(hook)); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit TRepaintPacer(QWidget& window);
  // The pacer that `window` owns, if it has one yet.
  static TRepaintPacer* Find(const QWidget& window);
  void ComposeNow();

  QWidget& window_;
  int frame_;
  QElapsedTimer sinceComposed_;  // since the window was last composed
  QTimer composeLater_;          // composes the window once the current frame is over
  std::vector<std::function<void()>> beforeComposing_;
};

// A widget's request to be repainted whole, made at its first change since it was last painted;
// the changes that follow before that paint cost nothing more. When the paint comes is its
// window's pacer's decision.
class TRepaintRequest {
 public:
  explicit TRepaintRequest(QWidget& widget) : widget_(widget) {}

  // Called for every change of what the widget shows.
  void MarkDirty() {
    if (!pending_) {
      Request();
    }
  }
  // Called when the widget paints.
  void Painted() { pending_ = false; }

 private:
  void Request();

  QWidget& widget_;
  bool pending_ = false;
};

}  // namespace segregation
