#pragma once

#include <QRect>
#include <QTimer>
#include <algorithm>

class QWidget;

namespace segregation {

// Milliseconds from one frame to the next on the primary screen.
int ScreenFrameMilliseconds();

// Asks for the repaint of the parts of a widget that changed, at most once per screen frame
// however often they change in between: the simulation changes its display every millisecond,
// the screen shows a new frame about every sixteen. A change after a quiet frame is passed on at
// once; changes within the frame that follows wait for its end and go out together.
class TRepaintPacer {
 public:
  explicit TRepaintPacer(QWidget& widget);

  // Called for every shape the world draws: within a frame it only widens the dirty bounds.
  void MarkDirty(const QRect& rect) {
    if (rect.isEmpty()) {
      return;
    }
    if (!frameOpen_) {
      StartFrame(rect);
    } else if (dirty_.isEmpty()) {
      dirty_ = rect;
    } else {
      dirty_.setCoords(std::min(dirty_.left(), rect.left()), std::min(dirty_.top(), rect.top()),
                       std::max(dirty_.right(), rect.right()),
                       std::max(dirty_.bottom(), rect.bottom()));
    }
  }
  void MarkAllDirty();

  // Milliseconds from one frame to the next on the primary screen.
  int FrameInterval() const { return frame_.interval(); }

 private:
  void StartFrame(const QRect& rect);
  void EndFrame();

  QWidget& widget_;
  // Bounds what changed since the current frame began. A step changes over a thousand scattered
  // squares; keeping them apart would cost more than repainting what lies between them.
  QRect dirty_;
  QTimer frame_;  // runs while a frame is open
  bool frameOpen_ = false;
};

}  // namespace segregation
